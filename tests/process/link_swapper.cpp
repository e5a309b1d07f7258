// SPDX-License-Identifier: GPL-3.0-or-later
// The link swapper: symbolic links renamed over a directory's names as fast as they can be made.
#include "link_swapper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// True once the test has closed standard input: the command being raced has ended.
bool InputEnded() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  char c;
  return read(STDIN_FILENO, &c, 1) <= 0;
}

}  // namespace

int SwapLinks(int argc, char** argv) {
  if (argc < 3) return 2;
  const int directory = open(argv[0], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return 3;
  const std::string target = argv[1];
  const std::vector<std::string> names(argv + 2, argv + argc);
  const std::string spare = ".swap-" + std::to_string(getpid());
  std::printf("waiting\n");
  std::fflush(stdout);
  std::string line;
  for (char c; read(STDIN_FILENO, &c, 1) == 1 && c != '\n';) line.push_back(c);
  // The command has begun once the first name is gone; the swaps then start after the delay.
  struct stat first {};
  while (fstatat(directory, names.front().c_str(), &first, AT_SYMLINK_NOFOLLOW) == 0 && !InputEnded()) {
  }
  usleep(static_cast<useconds_t>(std::strtoul(line.c_str(), nullptr, 10)));
  long swaps = 0, replaced = 0;
  for (std::size_t i = 0;; ++i) {
    if (i % 8 == 0 && InputEnded()) break;
    const std::string& name = names[i % names.size()];
    if (symlinkat(target.c_str(), directory, spare.c_str()) != 0) {
      unlinkat(directory, spare.c_str(), 0);
      continue;
    }
    struct stat info {};
    const bool wasFile = fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
    if (renameat(directory, spare.c_str(), directory, name.c_str()) == 0) {
      ++swaps;
      replaced += wasFile ? 1 : 0;
    } else {
      unlinkat(directory, spare.c_str(), 0);
    }
  }
  std::printf("swaps %ld replaced %ld\n", swaps, replaced);
  return 0;
}
