// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's socket: what datagrams it takes, and binding beside stale, live and hostile paths.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "dropper/bar_socket.h"
#include "dropper_fixture.h"
#include "platform/host_link.h"

using dropper_test::Tree;
using dropper_test::WaitUntil;

namespace {

// Drives the bar's socket in one thread, once through the sender's own link code and once through
// raw AF_UNIX datagram sockets. One table of datagrams feeds both the parser alone and a bound
// socket, so the two must agree on what carries a state. The bind tests lay out the folder first,
// then bind, then check the result, the delivery and what is left on disk. XDG_RUNTIME_DIR has to
// point at the test's tree before a bar binds or a state is posted.
struct DatagramCase {
  QByteArray datagram;
  std::optional<int> state;
};

// The refused entries vary the accepted form: a state out of range, a sign, a leading zero, a
// trailing byte, another number, other case, a doubled space. The NUL entry states its length of
// 18, because a plain literal would end at the 17 bytes before the NUL.
const DatagramCase kDatagrams[] = {
    {"WM_COMMAND 2124 1", 1},
    {"WM_COMMAND 2124 4", 4},
    {"WM_COMMAND 2124 6", 6},
    {"WM_COMMAND 2124 0", std::nullopt},
    {"WM_COMMAND 2124 7", std::nullopt},
    {"WM_COMMAND 2124 65538", std::nullopt},  // state 2 with a high word: not a fill state
    {"WM_COMMAND 2124 -2", std::nullopt},
    {"WM_COMMAND 2124 02", std::nullopt},
    {"WM_COMMAND 2124 2 ", std::nullopt},
    {"WM_COMMAND 2124 2\n", std::nullopt},
    {QByteArray("WM_COMMAND 2124 2\0", 18), std::nullopt},
    {"WM_COMMAND 2124 ", std::nullopt},
    {"WM_COMMAND 2125 2", std::nullopt},
    {"wm_command 2124 2", std::nullopt},
    {"WM_COMMAND  2124 2", std::nullopt},
    {"", std::nullopt},
    {"WM_COMMAND 2124 3" + QByteArray(200, ' '), std::nullopt},
};

// The path and its NUL must fit sun_path, which holds 108 bytes on Linux, so callers keep their
// trees short.
sockaddr_un AddressOf(const QString& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  QByteArray bytes = path.toLocal8Bit();
  std::memcpy(address.sun_path, bytes.constData(), bytes.size() + 1);
  return address;
}

// The bar folder as an earlier bar left it.
void MakePrivateFolder(const QString& folder) {
  // The umask may narrow the mode mkpath gives, so the mode is set outright afterwards.
  QDir().mkpath(folder);
  ::chmod(folder.toLocal8Bit().constData(), 0700);
}

// A plain datagram socket bound at path, as another program or a crashed bar leaves one.
int BindRaw(const QString& path) {
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = AddressOf(path);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  // The caller owns the fd. Closing it does not unlink the path, which is how a stale socket is
  // made.
  return fd;
}

// The bar reads in this same thread, so a full queue is drained by letting it run, not by waiting.
void SendRaw(const QString& path, const QByteArray& datagram) {
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address = AddressOf(path);
  WaitUntil([&] {
    // An empty datagram is sent with a result of 0, so 0 counts as success; a full queue gives -1
    // and is tried again after the events have run.
    return ::sendto(fd, datagram.constData(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                    sizeof(address)) >= 0;
  });
  QCoreApplication::processEvents();
  ::close(fd);
}

// What VOK does at the end of a run, through its own link code.
bool PostFillStateAsVok(int state) {
  HWND bar = FindWindow("Dropper", nullptr);
  return bar != nullptr && PostHostMessage(bar, WM_COMMAND, 2124, state);
}

class BarSocketTest : public ::testing::Test {
 protected:
  QString BarFolder() const { return tree_.runtime + "/vok/bar"; }
  QString SocketPath() const { return BarFolder() + "/Dropper"; }

  Tree tree_;
  // Declared after tree_ because it reads tree_.runtime; in the reverse order of destruction the
  // variable is unset before the folder is deleted.
  dropper_test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", tree_.runtime};
};

TEST(FillDatagram, OnlyTheExactCommandWithAStateFromOneToSixCarriesOne) {
  for (const DatagramCase& c : kDatagrams) {
    EXPECT_EQ(ParseFillDatagram(c.datagram), c.state) << c.datagram.toStdString();
  }
}

TEST_F(BarSocketTest, ReceivesTheStatesVokSendsAndIgnoresEveryOtherDatagram) {
  BarSocket socket;
  ASSERT_EQ(socket.Bind("Dropper"), BindResult::Bound) << socket.Why().toStdString();
  std::vector<int> received;
  QObject::connect(&socket, &BarSocket::FillStateReceived, [&](int state) { received.push_back(state); });

  ASSERT_TRUE(PostFillStateAsVok(3));
  // With the table's accepted entries this grows to 3, 1, 4, 6, 5. The final 5 is queued behind
  // every table entry, so a refused datagram that was wrongly taken would show up before it and
  // break the comparison.
  std::vector<int> expected{3};
  for (const DatagramCase& c : kDatagrams) {
    SendRaw(SocketPath(), c.datagram);
    if (c.state) expected.push_back(*c.state);
  }
  ASSERT_TRUE(PostFillStateAsVok(5));
  expected.push_back(5);

  ASSERT_TRUE(WaitUntil([&] { return received.size() >= expected.size(); }));
  EXPECT_EQ(received, expected);
}

struct BindCase {
  // Labels the case in failures and also steers the loop: a text containing "regular file" turns
  // on the content check near its end.
  const char* what;
  // Lays out the bar folder before the bind; returns the fds it must keep open meanwhile.
  std::function<std::vector<int>(const QString& folder, const QString& socketPath)> prepare;
  BindResult expected;
};

TEST_F(BarSocketTest, BindsWhereItMayAndRefusesWhereAnotherBarOrAStrangerStands) {
  const BindCase cases[] = {
      {"nothing there yet", [](const QString&, const QString&) { return std::vector<int>{}; }, BindResult::Bound},
      {"a stale socket left by a bar that crashed",
       [](const QString& folder, const QString& path) {
         MakePrivateFolder(folder);
         ::close(BindRaw(path));
         return std::vector<int>{};
       },
       BindResult::Bound},
      {"a live socket another program holds",
       [](const QString& folder, const QString& path) {
         MakePrivateFolder(folder);
         // The open fd keeps a receiver behind the path, the one difference from the stale case.
         return std::vector<int>{BindRaw(path)};
       },
       BindResult::AnotherBar},
      {"a regular file in the socket's place",
       [](const QString& folder, const QString& path) {
         MakePrivateFolder(folder);
         dropper_test::WriteFile(path, "keep me");
         return std::vector<int>{};
       },
       BindResult::Failed},
      {"a bar folder others can enter",
       [](const QString& folder, const QString&) {
         // Only the group and other bits differ from the private folder, 0755 against 0700, and
         // that alone must be refused.
         QDir().mkpath(folder);
         ::chmod(folder.toLocal8Bit().constData(), 0755);
         return std::vector<int>{};
       },
       BindResult::Failed},
      {"a bar folder that is a link",
       [](const QString& folder, const QString&) {
         // The link's target is itself private, so its mode gives no reason to refuse and the link
         // has to be what counts.
         QString elsewhere = QFileInfo(folder).path() + "/elsewhere";
         MakePrivateFolder(elsewhere);
         QFile::link(elsewhere, folder);
         return std::vector<int>{};
       },
       BindResult::Failed},
  };
  for (const BindCase& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    // ScopedEnv unsets the variable when it goes and does not bring back the fixture's value, so
    // each pass must set its own.
    dropper_test::ScopedEnv runtime("XDG_RUNTIME_DIR", tree.runtime);
    const QString folder = tree.runtime + "/vok/bar";
    const QString path = folder + "/Dropper";
    MakePrivateFolder(tree.runtime + "/vok");
    std::vector<int> kept = c.prepare(folder, path);

    auto socket = std::make_unique<BarSocket>();
    BindResult result = socket->Bind("Dropper");
    EXPECT_EQ(result, c.expected) << socket->Why().toStdString();
    if (result == BindResult::Bound) {
      std::vector<int> received;
      QObject::connect(socket.get(), &BarSocket::FillStateReceived, [&](int state) { received.push_back(state); });
      EXPECT_TRUE(PostFillStateAsVok(2));
      EXPECT_TRUE(WaitUntil([&] { return !received.empty(); }, 5000));
    } else {
      EXPECT_FALSE(socket->Why().isEmpty());
    }
    if (c.expected == BindResult::AnotherBar) {
      // The other program's socket is left in place and still reaches it.
      EXPECT_TRUE(PostFillStateAsVok(4));
      char buffer[64] = {};
      // The message is 17 bytes with no NUL on the wire; the zeroed buffer supplies the end for
      // the string comparison. MSG_DONTWAIT makes a lost message fail at once instead of hanging
      // the test.
      EXPECT_EQ(::recv(kept[0], buffer, sizeof(buffer), MSG_DONTWAIT), 17);
      EXPECT_STREQ(buffer, "WM_COMMAND 2124 4");
    }
    if (std::string(c.what).find("regular file") != std::string::npos) {
      EXPECT_EQ(dropper_test::ReadFile(path), "keep me");
    }
    // The bar goes while the other program's fds are still open, so its destructor runs with their
    // sockets live.
    socket.reset();
    for (int fd : kept) ::close(fd);
  }
}

TEST_F(BarSocketTest, ASecondBarIsTurnedAwayWhileTheFirstLives) {
  BarSocket first;
  ASSERT_EQ(first.Bind("Dropper"), BindResult::Bound);
  BarSocket second;
  EXPECT_EQ(second.Bind("Dropper"), BindResult::AnotherBar);
  EXPECT_TRUE(second.Why().contains("already there")) << second.Why().toStdString();
  // The refused bind must not have unlinked the first bar's path.
  EXPECT_TRUE(QFileInfo::exists(SocketPath()));
}

TEST_F(BarSocketTest, GoingRemovesItsOwnSocketButNeverOneThatTookItsPlace) {
  {
    BarSocket socket;
    ASSERT_EQ(socket.Bind("Dropper"), BindResult::Bound);
    ASSERT_TRUE(QFileInfo::exists(SocketPath()));
  }
  EXPECT_FALSE(QFileInfo::exists(SocketPath()));
  EXPECT_EQ(FindWindow("Dropper", nullptr), nullptr);

  int newer = -1;
  {
    BarSocket socket;
    ASSERT_EQ(socket.Bind("Dropper"), BindResult::Bound);
    // The path now leads to a different socket file than the one this bar made, so its destructor
    // cannot go by the name alone.
    QFile::remove(SocketPath());
    newer = BindRaw(SocketPath());
    ASSERT_GE(newer, 0);
  }
  EXPECT_TRUE(QFileInfo::exists(SocketPath()));
  // A file left at the path is not enough: the post succeeds only if the newer socket can still be
  // reached through it.
  EXPECT_TRUE(PostFillStateAsVok(1));
  ::close(newer);
}

}  // namespace
