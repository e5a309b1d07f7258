// SPDX-License-Identifier: GPL-3.0-or-later
// Notes and the last drop's list in the runtime directory, each written beside itself and
// renamed into place; the list grows by whole lines as a drop run's items arrive.
#include "platform/runtime_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <ctime>
#include <string_view>

#include "platform/host_link.h"
#include "platform/posix_io.h"

namespace {

constexpr const char* kLastDropName = "last-drop";
constexpr std::string_view kLastDropMagic = "VOK last drop 1";
constexpr std::string_view kKindMoved = "moved";
constexpr std::string_view kKindDeleted = "deleted";
constexpr std::string_view kItemMark = "item";
// The list of a drop of a hundred thousand long names fits many times over; anything larger
// is not VOK's.
constexpr std::size_t kLastDropMaxBytes = std::size_t{1} << 30;
// The bar looks at this many items at most before it takes the list's word for it.
constexpr std::size_t kQuickLookItems = 1000;

std::string PathOf(const std::string& name) {
  const std::string directory = RuntimeDirectory();
  return directory.empty() ? std::string() : directory + name;
}

// The name a new version of the file is written under before it is renamed over it: this
// process's own, so that two runs never write into one.
std::string BesidePath(const std::string& path) { return path + "." + std::to_string(::getpid()) + ".new"; }

bool IsOurs(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_uid == ::geteuid(); }

bool ReadWhole(const std::string& path, std::string* content, std::size_t maxBytes) {
  if (path.empty()) return false;
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && IsOurs(info) && static_cast<std::size_t>(info.st_size) <= maxBytes;
  content->clear();
  char buffer[65536];
  while (ok) {
    const ssize_t n = RetryOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    content->append(buffer, static_cast<std::size_t>(n));
    ok = content->size() <= maxBytes;
  }
  ::close(fd);
  return ok;
}

// A new file beside path, private to the user, holding text; renamed over path when whole.
// keepOpen: the new file's descriptor, open for appending, instead of closing it.
bool ReplaceWhole(const std::string& path, const std::string& text, int* keepOpen = nullptr) {
  if (path.empty()) return false;
  const std::string beside = BesidePath(path);
  const int fd = RetryOnInterrupt(
      [&] { return ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600); });
  if (fd < 0) return false;
  // A file of that name left by a dead run of the same number may have had another mode.
  const bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::rename(beside.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(beside.c_str());
  if (ok && keepOpen != nullptr) {
    *keepOpen = fd;
  } else {
    ::close(fd);
  }
  return ok;
}

std::string Field(std::string_view text) {
  std::string field(text);
  field.push_back('\0');
  return field;
}

std::string FactsField(const EntryFacts& facts) {
  return Field(std::to_string(static_cast<int>(facts.kind)) + " " + std::to_string(facts.device) + " " +
               std::to_string(facts.inode) + " " + std::to_string(facts.changedSeconds) + " " +
               std::to_string(facts.changedNanoseconds));
}

bool ParseFacts(std::string_view text, EntryFacts* facts) {
  const char* at = text.data();
  const char* end = text.data() + text.size();
  auto number = [&](auto* value) {
    while (at < end && *at == ' ') ++at;
    const auto [next, error] = std::from_chars(at, end, *value);
    at = next;
    return error == std::errc();
  };
  int kind = 0;
  if (!number(&kind) || kind < static_cast<int>(EntryKind::File) || kind > static_cast<int>(EntryKind::Other)) {
    return false;
  }
  facts->kind = static_cast<EntryKind>(kind);
  return number(&facts->device) && number(&facts->inode) && number(&facts->changedSeconds) &&
         number(&facts->changedNanoseconds) && at == end;
}

std::string HeaderText(LastDropKind kind, const std::string& run, const std::string& recoverDirectory) {
  return Field(kLastDropMagic) + Field(kind == LastDropKind::Deleted ? kKindDeleted : kKindMoved) + Field(run) +
         Field(recoverDirectory);
}

std::string ItemText(const LastDropItem& item) {
  return Field(kItemMark) + Field(item.name) + Field(item.displayText) + FactsField(item.facts);
}

// The fields of the text, each ended by a NUL; what follows the last NUL is a line a run was
// killed in the middle of writing, and is not taken.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find('\0', at);
    if (end == std::string_view::npos) break;
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

LastDrop ParseLastDrop(std::string_view text) {
  const std::vector<std::string_view> fields = Fields(text);
  LastDrop list;
  if (fields.size() < 4 || fields[0] != kLastDropMagic) return list;
  if (fields[1] != kKindMoved && fields[1] != kKindDeleted) return list;
  list.kind = fields[1] == kKindMoved ? LastDropKind::Moved : LastDropKind::Deleted;
  list.run = fields[2];
  list.recoverDirectory = fields[3];
  for (std::size_t at = 4; at + 4 <= fields.size() && fields[at] == kItemMark; at += 4) {
    LastDropItem item{std::string(fields[at + 1]), std::string(fields[at + 2]), {}};
    if (item.name.empty() || !ParseFacts(fields[at + 3], &item.facts)) break;
    list.items.push_back(std::move(item));
  }
  return list;
}

// Unique among the runs of this machine: the process and the moment it began its list.
std::string NewRunName() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::to_string(::getpid()) + "." + std::to_string(now.tv_sec) + "." + std::to_string(now.tv_nsec);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool ReadRuntimeNote(const std::string& name, std::string* content, std::size_t maxBytes) {
  return ReadWhole(PathOf(name), content, maxBytes);
}

bool WriteRuntimeNote(const std::string& name, const std::string& content) { return ReplaceWhole(PathOf(name), content); }

void RemoveRuntimeNote(const std::string& name) {
  const std::string path = PathOf(name);
  if (!path.empty()) ::unlink(path.c_str());
}

LastDrop ReadLastDrop() {
  std::string text;
  if (!ReadWhole(PathOf(kLastDropName), &text, kLastDropMaxBytes)) return {};
  return ParseLastDrop(text);
}

LastDropList::~LastDropList() {
  if (fd_ >= 0) ::close(fd_);
}

bool LastDropList::Begin(LastDropKind kind, const std::string& recoverDirectory) {
  if (begun_) return fd_ >= 0;
  begun_ = true;
  kind_ = kind;
  run_ = NewRunName();
  recoverDirectory_ = recoverDirectory;
  return ReplaceWhole(PathOf(kLastDropName), HeaderText(kind_, run_, recoverDirectory_), &fd_);
}

// The list at its path is still the one this run holds open; when it is not, which list is there.
bool LastDropList::StillOurs() {
  struct stat open {};
  struct stat there {};
  const std::string path = PathOf(kLastDropName);
  if (fd_ >= 0 && ::fstat(fd_, &open) == 0 && ::lstat(path.c_str(), &there) == 0 && SameFile(open, there)) return true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const LastDrop now = ReadLastDrop();
  if (now.kind == LastDropKind::None) {
    // Removed by an Undo that put back everything so far: this run is still the last one.
    return ReplaceWhole(path, HeaderText(kind_, run_, recoverDirectory_), &fd_);
  }
  if (now.run != run_) {
    overtaken_ = true;
    return false;
  }
  // Rewritten by an Undo with what it left: the rest of this run goes on after it.
  fd_ = RetryOnInterrupt([&] { return ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC); });
  return fd_ >= 0 && ::fstat(fd_, &open) == 0 && IsOurs(open);
}

void LastDropList::Add(const LastDropItem& item) {
  if (!begun_ || overtaken_ || !StillOurs()) return;
  Write(ItemText(item));
}

bool LastDropList::Write(const std::string& text) { return fd_ >= 0 && WriteAll(fd_, text); }

void KeepInLastDrop(const LastDrop& list) {
  const std::string path = PathOf(kLastDropName);
  if (path.empty() || ReadLastDrop().run != list.run) return;
  if (list.items.empty()) {
    ::unlink(path.c_str());
    return;
  }
  std::string text = HeaderText(list.kind, list.run, list.recoverDirectory);
  for (const LastDropItem& item : list.items) text += ItemText(item);
  ReplaceWhole(path, text);
}

bool LastDropMayBeUndone() {
  const LastDrop list = ReadLastDrop();
  if (list.kind != LastDropKind::Moved) return false;
  std::size_t looked = 0;
  for (const LastDropItem& item : list.items) {
    if (++looked > kQuickLookItems) return true;
    struct stat info {};
    if (::lstat((list.recoverDirectory + item.name).c_str(), &info) == 0 && info.st_dev == item.facts.device &&
        info.st_ino == item.facts.inode && info.st_ctim.tv_sec == item.facts.changedSeconds &&
        info.st_ctim.tv_nsec == item.facts.changedNanoseconds) {
      return true;
    }
  }
  return false;
}
