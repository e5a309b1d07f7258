// SPDX-License-Identifier: GPL-3.0-or-later
// The bar as a process under a storm of datagrams: every size from empty to the largest the
// socket takes, random bytes, and every near miss of a fill state. It shows exactly the true
// fill states among them, in order, and keeps running.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "rel_support.h"

namespace {

using rel::Home;

// The lines of the bar's standard output, each read within a deadline.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // The next line, or nullopt after timeoutMs without one.
  std::optional<std::string> Next(int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
      if (left <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return std::nullopt;
      char chunk[4096];
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

std::string FillState(int state) { return "WM_COMMAND 2124 " + std::to_string(state); }

bool IsTrueFillState(const std::string& datagram) {
  for (int state = 1; state <= 6; ++state) {
    if (datagram == FillState(state)) return true;
  }
  return false;
}

// Sends one datagram, waiting while the bar's queue is full. False when the socket refuses
// its size.
bool Send(int fd, const sockaddr_un& address, const std::string& datagram) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) >= 0) {
      return true;
    }
    if (errno == EMSGSIZE) return false;
    if (errno != EAGAIN && errno != ENOBUFS && errno != EINTR) {
      ADD_FAILURE() << "sendto: " << std::strerror(errno);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ADD_FAILURE() << "the bar stopped reading";
  return false;
}

// Everything but a true fill state: all sizes, random content, the command cut short, each
// byte of it changed, and tails after it.
std::vector<std::string> HostileDatagrams() {
  std::mt19937 random(2124u);
  auto bytes = [&](std::size_t size) {
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(random() & 0xFF);
    return text;
  };
  std::vector<std::string> all;
  for (std::size_t size = 0; size <= 4096; ++size) all.push_back(bytes(size));
  for (std::size_t size : {8191u, 8192u, 65535u, 65536u, 65537u, 131072u, 212992u, 1u << 20}) all.push_back(bytes(size));
  const std::string command = FillState(3);
  for (std::size_t cut = 0; cut < command.size(); ++cut) all.push_back(command.substr(0, cut));
  for (std::size_t at = 0; at < command.size(); ++at) {
    for (int variant = 0; variant < 8; ++variant) {
      std::string changed = command;
      changed[at] = static_cast<char>(random() & 0xFF);
      all.push_back(changed);
    }
  }
  for (std::size_t tail = 1; tail <= 80; ++tail) all.push_back(command + bytes(tail));
  for (std::size_t lead = 1; lead <= 8; ++lead) all.push_back(bytes(lead) + command);
  for (const char* number : {"0", "7", "-1", "+3", "03", "3.0", "4294967299", "65539", "3 3", "six"}) {
    all.push_back("WM_COMMAND 2124 " + std::string(number));
  }
  std::erase_if(all, IsTrueFillState);
  std::shuffle(all.begin(), all.end(), random);
  return all;
}

TEST(Datagrams, TheBarShowsOnlyTrueFillStatesWhateverElseArrivesAndKeepsRunning) {
  Home home;
  const std::string bin = home.dir.path + "bin/";
  rel::MakeRecoverDirectory(bin);
  home.WriteIni(Home::VokSection(bin));
  rel::Launch launch;
  launch.program = VOK_DROPPER;
  launch.pipeOutput = true;
  launch.env["QT_QPA_PLATFORM"] = "offscreen";
  rel::Child bar = rel::Start(home, launch);
  LineReader lines(bar.output);
  std::optional<std::string> first = lines.Next();
  ASSERT_TRUE(first.has_value()) << "the bar showed no state: " << rel::ReadFile(bar.errPath);
  EXPECT_EQ(first->rfind("VOK - 1 ", 0), 0u) << *first;

  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int sendBuffer = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = home.runtime + "/vok/bar/Dropper";
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  // A true state after every 200 others, never the one shown just before.
  std::vector<int> sent;
  int refused = 0;
  const std::vector<std::string> hostile = HostileDatagrams();
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    if (!Send(fd, address, hostile[i])) ++refused;
    if (i % 200 == 199) {
      sent.push_back(static_cast<int>(sent.size() % 5) + 2);
      ASSERT_TRUE(Send(fd, address, FillState(sent.back())));
    }
  }
  sent.push_back(1);
  ASSERT_TRUE(Send(fd, address, FillState(1)));
  close(fd);

  for (std::size_t i = 0; i < sent.size(); ++i) {
    std::optional<std::string> line = lines.Next();
    ASSERT_TRUE(line.has_value()) << "no line for the true state " << i << " of " << sent.size();
    EXPECT_EQ(line->rfind("VOK - " + std::to_string(sent[i]) + " ", 0), 0u) << "state " << i << ": " << *line;
  }
  EXPECT_FALSE(lines.Next(300).has_value()) << "the bar showed a state nobody sent";
  std::printf("[ %zu hostile datagrams (%d refused by the socket for their size), %zu true states ]\n", hostile.size(),
              refused, sent.size());
  EXPECT_TRUE(rel::StillRunning(bar));
  kill(bar.pid, SIGTERM);
  rel::Ended ended = rel::Wait(bar);
  EXPECT_EQ(ended.code, 0) << ended.err;
}

}  // namespace
