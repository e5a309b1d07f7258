// SPDX-License-Identifier: GPL-3.0-or-later
// The freedesktop.org trash layout: where the home trash lies, what a trash directory is, and
// its info files, written in the order and format of the freedesktop.org Trash specification.
#include "trash/trash_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/paths.h"
#include "platform/posix_io.h"
#include "platform/text.h"

namespace {

// Appended to the whole trashed name, its own extension included: "a.txt" has its info in
// "a.txt.trashinfo".
constexpr const char* kInfoSuffix = ".trashinfo";
// In bytes (65536). ReadTrashInfoAt refuses anything longer, so a huge file in info/ cannot fill
// memory.
constexpr std::size_t kLongestInfo = 64 * 1024;

// Expects a path without a trailing "/". A slash at position 0 gives "/", not "", so the parent of
// "/.Trash-1000" is the root.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Without any slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The ranges are spelled out because isalnum would follow the locale. "/" counts as unreserved so
// that a path keeps its separators when encoded.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~' || c == '/';
}

std::string TrashInfoName(const std::string& trashedName) { return trashedName + kInfoSuffix; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view WithoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimmedBlanks(std::string_view text) {
  text = WithoutLeadingBlanks(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Succeeds when the directory is made or already there, so a repeated call does no harm. An
// existing directory keeps its mode.
bool MakePrivate(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  struct stat info {};
  // errno is tested first because lstat may overwrite it. lstat does not follow a link, so a
  // symbolic link to a directory is refused here.
  return errno == EEXIST && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// An unset, empty or relative XDG_DATA_HOME falls back to the home directory; the test of the
// first character covers both the empty and the relative value.
std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') {
    return WithoutTrailingSlashes(data);
  }
  return HomeDirectory() + "/.local/share";
}

std::string HomeTrashFiles() { return DataHome() + "/Trash/files/"; }

bool MakeHomeTrash() {
  const std::string data = DataHome();
  if (!MakePrivateDirectories(data)) return false;
  const std::string trash = data + "/Trash";
  // Parents come before children, and && stops at the first failure. What was made until then
  // stays, and a later call carries on from there.
  return MakePrivate(trash) && MakePrivate(trash + "/files") && MakePrivate(trash + "/info");
}

// Judges by the spelling of the path, apart from the link test at the end. A path that fits no
// layout returns the default place, with isTrash false.
TrashPlace TrashPlaceOf(const std::string& recoverDirectory) {
  TrashPlace place;
  const std::string files = WithoutTrailingSlashes(recoverDirectory);
  if (files.empty() || files.front() != '/' || NameOf(files) != "files") return place;
  const std::string trash = ParentOf(files);
  const std::string trashName = NameOf(trash);
  const std::string uid = std::to_string(::getuid());
  // topDirectory stays empty for the home trash, so UsableOriginalPath will refuse a relative Path
  // found there.
  if (trash == DataHome() + "/Trash") {
    place.isTrash = true;
  } else if (trashName == ".Trash-" + uid) {
    place.isTrash = true;
    // For user 1000, "/mnt/usb/.Trash-1000/files/" gives the top directory "/mnt/usb/".
    place.topDirectory = WithTrailingSlash(ParentOf(trash));
  } else if (trashName == uid && NameOf(ParentOf(trash)) == ".Trash") {
    place.isTrash = true;
    // The shared layout is one level deeper: "/mnt/usb/.Trash/1000/files" needs two steps up from
    // the "1000" folder to reach "/mnt/usb/".
    place.topDirectory = WithTrailingSlash(ParentOf(ParentOf(trash)));
  }
  if (!place.isTrash) return place;
  place.trashDirectory = trash + "/";
  place.isLink = PathFacts(trash).kind == EntryKind::Link;
  return place;
}

std::string PercentEncodedPath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  // Bytes are taken as unsigned so that the shift below gives an index from 0 to 15 for bytes
  // above 0x7F too. A space (0x20) becomes "%20", and the two UTF-8 bytes of "é" become "%C3%A9".
  for (unsigned char c : path) {
    if (IsUnreserved(c)) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 0x0F]);
    }
  }
  return encoded;
}

std::string TrashDeletionDate(std::int64_t deletedAt) {
  const std::time_t when = static_cast<std::time_t>(deletedAt);
  std::tm local {};
  ::localtime_r(&when, &local);
  char date[32];
  // The text carries no time zone; DeletionSeconds reads it back as local time as well.
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return date;
}

std::string TrashInfoText(const std::string& originalPath, const std::string& deletionDate) {
  return "[Trash Info]\nPath=" + PercentEncodedPath(originalPath) + "\nDeletionDate=" + deletionDate + "\n";
}

std::string TrashInfoText(const std::string& originalPath, std::int64_t deletedAt) {
  return TrashInfoText(originalPath, TrashDeletionDate(deletedAt));
}

// Goes line by line and stops once both keys are found. fields is reset first, but may be partly
// filled when the result is false.
bool ParseTrashInfo(std::string_view text, TrashInfoFields* fields) {
  *fields = TrashInfoFields{};
  if (text.find('\0') != std::string_view::npos) return false;
  bool inGroup = false;
  bool havePath = false;
  bool haveDate = false;
  while (!text.empty() && !(havePath && haveDate)) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // Steps over the newline too; the min keeps a last line without a newline from running past
    // the end.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Accepts files written with CR LF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      // Any other group header switches the reading off again, so a Path in a different group is
      // not taken.
      inGroup = line == "[Trash Info]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) continue;
    const std::string_view key = TrimmedBlanks(line.substr(0, equals));
    // Only leading blanks go: a trailing blank may belong to the file's name.
    const std::string_view value = WithoutLeadingBlanks(line.substr(equals + 1));
    if (key == "Path" && !havePath) {
      fields->path = PercentDecoded(value);
      // Set even for an empty value, so a later Path line does not replace the first one.
      havePath = true;
    } else if (key == "DeletionDate" && !haveDate) {
      fields->deletionDate = std::string(value);
      haveDate = true;
    }
  }
  // The NUL test is repeated on the decoded path, since "%00" in the text passes the first one and
  // becomes a NUL byte only by decoding.
  return havePath && !fields->path.empty() && fields->path.find('\0') == std::string::npos;
}

bool TrashInfoPath(const std::string& text, std::string* path) {
  TrashInfoFields fields;
  if (!ParseTrashInfo(text, &fields)) return false;
  *path = fields.path;
  return true;
}

std::string UsableOriginalPath(const std::string& path, const std::string& top) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::string();
  // With top "/mnt/usb/", "docs/a.txt" becomes "/mnt/usb/docs/a.txt". With an empty top it stays
  // relative and is refused below.
  std::string absolute = path.front() == '/' ? path : top + path;
  if (absolute.empty() || absolute.front() != '/' || HasDotSegments(absolute)) return std::string();
  absolute = WithoutTrailingSlashes(absolute);
  return absolute == "/" ? std::string() : absolute;
}

std::int64_t DeletionSeconds(std::string_view date) {
  // The digits of each field by position, in the long form and in the compact one.
  static constexpr int kLong[6][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
  // Pairs of start and length, as above. In "20240506T07:08:09" the month starts at 4, the hour at
  // 9 and the seconds at 15.
  static constexpr int kCompact[6][2] = {{0, 4}, {4, 2}, {6, 2}, {9, 2}, {12, 2}, {15, 2}};
  // The two forms cannot be confused: the long form has a digit of the day at position 8, where
  // the compact one has its "T". The size tests come first and keep every index below in range.
  const bool compact = date.size() >= 17 && date[8] == 'T';
  if (!compact && !(date.size() >= 19 && date[4] == '-' && date[7] == '-' && date[10] == 'T')) return -1;
  int value[6];
  for (int field = 0; field < 6; ++field) {
    const auto [at, length] = compact ? std::pair{kCompact[field][0], kCompact[field][1]}
                                      : std::pair{kLong[field][0], kLong[field][1]};
    value[field] = 0;
    for (int i = at; i < at + length; ++i) {
      if (date[i] < '0' || date[i] > '9') return -1;
      value[field] = value[field] * 10 + (date[i] - '0');
    }
  }
  std::tm local {};
  // struct tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
  local.tm_year = value[0] - 1900;
  local.tm_mon = value[1] - 1;
  local.tm_mday = value[2];
  local.tm_hour = value[3];
  local.tm_min = value[4];
  local.tm_sec = value[5];
  // Leaves it to mktime to find out whether daylight saving time applied on that date.
  local.tm_isdst = -1;
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_mday > 31) return -1;
  const std::time_t seconds = std::mktime(&local);
  return seconds == static_cast<std::time_t>(-1) ? -1 : static_cast<std::int64_t>(seconds);
}

bool WriteTrashInfoAt(DirHandle info, const std::string& trashedName, const std::string& text) {
  if (info == kNoDirectory || trashedName.empty()) return false;
  const std::string name = TrashInfoName(trashedName);
  // O_EXCL makes creation the claim on the name: if two writers try the same one, only one
  // succeeds. An info file already there is left untouched, as the failure returns before the
  // unlink below.
  const int fd = ::openat(info, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  // Closed whether or not the write succeeded; a failing close also counts as a failed write.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlinkat(info, name.c_str(), 0);
    return false;
  }
  // The fsync above covers the file's contents; its new name in info/ is a change to the
  // directory, flushed separately.
  FlushDirectory(info);
  return true;
}

bool ReadTrashInfoAt(DirHandle info, const std::string& trashedName, std::string* text) {
  if (info == kNoDirectory || trashedName.empty()) return false;
  // O_NONBLOCK keeps the open from hanging on a FIFO with that name; the S_ISREG test then refuses
  // it.
  const int fd = ::openat(info, TrashInfoName(trashedName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= static_cast<off_t>(kLongestInfo);
  text->clear();
  char chunk[4096];
  while (ok) {
    const ssize_t got = RetryOnInterrupt([&] { return ::read(fd, chunk, sizeof chunk); });
    if (got < 0) ok = false;
    if (got <= 0) break;
    text->append(chunk, static_cast<std::size_t>(got));
    // Checked again while reading, because the file may grow after fstat. When the result is
    // false, text may hold a part of the file.
    ok = text->size() <= kLongestInfo;
  }
  ::close(fd);
  return ok;
}

bool RemoveTrashInfoAt(DirHandle info, const std::string& trashedName) {
  // An empty name would otherwise address a file called just ".trashinfo".
  if (info == kNoDirectory || trashedName.empty()) return false;
  return ::unlinkat(info, TrashInfoName(trashedName).c_str(), 0) == 0;
}
