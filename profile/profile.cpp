// SPDX-License-Identifier: GPL-3.0-or-later
// The profile service over a file in $XDG_CONFIG_HOME/vok/: reads through a parse that is
// kept while the file is unchanged, writes under a lock and never leaves a torn file.
#include "profile/profile.h"
#include "profile/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/lock_wait.h"
#include "platform/message_box.h"
#include "profile/ini_document.h"
#include "platform/paths.h"
#include "platform/posix_io.h"

namespace {

// What tells one state of the file from another. The parse is reused only while all of it
// holds; the inode is pinned by an open descriptor, so its number cannot come back for
// another file.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool readOnly = false;  // the running user's write bit is clear
};

struct CachedProfile {
  std::string path;
  bool valid = false;
  FileIdentity identity;
  int pin = -1;  // open on the parsed file, or -1
  int appendFd = -1;  // open for appending on the same file, once a write has needed it
  // File times tick with the kernel's coarse clock: a file read in the tick of its last change
  // could be changed again in place, size and times unchanged. Such a parse is used once and
  // then read again; the results of this process's own writes are always trusted.
  bool trusted = false;
  IniDocument doc;
};

// Never destroyed: a run that read a big VOK.INI need not take the parse apart on its way out.
CachedProfile& cache = *new CachedProfile;

// The open write batch: the lock it holds, and the parse that its writes change in place of
// the file. The parse it started from is moved out of the cache and back when nothing changed.
struct WriteBatch {
  bool open = false;
  int lock = -1;
  bool existed = false;  // the file was there when the batch opened
  mode_t mode = 0;       // its permission bits then, for the file that replaces it
  bool changed = false;
  std::string original;  // the file's text before the first change
  CachedProfile parse;
};

WriteBatch& batch = *new WriteBatch;

// The exclusive lock a ProfileLock holds across a run of its caller's steps: the profile calls
// of this process then work under it instead of taking it themselves, which flock would refuse
// them as a second lock of the same process.
struct HeldLock {
  int fd = -1;             // the lock file, kept open from the first hold to the end of the process
  std::string path;
  std::string file;        // the bare name path was made from
  ProfileLock* holder = nullptr;  // the one that holds it now; nullptr: not held
  unsigned long turns = 0;   // counts the times the lock was taken afresh, by any holder
  unsigned long changes = 0;  // writes of the file made in the turn under way
  bool viewChecked = false;  // the parse was checked against the file since the turn began
};
HeldLock held;

bool HoldsLock(const std::string& path) { return held.holder != nullptr && held.path == path; }

// A write about to change the file under the held lock: what the holder saw of it is no longer so.
void NoteChangeUnderHold(const std::string& path) {
  if (HoldsLock(path)) ++held.changes;
}

// While this process holds the lock and has looked at the file once, no other writer can have
// changed it: the parse in hand is the file.
bool HeldViewOf(const std::string& path) {
  return HoldsLock(path) && held.viewChecked && cache.valid && cache.path == path;
}

bool InBatch(const std::string& path) { return batch.open && batch.parse.path == path; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified) &&
         SameTime(a.changed, b.changed);
}

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity identity;
  identity.exists = true;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modified = st.st_mtim;
  identity.changed = st.st_ctim;
  identity.readOnly = ModeIsReadOnlyForUser(st.st_mode, st.st_uid, st.st_gid);
  return identity;
}

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

bool NotBefore(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

bool Reusable(const std::string& path, const FileIdentity& identity) {
  return cache.valid && cache.trusted && cache.path == path && SameIdentity(cache.identity, identity);
}

// Whether a parse may be reused while the file keeps its identity: not when it was read in the
// clock tick of the file's last change, which could be followed by a change in place.
enum class Trust { Reuse, ReadAgain };

// Takes over fd (or -1) as the pin of the new parse.
void Remember(const std::string& path, const FileIdentity& identity, int fd, IniDocument doc, Trust trust) {
  const bool trusted = trust == Trust::Reuse;
  if (cache.pin != fd) {
    CloseQuietly(cache.pin);
    CloseQuietly(cache.appendFd);
    cache.appendFd = -1;
  }
  cache.path = path;
  cache.valid = true;
  cache.trusted = trusted;
  cache.identity = identity;
  cache.pin = fd;
  cache.doc = std::move(doc);
}

void Forget() {
  CloseQuietly(cache.pin);
  CloseQuietly(cache.appendFd);
  cache.pin = -1;
  cache.appendFd = -1;
  cache.valid = false;
  cache.doc = IniDocument{};
}

// The profile file's path, or "" for a name that is not a bare file name. The answer stays
// good until the next call: every profile call asks once and works on it.
const std::string& ProfilePath(const char* file) {
  // While the lock is held, the file it guards is the one it was taken for.
  if (file != nullptr && held.holder != nullptr && held.file == file) return held.path;
  static std::string& path = *new std::string;
  path.clear();
  const std::string_view name(file != nullptr ? file : "");
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return path;
  path = GetWindowsDirectory();
  path += name;
  return path;
}

std::string LockPathFor(const std::string& path) { return path + ".lock"; }

// The lock file, opened without following a link (one could make VOK create or lock a file
// anywhere its owner chose) and checked on what was opened: a plain file of the user's that no
// one else may write to. -1 otherwise.
int OpenLockWith(const std::string& path, int flags) {
  const int fd = ::open(LockPathFor(path).c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  struct stat st {};
  if (fd < 0 || (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0)) {
    return fd;
  }
  ::close(fd);
  errno = EPERM;
  return -1;
}

int OpenLock(const std::string& path) { return OpenLockWith(path, O_RDWR | O_CREAT); }
std::string TemporaryPathFor(const std::string& path) { return path + ".new"; }

std::string DirectoryOf(const std::string& path) { return SplitAtLastSlash(path).directory; }

void LockQuietly(int fd, int operation) {
  RetryOnInterrupt([&] { return ::flock(fd, operation); });
}

// Another run's hold on VOK.INI: after a second of waiting the run says so, and for whom.
void WaitForProfileLock(int fd, int operation, const std::string& path) {
  WaitForLock(fd, operation, SplitAtLastSlash(path).name);
}

// Reads straight into the text, sized by what fstat said: a file that grew meanwhile is read
// to its end all the same.
bool ReadWhole(int fd, off_t sizeHint, std::string& text) {
  text.assign(static_cast<std::size_t>(sizeHint > 0 ? sizeHint : 0) + 1, '\0');
  std::size_t at = 0;
  for (;;) {
    if (at == text.size()) text.resize(text.size() * 2);
    const ssize_t got =
        RetryOnInterrupt([&] { return ::pread(fd, text.data() + at, text.size() - at, static_cast<off_t>(at)); });
    if (got < 0) return false;
    if (got == 0) break;
    at += static_cast<std::size_t>(got);
  }
  text.resize(at);
  return true;
}

// Brings the cache to the file that fd has open (fd is kept as its pin when it is parsed anew).
// false when the file cannot be read; then the cache is left empty.
bool TakeFromDescriptor(const std::string& path, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    CloseQuietly(fd);
    return false;
  }
  FileIdentity identity = IdentityOf(st);
  if (Reusable(path, identity)) {
    CloseQuietly(fd);
    return true;
  }
  timespec readAt{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &readAt);
  std::string text;
  if (!ReadWhole(fd, st.st_size, text) || ::fstat(fd, &st) != 0) {
    CloseQuietly(fd);
    return false;
  }
  // The size is what was read: if the file grew meanwhile the next look sees another size.
  identity = IdentityOf(st);
  identity.size = static_cast<off_t>(text.size());
  const bool trusted = !NotBefore(identity.modified, readAt) && !NotBefore(identity.changed, readAt);
  // A file read again because its last look was too fresh to trust mostly says what it said:
  // the parse in hand is kept rather than made anew.
  const bool sameText = cache.valid && cache.path == path && cache.doc.removedLines == 0 &&
                        cache.doc.movedLines == 0 && cache.doc.text == text;
  Remember(path, identity, fd, sameText ? std::move(cache.doc) : ParseIni(std::move(text)),
           trusted ? Trust::Reuse : Trust::ReadAgain);
  return true;
}

void RememberNoFile(const std::string& path) { Remember(path, FileIdentity{}, -1, IniDocument{}, Trust::Reuse); }

// The document as the file is on disk now. Costs one stat while the file is unchanged. Reads
// create nothing; a file that cannot be read reads as empty.
const IniDocument& CurrentDocument(const std::string& path) {
  static const IniDocument kEmpty;
  if (InBatch(path)) return batch.parse.doc;
  if (HeldViewOf(path)) return cache.doc;
  if (HoldsLock(path)) held.viewChecked = true;  // checked now, below
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (!(cache.valid && cache.path == path && !cache.identity.exists)) RememberNoFile(path);
    return cache.doc;
  }
  if (Reusable(path, IdentityOf(st))) return cache.doc;
  // A writer appends while holding the lock: sharing it keeps a half-written line out of view.
  int lock = HoldsLock(path) ? -1 : OpenLockWith(path, O_RDONLY);
  if (lock >= 0) WaitForProfileLock(lock, LOCK_SH, path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  bool taken = fd >= 0 && TakeFromDescriptor(path, fd);
  CloseQuietly(lock);
  if (!taken) {
    Forget();
    return kEmpty;
  }
  return cache.doc;
}

// Where the file's content really lies: a VOK.INI that is a symbolic link (a dotfile manager
// keeps its files so) stays a link, and its last target is what a rewrite replaces.
std::string ContentPath(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    char target[4096];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
    if (length < 0) return current;  // not a link (or nothing there): the content lies here
    target[length] = '\0';
    current = target[0] == '/' ? std::string(target) : DirectoryOf(current) + target;
  }
  return current;
}

// The whole new file beside the old one, flushed, then renamed over it: a crash leaves the
// old content or the new one. The new file keeps the old one's permission bits.
bool ReplaceFile(const std::string& path, const std::string& text, bool existed, mode_t mode) {
  const std::string content = ContentPath(path);
  const std::string temporary = TemporaryPathFor(content);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return false;
  // A linked VOK.INI may lead into a folder others may write: a file of theirs found there under
  // the temporary name never gets VOK.INI's text.
  struct stat opened {};
  bool ok = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid();
  ok = ok && (!existed || ::fchmod(fd, mode & 07777) == 0) && WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), content.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  FlushDirectoryAt(DirectoryOf(content));
  return true;
}

// Appends on fd in one write. A failed write is cut back off, so the old content stays.
bool AppendToFile(int fd, const std::string& text, off_t oldSize) {
  const ssize_t put = RetryOnInterrupt([&] { return ::write(fd, text.data(), text.size()); });
  if (put == static_cast<ssize_t>(text.size())) return true;
  if (put > 0) RetryOnInterrupt([&] { return ::ftruncate(fd, oldSize); });
  return false;
}

// Appends text to the cached file through fd, and brings the parse up to date when the file
// is just what it was plus text and the parse still pins it; else the parse is forgotten.
// False when the write failed.
bool AppendAndFollow(int fd, const std::string& text) {
  const off_t oldSize = static_cast<off_t>(cache.doc.text.size());
  const bool ok = AppendToFile(fd, text, oldSize);
  struct stat after {};
  if (ok && ::fstat(fd, &after) == 0 && after.st_size == oldSize + static_cast<off_t>(text.size()) &&
      cache.pin >= 0) {
    ApplyIniAppend(cache.doc, text);
    cache.identity = IdentityOf(after);
    cache.trusted = true;
  } else {
    Forget();
  }
  return ok;
}

using Planner = IniEdit (*)(const IniDocument&, std::string_view, std::string_view, std::string_view);

IniEdit PlanSet(const IniDocument& doc, std::string_view section, std::string_view key, std::string_view value) {
  return PlanIniSet(doc, section, key, value);
}

IniEdit PlanDelete(const IniDocument& doc, std::string_view section, std::string_view key, std::string_view) {
  return PlanIniDelete(doc, section, key);
}

// The write itself, with the exclusive lock held from the read of the file to the end.
// An append through the descriptor kept for it, while the held lock vouches for the parse: one
// write and one fstat. False when the edit is not an append or the descriptor cannot be had,
// and nothing was done; *ok then says nothing.
// Whether path still names the file the parse is of. An editor (or sed -i) that saves by
// renaming a new file over VOK.INI does not take VOK's lock: an append must land in the file
// that is VOK.INI now, never in the one it replaced.
bool StillNamesTheParsedFile(const std::string& path) {
  struct stat now {};
  return ::stat(path.c_str(), &now) == 0 && now.st_ino == cache.identity.inode && now.st_dev == cache.identity.device;
}

bool AppendUnderHeldLock(const std::string& path, Planner plan, std::string_view section, std::string_view key,
                         std::string_view value, bool* ok) {
  if (!HeldViewOf(path) || !cache.identity.exists || cache.pin < 0) return false;
  if (!StillNamesTheParsedFile(path)) {
    // Read again, and written there, by the careful way below.
    held.viewChecked = false;
    return false;
  }
  IniEdit edit = plan(cache.doc, section, key, value);
  if (edit.kind != IniEditKind::Append) return false;
  if (cache.appendFd < 0) {
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_ino != cache.identity.inode || st.st_dev != cache.identity.device) {
      CloseQuietly(fd);
      return false;
    }
    cache.appendFd = fd;
  }
  *ok = AppendAndFollow(cache.appendFd, edit.text);
  // Replaced between the look and the write: the line went into the file that was replaced,
  // and is written again into the one there now.
  if (*ok && !StillNamesTheParsedFile(path)) {
    held.viewChecked = false;
    Forget();
    return false;
  }
  return true;
}

bool WriteUnderLock(const std::string& path, Planner plan, std::string_view section, std::string_view key,
                    std::string_view value) {
  bool appended = false;
  if (AppendUnderHeldLock(path, plan, section, key, value, &appended)) return appended;
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno != ENOENT) return false;  // there but not ours to write
  struct stat st {};
  bool existed = fd >= 0;
  if (existed) {
    // A copy of fd pins the inode for the parse, which outlives this write.
    int pin = ::dup(fd);
    if (pin < 0 || !TakeFromDescriptor(path, pin) || ::fstat(fd, &st) != 0) {
      CloseQuietly(fd);
      Forget();
      return false;
    }
  } else {
    RememberNoFile(path);
  }
  IniEdit edit = plan(cache.doc, section, key, value);
  bool ok = true;
  if (edit.kind == IniEditKind::Append && existed) {
    ok = AppendAndFollow(fd, edit.text);
  } else if (edit.kind != IniEditKind::None) {
    const std::string text = edit.kind == IniEditKind::Append ? cache.doc.text + edit.text : edit.text;
    ok = ReplaceFile(path, text, existed, st.st_mode);
    Forget();
    if (ok) {
      int reopened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      struct stat now {};
      if (reopened >= 0 && ::fstat(reopened, &now) == 0 && now.st_size == static_cast<off_t>(text.size())) {
        Remember(path, IdentityOf(now), reopened, ParseIni(text), Trust::Reuse);
      } else {
        CloseQuietly(reopened);
      }
    }
  }
  CloseQuietly(fd);
  return ok;
}

// A write inside the open batch: the parse changes, the file waits for the batch's End.
// entry: the key's line as the batch's parse has it now, or nullptr.
bool WriteInBatch(Planner plan, std::string_view section, std::string_view key, std::string_view value,
                  const IniLine* entry) {
  IniDocument& doc = batch.parse.doc;
  if (!batch.changed) batch.original = doc.text;
  batch.changed = true;
  if (plan == PlanDelete) {
    RemoveIniEntry(doc, section, key);
    return true;
  }
  // A new value for a key already there is set in memory, as a removal is: a parse of the
  // whole file for each one would make a run of them cost the square of the file.
  if (entry != nullptr) {
    ReplaceIniValue(doc, section, key, value);
    return true;
  }
  CompactIni(doc);
  IniEdit edit = plan(doc, section, key, value);
  if (edit.kind == IniEditKind::Append) {
    ApplyIniAppend(doc, edit.text);
  } else if (edit.kind == IniEditKind::Rewrite) {
    doc = ParseIni(std::move(edit.text));
  }
  return true;
}

// A VOK.INI whose write bit is clear for us is not written, by root either: opening it for
// writing would succeed for root, where everyone else is refused. A link is judged by its target.
bool ProfileIsReadOnly(const std::string& path) { return FollowedPathFacts(path).readOnly; }

bool WriteProfile(const char* sectionName, const char* keyName, const char* valueText, const char* file, Planner plan) {
  if (sectionName == nullptr || keyName == nullptr) return false;
  const std::string_view section = TrimIniText(sectionName);
  const std::string_view key = TrimIniText(keyName);
  const std::string_view value = valueText ? TrimIniText(valueText) : std::string_view();
  if (!IniCanHoldSection(section) || !IniCanHoldKey(key) || !IniCanHoldValue(value)) return false;
  const std::string& path = ProfilePath(file);
  if (path.empty()) return false;
  // A value already there, or a key already gone, needs no lock and touches nothing.
  const IniDocument& doc = CurrentDocument(path);
  const IniLine* entry = FindIniEntry(doc, section, key);
  if (valueText ? entry && IniLineValue(doc, *entry) == value : entry == nullptr) return true;
  NoteChangeUnderHold(path);
  if (InBatch(path)) return WriteInBatch(plan, section, key, value, entry);
  if (HeldViewOf(path) && cache.identity.exists) {
    // The look just taken under the held lock answers what the checks below would ask.
    if (cache.identity.readOnly) return false;
    return WriteUnderLock(path, plan, section, key, value);
  }
  if (ProfileIsReadOnly(path) || !MakePrivateDirectories(DirectoryOf(path))) return false;
  if (HoldsLock(path)) return WriteUnderLock(path, plan, section, key, value);
  int lock = OpenLock(path);
  if (lock < 0) return false;
  WaitForProfileLock(lock, LOCK_EX, path);
  bool ok = WriteUnderLock(path, plan, section, key, value);
  ::close(lock);
  return ok;
}

// Copies what of text fits into buffer with its terminator; returns the length copied.
int CopyCut(std::string_view text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

// The section's key names, each followed by a zero byte and the whole by a second one.
int ListKeys(const IniDocument& doc, std::string_view section, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  const std::size_t room = static_cast<std::size_t>(size - 2);  // what the names may fill when cut
  std::size_t at = 0;
  bool cut = false;
  if (const IniSection* found = FindIniSection(doc, section)) {
    const IniSectionLines& parsed = IniLinesOf(doc, *found);
    for (std::size_t lineIndex : parsed.keyLines) {
      if (parsed.lines[lineIndex].removed) continue;
      std::string_view name = IniLineName(doc, parsed.lines[lineIndex]);
      if (at + name.size() + 1 > static_cast<std::size_t>(size - 1)) {
        std::size_t part = std::min(name.size(), room - std::min(room, at));
        std::memcpy(buffer + at, name.data(), part);
        at += part;
        cut = true;
        break;
      }
      std::memcpy(buffer + at, name.data(), name.size());
      at += name.size();
      buffer[at++] = '\0';
    }
  }
  if (cut) {
    buffer[room] = '\0';
    buffer[room + 1] = '\0';
    return static_cast<int>(room);
  }
  buffer[at] = '\0';
  return static_cast<int>(at);
}

}  // namespace

std::string GetWindowsDirectory() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    base = HomeDirectory() + "/.config";
  }
  base = WithoutTrailingSlashes(base);
  if (base == "/") base.clear();
  return base + "/vok/";
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
  const std::string& path = ProfilePath(file);
  if (path.empty() || section == nullptr || key == nullptr) return defaultValue;
  const IniDocument& doc = CurrentDocument(path);
  const IniLine* entry = FindIniEntry(doc, TrimIniText(section), TrimIniText(key));
  return entry == nullptr ? defaultValue : ProfileInteger(IniLineValue(doc, *entry), defaultValue);
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                            const char* file) {
  const std::string& path = ProfilePath(file);
  const std::string_view fallback = defaultValue ? defaultValue : "";
  if (path.empty() || section == nullptr) return key ? CopyCut(fallback, buffer, size) : ListKeys({}, "", buffer, size);
  const IniDocument& doc = CurrentDocument(path);
  if (key == nullptr) return ListKeys(doc, TrimIniText(section), buffer, size);
  const IniLine* entry = FindIniEntry(doc, TrimIniText(section), TrimIniText(key));
  return CopyCut(entry ? IniLineValue(doc, *entry) : fallback, buffer, size);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  return WriteProfile(section, key, value, file, value ? PlanSet : PlanDelete);
}

bool DeleteProfileKeys(const char* section, const std::vector<std::string>& keys, const char* file) {
  if (section == nullptr || keys.empty()) return section != nullptr;
  const std::string& path = ProfilePath(file);
  if (path.empty()) return false;
  const bool ownBatch = !InBatch(path);
  ProfileBatch own(ownBatch ? file : nullptr);
  if (ownBatch && !own.Open()) return false;
  const std::string_view sectionName = TrimIniText(section);
  // Trimmed here, as every profile call trims the names it is given.
  std::vector<std::string_view> names;
  names.reserve(keys.size());
  for (const std::string& key : keys) names.push_back(TrimIniText(key));
  IniDocument& doc = batch.parse.doc;
  // The text before the batch's first change, which a batch whose changes undo each other
  // compares with; keys already gone change nothing.
  const bool changedBefore = batch.changed;
  if (!changedBefore) batch.original = doc.text;
  const bool removed = RemoveIniEntries(doc, sectionName, names) > 0;
  if (removed) NoteChangeUnderHold(path);
  batch.changed = removed || changedBefore;
  return !ownBatch || own.End();
}

ProfileBatch::ProfileBatch(const char* file) {
  if (file == nullptr || batch.open) return;
  const std::string& path = ProfilePath(file);
  if (path.empty() || ProfileIsReadOnly(path) || !MakePrivateDirectories(DirectoryOf(path))) return;
  const bool lockHeld = HoldsLock(path);
  int lock = lockHeld ? held.fd : OpenLock(path);
  if (lock < 0) return;
  if (!lockHeld) WaitForProfileLock(lock, LOCK_EX, path);
  auto releaseLock = [&] {
    if (!lockHeld) ::close(lock);
  };
  // Opened for writing, as a write opens it, so a file that is not ours to write is refused
  // here rather than at the end.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0) {
    int pin = ::dup(fd);
    const bool taken = pin >= 0 && TakeFromDescriptor(path, pin) && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!taken) {
      Forget();
      releaseLock();
      return;
    }
  } else if (errno == ENOENT) {
    RememberNoFile(path);
  } else {
    releaseLock();
    return;
  }
  batch.open = true;
  batch.lock = lockHeld ? -1 : lock;  // a held lock stays with its holder
  batch.existed = fd >= 0;
  batch.mode = st.st_mode;
  batch.changed = false;
  batch.original.clear();
  batch.parse = std::move(cache);
  cache = CachedProfile{};
  open_ = true;
}

bool ProfileBatch::End() {
  if (!open_) return true;
  open_ = false;
  const std::string path = batch.parse.path;
  bool ok = true;
  IniDocument& doc = batch.parse.doc;
  CompactIni(doc);
  if (!batch.changed) {
    // The file is as the batch found it, and so is the parse it started from.
    CloseQuietly(cache.pin);
    cache = std::move(batch.parse);
  } else if (batch.existed && doc.text == batch.original) {
    // Changes that undid each other touch nothing on disk.
    CloseQuietly(batch.parse.pin);
    Forget();
  } else {
    ok = ReplaceFile(path, doc.text, batch.existed, batch.mode);
    CloseQuietly(batch.parse.pin);
    Forget();
    if (ok) {
      // The parse in hand is that of the new file: it is kept, as a write keeps its own.
      int reopened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      struct stat now {};
      if (reopened >= 0 && ::fstat(reopened, &now) == 0 && now.st_size == static_cast<off_t>(doc.text.size())) {
        Remember(path, IdentityOf(now), reopened, std::move(doc), Trust::Reuse);
      } else {
        CloseQuietly(reopened);
      }
    }
  }
  if (batch.lock >= 0) ::close(batch.lock);
  batch = WriteBatch{};
  return ok;
}

bool GetProfileEntry(const char* section, const char* key, ProfileEntry* entry, const char* file) {
  const std::string& path = ProfilePath(file);
  if (path.empty() || section == nullptr || key == nullptr) return false;
  const IniDocument& doc = CurrentDocument(path);
  const IniLine* line = FindIniEntry(doc, TrimIniText(section), TrimIniText(key));
  if (line == nullptr) return false;
  entry->key.assign(IniLineName(doc, *line));
  entry->value.assign(IniLineValue(doc, *line));
  return true;
}

bool ProfileWritable(const char* file) {
  const std::string& path = ProfilePath(file);
  return !path.empty() && !ProfileIsReadOnly(path);
}

std::vector<ProfileEntry> GetProfileSectionEntries(const char* section, const char* file) {
  std::vector<ProfileEntry> entries;
  const std::string& path = ProfilePath(file);
  if (path.empty() || section == nullptr) return entries;
  const IniDocument& doc = CurrentDocument(path);
  if (const IniSection* found = FindIniSection(doc, TrimIniText(section))) {
    const IniSectionLines& parsed = IniLinesOf(doc, *found);
    entries.reserve(parsed.keyLines.size());
    for (std::size_t lineIndex : parsed.keyLines) {
      const IniLine& line = parsed.lines[lineIndex];
      if (line.removed) continue;
      entries.push_back({std::string(IniLineName(doc, line)), std::string(IniLineValue(doc, line))});
    }
  }
  return entries;
}

bool ProfileSectionView::Find(std::string_view key, std::string_view* spelled, std::string_view* value) const {
  if (section_ == nullptr) return false;
  const IniLine* line = FindIniEntryIn(*doc_, *section_, TrimIniText(key));
  if (line == nullptr) return false;
  *spelled = IniLineName(*doc_, *line);
  *value = IniLineValue(*doc_, *line);
  return true;
}

std::size_t ProfileSectionView::Size() const {
  return section_ == nullptr ? 0 : IniLinesOf(*doc_, *section_).keyIndex.Size();
}

void ProfileSectionView::ExpectManyLookups() const {
  if (section_ != nullptr) IniLinesOf(*doc_, *section_);
}

void ProfileSectionView::ForEach(const std::function<void(std::string_view key, std::string_view value)>& visit) const {
  if (section_ == nullptr) return;
  const IniSectionLines& parsed = IniLinesOf(*doc_, *section_);
  for (std::size_t lineIndex : parsed.keyLines) {
    const IniLine& line = parsed.lines[lineIndex];
    if (!line.removed) visit(IniLineName(*doc_, line), IniLineValue(*doc_, line));
  }
}

void ReadProfileSection(const char* section, const char* file, const std::function<void(const ProfileSectionView&)>& read) {
  const std::string& path = ProfilePath(file);
  if (path.empty() || section == nullptr) {
    read(ProfileSectionView(nullptr, nullptr));
    return;
  }
  const IniDocument& doc = CurrentDocument(path);
  read(ProfileSectionView(&doc, FindIniSection(doc, TrimIniText(section))));
}

int ProfileInteger(std::string_view value, int defaultValue) {
  return value.empty() ? defaultValue : ParseIniInteger(value);
}

namespace {

constexpr long long kStretchTurnNs = 20'000'000;
// Long enough for a run woken by the let-go to take the lock first.
constexpr long kStretchPauseNs = 200'000;

long long MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Opens the lock file for path, kept open between holds: a drop run takes the lock once per file.
bool OpenHeldLockFile(const std::string& path, const char* file) {
  if (held.fd >= 0 && held.path != path) {
    ::close(held.fd);
    held.fd = -1;
  }
  if (held.fd < 0) {
    held.fd = OpenLock(path);
    // Only a first run finds no directory to make it in.
    if (held.fd < 0 && errno == ENOENT && MakePrivateDirectories(DirectoryOf(path))) held.fd = OpenLock(path);
    held.path = path;
    held.file = file;
  }
  return held.fd >= 0;
}

// The lock taken afresh for holder: a new turn.
void LockFor(ProfileLock* holder) {
  WaitForProfileLock(held.fd, LOCK_EX, held.path);
  held.holder = holder;
  ++held.turns;
  held.changes = 0;
  held.viewChecked = false;
}

void Unlock() {
  LockQuietly(held.fd, LOCK_UN);
  held.holder = nullptr;
  held.viewChecked = false;
}

}  // namespace

ProfileLock::ProfileLock(const char* file) : file_(file) {
  // Once this process may hold the lock, a box that waits on the user lets go of it meanwhile.
  static const ReleaseWhileWaiting release{PauseForBox, ResumeAfterBox};
  SetReleaseWhileWaiting(&release);
}

ProfileLock::~ProfileLock() { LetGo(); }

bool ProfileLock::Take() {
  if (held_) return true;
  if (held.holder != nullptr || batch.open) return false;
  const std::string& path = ProfilePath(file_);
  if (path.empty() || !OpenHeldLockFile(path, file_)) return false;
  LockFor(this);
  held_ = true;
  paused_ = false;
  turn_ = held.turns;
  keptSinceNs_ = 0;
  return true;
}

void ProfileLock::LetGo() {
  paused_ = false;
  if (!held_) return;
  Unlock();
  held_ = false;
}

bool ProfileLock::Held() const { return held_; }

bool ProfileLock::Pause() {
  if (!held_) return false;
  BeforeLettingGoAWhile();
  Unlock();
  held_ = false;
  paused_ = true;
  return true;
}

void ProfileLock::Resume() {
  if (!paused_) return;
  paused_ = false;
  if (held.holder != nullptr || held.fd < 0) return;
  LockFor(this);
  held_ = true;
  turn_ = held.turns;
  keptSinceNs_ = 0;
}

// The boxes let go of whichever lock holds the file while they wait.
void* ProfileLock::PauseForBox() {
  ProfileLock* holder = held.holder;
  return holder != nullptr && holder->Pause() ? holder : nullptr;
}

void ProfileLock::ResumeAfterBox(void* paused) { static_cast<ProfileLock*>(paused)->Resume(); }

void ProfileLock::Keep() {
  const long long now = MonotonicNs();
  if (!held_) {
    if (Take()) keptSinceNs_ = now;
    return;
  }
  if (keptSinceNs_ == 0) keptSinceNs_ = now;
  if (now - keptSinceNs_ < kStretchTurnNs) return;
  // Let go whole, and this process steps aside for a moment, so that a run waiting for the
  // lock gets its turn.
  Pause();
  const timespec pause{0, kStretchPauseNs};
  ::nanosleep(&pause, nullptr);
  Resume();
  keptSinceNs_ = now;
}

ProfileLock::Moment ProfileLock::Now() const {
  if (!held_) return {};
  return {turn_, held.changes};
}

bool ProfileLock::HeldSince(const Moment& moment) const { return held_ && moment.turn != 0 && moment.turn == turn_; }

bool ProfileLock::UnchangedSince(const Moment& moment) const {
  return HeldSince(moment) && moment.changes == held.changes;
}

ProfileLock::Meanwhile::Meanwhile(ProfileLock* lock) : lock_(lock), letGo_(lock != nullptr && lock->Pause()) {}

ProfileLock::Meanwhile::~Meanwhile() {
  if (letGo_) lock_->Resume();
}
