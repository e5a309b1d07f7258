// SPDX-License-Identifier: GPL-3.0-or-later
// Process-wide settings of a VOK run, and its standard output and error.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/posix_io.h"

void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free number is fd itself, since every one below it is open by now.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) ::close(opened);
  }
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool StandardInputIsNothing() {
  struct stat input {};
  struct stat null {};
  return ::fstat(STDIN_FILENO, &input) == 0 && S_ISCHR(input.st_mode) && ::stat("/dev/null", &null) == 0 &&
         input.st_rdev == null.st_rdev;
}

bool WriteStandardOutput(const std::string& text) { return WriteAll(STDOUT_FILENO, text); }

void WriteStandardError(const std::string& text) { WriteAll(STDERR_FILENO, text); }

std::string ExecutableDirectory() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  const std::string path(buffer.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
