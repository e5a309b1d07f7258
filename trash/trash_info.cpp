// SPDX-License-Identifier: GPL-3.0-or-later
// The freedesktop.org trash layout: where the home trash lies, what a trash directory is, and
// its info files, written in the order and format of the freedesktop.org Trash specification.
#include "trash/trash_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/paths.h"
#include "platform/posix_io.h"
#include "platform/text.h"

namespace {

constexpr const char* kInfoSuffix = ".trashinfo";
constexpr std::size_t kLongestInfo = 64 * 1024;

std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') {
    return WithoutTrailingSlashes(data);
  }
  return HomeDirectory() + "/.local/share";
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~' || c == '/';
}

std::string TrashInfoName(const std::string& trashedName) { return trashedName + kInfoSuffix; }

bool MakePrivate(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  struct stat info {};
  return errno == EEXIST && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string HomeTrashFiles() { return DataHome() + "/Trash/files/"; }

bool MakeHomeTrash() {
  const std::string data = DataHome();
  if (!MakePrivateDirectories(data)) return false;
  const std::string trash = data + "/Trash";
  return MakePrivate(trash) && MakePrivate(trash + "/files") && MakePrivate(trash + "/info");
}

TrashPlace TrashPlaceOf(const std::string& recoverDirectory) {
  TrashPlace place;
  const std::string files = WithoutTrailingSlashes(recoverDirectory);
  if (files.empty() || files.front() != '/' || NameOf(files) != "files") return place;
  const std::string trash = ParentOf(files);
  const std::string trashName = NameOf(trash);
  const std::string uid = std::to_string(::getuid());
  if (trash == DataHome() + "/Trash") {
    place.isTrash = true;
  } else if (trashName == ".Trash-" + uid) {
    place.isTrash = true;
    place.topDirectory = WithTrailingSlash(ParentOf(trash));
  } else if (trashName == uid && NameOf(ParentOf(trash)) == ".Trash") {
    place.isTrash = true;
    place.topDirectory = WithTrailingSlash(ParentOf(ParentOf(trash)));
  }
  if (!place.isTrash) return place;
  place.trashDirectory = trash + "/";
  place.isLink = PathFacts(trash).kind == EntryKind::Link;
  return place;
}

std::string TrashInfoText(const std::string& originalPath, std::int64_t deletedAt) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : originalPath) {
    if (IsUnreserved(c)) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 0x0F]);
    }
  }
  const std::time_t when = static_cast<std::time_t>(deletedAt);
  std::tm local {};
  ::localtime_r(&when, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + date + "\n";
}

bool TrashInfoPath(const std::string& text, std::string* path) {
  bool inGroup = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (!line.empty() && line.front() == '[') {
      inGroup = line == "[Trash Info]";
      continue;
    }
    if (!inGroup || line.compare(0, 5, "Path=") != 0) continue;
    const std::string decoded = PercentDecoded(std::string_view(line).substr(5));
    if (decoded.empty() || decoded.find('\0') != std::string::npos) return false;
    *path = decoded;
    return true;
  }
  return false;
}

bool WriteTrashInfoAt(DirHandle info, const std::string& trashedName, const std::string& text) {
  if (info == kNoDirectory || trashedName.empty()) return false;
  const std::string name = TrashInfoName(trashedName);
  const int fd = ::openat(info, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlinkat(info, name.c_str(), 0);
    return false;
  }
  FlushDirectory(info);
  return true;
}

bool ReadTrashInfoAt(DirHandle info, const std::string& trashedName, std::string* text) {
  if (info == kNoDirectory || trashedName.empty()) return false;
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
    ok = text->size() <= kLongestInfo;
  }
  ::close(fd);
  return ok;
}

bool RemoveTrashInfoAt(DirHandle info, const std::string& trashedName) {
  if (info == kNoDirectory || trashedName.empty()) return false;
  return ::unlinkat(info, TrashInfoName(trashedName).c_str(), 0) == 0;
}
