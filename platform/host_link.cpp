// SPDX-License-Identifier: GPL-3.0-or-later
// The runtime directory and the link to the launcher bar over Unix datagram sockets.
#include "platform/host_link.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"

namespace {

// Host handles are odd numbers below one page: no object pointer (aligned, never in page
// zero) can look like one, so the window calls can tell the bar's handles from their own.
constexpr std::uintptr_t kHostHandleBase = 0xB01;
constexpr std::size_t kHostSlots = 8;

struct HostSlot {
  int fd = -1;
  std::string className;
};
std::array<HostSlot, kHostSlots> hostSlots;

HWND HandleForSlot(std::size_t slot) { return reinterpret_cast<HWND>(kHostHandleBase + 2 * slot); }

int SlotForHandle(HWND window) {
  auto value = reinterpret_cast<std::uintptr_t>(window);
  if (value < kHostHandleBase || (value - kHostHandleBase) % 2 != 0) return -1;
  std::uintptr_t slot = (value - kHostHandleBase) / 2;
  if (slot >= kHostSlots || hostSlots[slot].fd < 0) return -1;
  return static_cast<int>(slot);
}

void SayRefused(const std::string& why) { std::fprintf(stderr, "%s\n", FormatText(Translate(kFmtVokSays), why.c_str()).c_str()); }

// The directory exists as a real directory (not a link), belongs to us and nobody else can
// enter it: otherwise another user could read our lock or stand in for the bar. Empty when it
// is, else why not.
std::string WhyNotPrivate(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return FormatText(Translate(kFmtRuntimeUnusable), path.c_str(), std::strerror(errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return FormatText(Translate(kFmtRuntimeNotPrivate), path.c_str());
  return "";
}

// path + "/" when it is (or has just been made) a private directory of ours; else empty, with
// the reason in why.
std::string UsePrivateDirectory(const std::string& path, std::string* why) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = FormatText(Translate(kFmtRuntimeNotMade), path.c_str(), std::strerror(errno));
    return "";
  }
  *why = WhyNotPrivate(path);
  return why->empty() ? path + "/" : "";
}

std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? WithoutTrailingSlashes(value) : std::string();
}

// $XDG_CACHE_HOME, or ~/.cache; a relative value is no value,
// as the XDG Base Directory specification asks.
std::string CacheHome() {
  std::string cache = AbsoluteVariable("XDG_CACHE_HOME");
  if (!cache.empty()) return cache;
  // A relative home from the password database counts for no home, as "/" does.
  const std::string home = HomeDirectory();
  return (home.empty() || home.front() != '/' || home == "/" ? std::string() : home) + "/.cache";
}

// /tmp is everybody's: another user can take /tmp/vok-UID first, and the directory of our own
// cache is the place nobody else can. Both VOK and the bar look in the same order, so they
// meet in whichever is first usable.
std::string FindRuntimeDirectory() {
  std::string why;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] != '\0') {
    std::string directory = UsePrivateDirectory(WithoutTrailingSlashes(xdg) + "/vok", &why);
    if (directory.empty()) SayRefused(why);
    return directory;
  }
  std::string directory = UsePrivateDirectory("/tmp/vok-" + std::to_string(::getuid()), &why);
  if (!directory.empty()) return directory;
  const std::string cacheRun = CacheHome() + "/vok/run";
  std::string whyNotCache;
  if (!MakePrivateDirectories(cacheRun))
    whyNotCache = FormatText(Translate(kFmtRuntimeNotMade), cacheRun.c_str(), std::strerror(errno));
  else
    directory = UsePrivateDirectory(cacheRun, &whyNotCache);
  if (directory.empty()) {
    SayRefused(why);
    SayRefused(whyNotCache);
  }
  return directory;
}

bool IsPlainClassName(const char* className) {
  if (className == nullptr || className[0] == '\0') return false;
  std::string name = className;
  return name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

// Worked out once per value of the variables it reads, so its complaint is printed once per run.
std::string RuntimeDirectory() {
  static bool known = false;
  static std::string knownFor;
  static std::string directory;
  std::string key;
  for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) {
    const char* value = std::getenv(name);
    key += value != nullptr ? std::string("=") + value + '\0' : std::string(1, '\0');
  }
  if (!known || key != knownFor) {
    directory = FindRuntimeDirectory();
    knownFor = key;
    known = true;
  }
  return directory;
}

HWND FindWindow(const char* className, const char* /*windowName: any title matches*/) {
  if (!IsPlainClassName(className)) return nullptr;
  for (std::size_t slot = 0; slot < kHostSlots; ++slot) {
    if (hostSlots[slot].fd >= 0 && hostSlots[slot].className == className) {
      ::close(hostSlots[slot].fd);
      hostSlots[slot].fd = -1;
    }
  }
  std::string directory = RuntimeDirectory();
  if (directory.empty()) return nullptr;
  std::string path = directory + "bar/" + className;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return nullptr;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  std::size_t slot = 0;
  while (slot < kHostSlots && hostSlots[slot].fd >= 0) ++slot;
  if (slot == kHostSlots) return nullptr;
  // A socket whose connect failed is left as it was made, so the next look uses it again: a run
  // looks for two bars, and mostly finds neither.
  static int spare = -1;
  if (spare < 0) spare = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (spare < 0) return nullptr;
  // A datagram socket connects at once when somebody is bound to the path, and fails when
  // there is no socket or nobody behind it; either way it never waits.
  if (::connect(spare, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return nullptr;
  const int fd = spare;
  spare = -1;
  hostSlots[slot].fd = fd;
  hostSlots[slot].className = className;
  return HandleForSlot(slot);
}

bool IsHostWindow(HWND window) { return SlotForHandle(window) >= 0; }

bool PostHostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  int slot = SlotForHandle(window);
  if (slot < 0 || message != WM_COMMAND) return false;
  std::string datagram = "WM_COMMAND " + std::to_string(wParam) + " " + std::to_string(lParam);
  // A full queue at the bar gives EAGAIN at once: the message is lost, the run never waits.
  ssize_t sent = ::send(hostSlots[slot].fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  return sent == static_cast<ssize_t>(datagram.size());
}
