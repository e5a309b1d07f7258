// SPDX-License-Identifier: GPL-3.0-or-later
// Moving files on one file system and across two (the build tree and /dev/shm): contents,
// stamps, modes, links, replaced destinations, and every failure with its message.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>
#include <random>

#include "resources/texts.h"
#include "mover/copy_journal.h"
#include "mover/file_copy.h"
#include "mover/file_transfer.h"
#include "platform/text.h"
#include "tests/support/private_home.h"

namespace {

std::string Bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random());
  return data;
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

// Names in directory that VOK's partial copies use.
std::vector<std::string> PartialFilesIn(const std::string& directory) {
  std::vector<std::string> found;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (std::strncmp(entry->d_name, ".vok-partial-", 13) == 0) found.push_back(entry->d_name);
    }
    closedir(dir);
  }
  return found;
}

void SetModifiedTime(const std::string& path, time_t seconds, long nanoseconds) {
  struct timespec times[2] = {{seconds - 100, 5}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Two directories on two file systems: "near" in the build tree, "far" under /dev/shm.
class TransferTest : public PrivateHomeTest {
 protected:
  void SetUp() override {
    PrivateHomeTest::SetUp();
    near_ = home_ + "/near/";
    ASSERT_EQ(mkdir(near_.c_str(), 0700), 0);
    std::string far = MakeTempDirectory("/dev/shm");
    if (!far.empty()) far_ = far + "/";
    haveTwo_ = !far_.empty() && StatOf(near_).st_dev != StatOf(far_).st_dev;
  }
  void TearDown() override {
    if (!far_.empty()) RemoveTree(far_);
    PrivateHomeTest::TearDown();
  }
  std::string Dir(bool far) const { return far ? far_ : near_; }

  std::string near_;
  std::string far_;
  bool haveTwo_ = false;
};

#define REQUIRE_TWO_FILE_SYSTEMS()                                                              \
  do {                                                                                          \
    if (!haveTwo_) GTEST_SKIP() << "skipped: /dev/shm is not a second file system to copy onto"; \
  } while (0)

struct Route {
  const char* label;
  bool sourceFar;
  bool destinationFar;
};
const Route kRoutes[] = {{"one file system", false, false}, {"onto /dev/shm", false, true}, {"from /dev/shm", true, false}};

TEST_F(TransferTest, FilesArriveWholeWithStampAndMode) {
  REQUIRE_TWO_FILE_SYSTEMS();
  const std::size_t kSizes[] = {0, 1, 1023, 1024, 1025, 128 * 1024, 3 * 1024 * 1024 + 7};
  const unsigned kModes[] = {0600, 0640, 0755, 0700};
  int n = 0;
  for (const Route& route : kRoutes) {
    for (std::size_t size : kSizes) {
      ++n;
      const unsigned mode = kModes[n % 4];
      SCOPED_TRACE(std::string(route.label) + ", " + std::to_string(size) + " bytes");
      const std::string source = Dir(route.sourceFar) + "src" + std::to_string(n);
      const std::string destination = Dir(route.destinationFar) + "dst" + std::to_string(n);
      const std::string data = Bytes(size, static_cast<unsigned>(n));
      WriteTextFile(source, data);
      ASSERT_EQ(chmod(source.c_str(), mode), 0);
      SetModifiedTime(source, 981173106, 123456789);
      const ino_t inode = StatOf(source).st_ino;

      EXPECT_EQ(MoveFileTo(source, destination), 0);

      EXPECT_TRUE(boxes_.empty());
      EXPECT_FALSE(PathExists(source));
      EXPECT_EQ(ReadTextFile(destination), data);
      const struct stat arrived = StatOf(destination);
      EXPECT_EQ(arrived.st_mtim.tv_sec, 981173106);
      EXPECT_EQ(arrived.st_mtim.tv_nsec, 123456789);
      EXPECT_EQ(arrived.st_mode & 07777, mode);
      EXPECT_EQ(arrived.st_ino == inode, route.sourceFar == route.destinationFar);  // renamed, not copied
      EXPECT_TRUE(PartialFilesIn(Dir(route.destinationFar)).empty());
    }
  }
}

TEST_F(TransferTest, AFileAtTheDestinationIsReplaced) {
  REQUIRE_TWO_FILE_SYSTEMS();
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.label);
    const std::string source = Dir(route.sourceFar) + "new";
    const std::string destination = Dir(route.destinationFar) + "old";
    WriteTextFile(source, "the new content");
    WriteTextFile(destination, "the old content, which is longer");
    EXPECT_EQ(MoveFileTo(source, destination), 0);
    EXPECT_EQ(ReadTextFile(destination), "the new content");
    EXPECT_FALSE(PathExists(source));
    EXPECT_TRUE(boxes_.empty());
  }
}

// A file's own mode does not keep it from being removed (only its directory's does), so a
// read-only source moves as mv moves it, its mode kept: it is never left in two places.
TEST_F(TransferTest, AReadOnlySourceMovesWithItsMode) {
  REQUIRE_TWO_FILE_SYSTEMS();
  const std::string source = near_ + "locked";
  WriteTextFile(source, "both");
  chmod(source.c_str(), 0444);
  EXPECT_EQ(MoveFileTo(source, far_ + "locked"), 0);
  EXPECT_FALSE(PathExists(source));
  EXPECT_EQ(ReadTextFile(far_ + "locked"), "both");
  EXPECT_EQ(StatOf(far_ + "locked").st_mode & 0777, 0444u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(TransferTest, ASymbolicLinkMovesAsTheLink) {
  REQUIRE_TWO_FILE_SYSTEMS();
  const std::string target = near_ + "target";
  WriteTextFile(target, "not moved");
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.label);
    const std::string source = Dir(route.sourceFar) + "link";
    const std::string destination = Dir(route.destinationFar) + "moved-link";
    ASSERT_EQ(symlink(target.c_str(), source.c_str()), 0);
    EXPECT_EQ(MoveFileTo(source, destination), 0);
    EXPECT_FALSE(PathExists(source));
    ASSERT_TRUE(S_ISLNK(StatOf(destination).st_mode));
    char buffer[4096];
    ssize_t length = readlink(destination.c_str(), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(length, 0))), target);
    EXPECT_EQ(ReadTextFile(target), "not moved");
    unlink(destination.c_str());
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(TransferTest, AFileIsNeverMovedOntoItself) {
  WriteTextFile(near_ + "one", "only copy");
  ASSERT_EQ(link((near_ + "one").c_str(), (near_ + "two").c_str()), 0);
  const std::pair<std::string, std::string> kPairs[] = {
      {near_ + "one", near_ + "one"}, {near_ + "one", near_ + "two"}, {near_ + "one", near_ + "./one"}};
  for (const auto& [source, destination] : kPairs) {
    SCOPED_TRACE(destination);
    boxes_.clear();
    EXPECT_EQ(MoveFileTo(source, destination), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, FormatText(kFmtOntoItself, source.c_str()));
    EXPECT_EQ(ReadTextFile(near_ + "one"), "only copy");
    EXPECT_EQ(ReadTextFile(near_ + "two"), "only copy");
  }
}

// Each failure shows one box of its own, owned by the main window, leaves both ends as they
// were, and leaves no partial file behind.
enum class Setup { kMissingDirectory, kReadOnlyDestination, kDirectoryDestination, kMissingSource, kFifoSource };

struct FailureCase {
  const char* label;
  Setup setup;
  bool blamesSource;  // "Cannot open: " and the source, else "Cannot create: " and the destination
};

const FailureCase kFailureCases[] = {
    {"a destination directory that does not exist", Setup::kMissingDirectory, false},
    {"a read-only file at the destination", Setup::kReadOnlyDestination, false},
    {"a directory at the destination", Setup::kDirectoryDestination, false},
    {"a source that does not exist", Setup::kMissingSource, true},
    {"a source that is a FIFO", Setup::kFifoSource, true},
};

TEST_F(TransferTest, FailuresShowTheirMessageAndChangeNothing) {
  REQUIRE_TWO_FILE_SYSTEMS();
  HWND mainWindow = reinterpret_cast<HWND>(0x5157);
  int n = 0;
  for (const Route& route : kRoutes) {
    for (const FailureCase& c : kFailureCases) {
      if (c.setup == Setup::kFifoSource && route.sourceFar == route.destinationFar) continue;  // a rename moves it
      SCOPED_TRACE(std::string(route.label) + ": " + c.label);
      ++n;
      const std::string source = Dir(route.sourceFar) + "source" + std::to_string(n);
      std::string destination = Dir(route.destinationFar) + "destination" + std::to_string(n);
      const std::string sourceData = Bytes(5000, static_cast<unsigned>(n));
      switch (c.setup) {
        case Setup::kFifoSource:
          ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
          break;
        case Setup::kMissingSource:
          break;
        case Setup::kMissingDirectory:
          WriteTextFile(source, sourceData);
          destination = Dir(route.destinationFar) + "no/such/dir/file";
          break;
        case Setup::kReadOnlyDestination:
          WriteTextFile(source, sourceData);
          WriteTextFile(destination, "keep me");
          chmod(destination.c_str(), 0444);
          break;
        case Setup::kDirectoryDestination:
          WriteTextFile(source, sourceData);
          ASSERT_EQ(mkdir(destination.c_str(), 0700), 0);
          break;
      }
      ::Run.mainWindow = n % 2 ? mainWindow : nullptr;
      boxes_.clear();

      EXPECT_EQ(MoveFileTo(source, destination), 1);

      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text, c.blamesSource ? FormatText(kFmtCannotOpen, source.c_str())
                                              : FormatText(kFmtCannotCreate, destination.c_str()));
      EXPECT_EQ(boxes_[0].caption, kCaptionVok);
      EXPECT_EQ(boxes_[0].flags, 0x30u);
      EXPECT_EQ(boxes_[0].owner, ::Run.mainWindow);
      switch (c.setup) {
        case Setup::kFifoSource:
          EXPECT_TRUE(S_ISFIFO(StatOf(source).st_mode));
          EXPECT_FALSE(PathExists(destination));
          break;
        case Setup::kMissingSource:
          EXPECT_FALSE(PathExists(destination));
          break;
        case Setup::kReadOnlyDestination:
          EXPECT_EQ(ReadTextFile(destination), "keep me");
          EXPECT_EQ(ReadTextFile(source), sourceData);
          break;
        case Setup::kDirectoryDestination:
          EXPECT_TRUE(S_ISDIR(StatOf(destination).st_mode));
          EXPECT_EQ(ReadTextFile(source), sourceData);
          break;
        case Setup::kMissingDirectory:
          EXPECT_EQ(ReadTextFile(source), sourceData);
          break;
      }
      EXPECT_TRUE(PartialFilesIn(Dir(route.destinationFar)).empty());
    }
  }
}

// The copy's own create step refuses a read-only destination, as MoveFileTo does before it.
TEST_F(TransferTest, CopyThenDeleteRefusesAReadOnlyDestination) {
  REQUIRE_TWO_FILE_SYSTEMS();
  WriteTextFile(near_ + "source", "new");
  WriteTextFile(far_ + "kept", "old");
  chmod((far_ + "kept").c_str(), 0444);
  EXPECT_EQ(CopyThenDelete(near_ + "source", far_ + "kept"), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, FormatText(kFmtCannotCreate, (far_ + "kept").c_str()));
  EXPECT_EQ(ReadTextFile(far_ + "kept"), "old");
  EXPECT_EQ(ReadTextFile(near_ + "source"), "new");
}

// A read that fails part-way: reading /proc/self/mem from its start gives EIO.
TEST_F(TransferTest, AReadErrorLeavesNoCopy) {
  const std::string destination = near_ + "mem";
  EXPECT_EQ(CopyThenDelete("/proc/self/mem", destination), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Problems reading /proc/self/mem\nFile not copied.");
  EXPECT_EQ(boxes_[0].flags, 0x30u);
  EXPECT_FALSE(PathExists(destination));
  EXPECT_TRUE(PartialFilesIn(near_).empty());
}

// The move run in a child; its result and its boxes come back through a pipe.
std::string MoveInChild(const std::string& source, const std::string& destination, rlim_t fileSizeLimit,
                        std::vector<RecordedBox>& boxes, int* status) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = fileSizeLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    boxes.clear();
    int result = MoveFileTo(source, destination);
    std::string report = std::to_string(result) + "|" + std::to_string(boxes.size()) + "|" +
                         (boxes.empty() ? "" : boxes[0].text);
    ssize_t written = write(pipeEnds[1], report.data(), report.size());
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  waitpid(child, status, 0);
  return report;
}

// A destination file system that fills up, made by a file-size limit of 64 KiB in the child
// that moves: every write past it fails as on a full disk. An old destination survives whole,
// since nothing replaces it before the new file is complete.
TEST_F(TransferTest, AFullDestinationLeavesBothFilesAsTheyWere) {
  REQUIRE_TWO_FILE_SYSTEMS();
  for (bool destinationExists : {false, true}) {
    SCOPED_TRACE(destinationExists ? "over an old destination" : "to a new name");
    const std::string source = near_ + "big";
    const std::string destination = far_ + "big";
    const std::string data = Bytes(1024 * 1024 + 3, 7);
    WriteTextFile(source, data);
    if (destinationExists) WriteTextFile(destination, "old and whole");
    int status = 0;
    std::string report = MoveInChild(source, destination, 64 * 1024, boxes_, &status);
    ASSERT_TRUE(WIFEXITED(status)) << "the mover was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(report, "1|1|Problems writing " + destination + "\nFile not copied.");
    EXPECT_EQ(ReadTextFile(source), data);
    if (destinationExists) {
      EXPECT_EQ(ReadTextFile(destination), "old and whole");
    } else {
      EXPECT_FALSE(PathExists(destination));
    }
    EXPECT_TRUE(PartialFilesIn(far_).empty());
  }
}

// A name of 255 bytes still gets a partial name that fits a directory entry.
TEST_F(TransferTest, TheLongestNameCrossesFileSystems) {
  REQUIRE_TWO_FILE_SYSTEMS();
  const std::string name(255, 'L');
  WriteTextFile(near_ + name, "long");
  EXPECT_EQ(MoveFileTo(near_ + name, far_ + name), 0);
  EXPECT_EQ(ReadTextFile(far_ + name), "long");
  EXPECT_FALSE(PathExists(near_ + name));
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace

namespace {

// A process killed while it finishes a move across file systems: its copy is whole and under
// its hidden name, the journal says it is to take the destination once the source is gone.
// The next run's sweep puts it in place when the source is gone, and removes it when the
// source is still there as it was: the file ends in exactly one place either way.
TEST_F(TransferTest, AMoveKilledAsItFinishesEndsInOnePlaceAtTheNextSweep) {
  REQUIRE_TWO_FILE_SYSTEMS();
  for (const bool sourceRemoved : {true, false}) {
    SCOPED_TRACE(sourceRemoved ? "killed after the source went" : "killed before the source went");
    const std::string source = near_ + "moving", destination = far_ + "moving";
    WriteTextFile(source, "whole");
    const pid_t child = fork();
    if (child == 0) {
      FilePlace from = OpenPlace(source), to = OpenPlace(destination);
      const FileHandle input = OpenFileForReadingAt(from.directory, from.name);
      PartialFile partial;
      const EntryFacts facts = OpenFileFacts(input);
      const bool made = CreatePartialFile(to.directory, to.name, &partial) &&
                        CopyFileData(input, partial.file) == CopyResult::kComplete && FlushFile(partial.file) &&
                        NamePartialFile(&partial, to.name) &&
                        partial.journal.Finishing(to.name, from.directory, from.name, facts, Finish::IntoAFreePlace) &&
                        (!sourceRemoved || RemoveFileAt(from.directory, from.name));
      _exit(made ? 0 : 1);  // killed here: nothing more is done, the journal's lock goes
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(PartialFilesIn(far_).size(), 1u);
    SweepJournal();
    EXPECT_TRUE(PartialFilesIn(far_).empty());
    EXPECT_EQ(PathExists(destination), sourceRemoved);
    EXPECT_EQ(PathExists(source), !sourceRemoved);
    EXPECT_EQ(ReadTextFile(sourceRemoved ? destination : source), "whole");
    unlink(source.c_str());
    unlink(destination.c_str());
  }
}

}  // namespace
