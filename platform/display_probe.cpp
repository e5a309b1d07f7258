// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a display can be reached: Qt ends the whole process when it cannot open the display it
// is pointed at, so VOK knocks on the display's socket first and treats a dead one as none.
#include "platform/display_probe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A Unix stream socket at path; abstract names start with a zero byte.
bool CanConnectUnix(const std::string& path) {
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

bool CanConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return connected;
}

// DISPLAY is [host]:number[.screen]; no host (or "unix") is the local socket of that number.
bool X11DisplayAnswers(const std::string& display) {
  std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = display.substr(0, colon);
  int number = std::atoi(display.c_str() + colon + 1);
  if (!host.empty() && host[0] == '/') return CanConnectUnix(display.substr(0, colon));  // a socket path
  if (host.empty() || host == "unix") {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    return CanConnectUnix(std::string(1, '\0') + socket) || CanConnectUnix(socket);
  }
  return CanConnectTcp(host, 6000 + number);
}

bool WaylandDisplayAnswers(const std::string& display) {
  if (display[0] == '/') return CanConnectUnix(display);
  std::string runtime = Environment("XDG_RUNTIME_DIR");
  return !runtime.empty() && CanConnectUnix(runtime + "/" + display);
}

}  // namespace

bool HaveDisplay() {
  // A platform named outright (offscreen in tests, say) is Qt's to open.
  if (!Environment("QT_QPA_PLATFORM").empty()) return true;
  std::string wayland = Environment("WAYLAND_DISPLAY");
  std::string x11 = Environment("DISPLAY");
  return (!wayland.empty() && WaylandDisplayAnswers(wayland)) || (!x11.empty() && X11DisplayAnswers(x11));
}
