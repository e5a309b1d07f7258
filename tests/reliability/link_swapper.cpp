// The link swapper: symbolic links renamed over a directory's names as fast as they can be made.
#include "link_swapper.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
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
  char c;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
  long swaps = 0;
  for (std::size_t i = 0;; ++i) {
    if (i % 8 == 0 && InputEnded()) break;
    const std::string& name = names[i % names.size()];
    if (symlinkat(target.c_str(), directory, spare.c_str()) != 0) {
      unlinkat(directory, spare.c_str(), 0);
      continue;
    }
    if (renameat(directory, spare.c_str(), directory, name.c_str()) == 0) {
      ++swaps;
    } else {
      unlinkat(directory, spare.c_str(), 0);
    }
  }
  std::printf("swaps %ld\n", swaps);
  return 0;
}
