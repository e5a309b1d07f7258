// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and opening the user's trash directories: the checks each step gets, the mounts read
// from /proc/self/mountinfo, and the trash a dropped file goes into.
#include "trash/trash_directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/paths.h"
#include "platform/posix_io.h"
#include "trash/trash_info.h"

namespace {

// Opens the user's trash directories through handles and picks the one that a given directory's
// items go to. Below an opened top directory, steps open one name at a time inside their parent
// and pass on a handle, its facts and a verdict; a finishing step joins three such handles into a
// TrashDirectory, which closes them. UserTrashes::Open adds the home trash first, then those on
// the kernel's list of mounts, keeping a trash met twice once. TargetFor searches what Open
// collected, so Open has to run before it. Volume trashes are named by the effective user id.
std::string UserId() { return std::to_string(::geteuid()); }

// Where the checks of one step ended: the handle (or kNoDirectory) and why.
struct Step {
  // A plain number that nothing closes by itself: whoever holds the Step closes it or passes it to
  // Finish, which takes it over.
  DirHandle handle = kNoDirectory;
  // Read from the open handle, not from the name, so they describe the very directory that later
  // steps work in.
  EntryFacts facts;
  TrashCheck check = TrashCheck::Missing;
};

// Missing is kept apart from the other answers because callers stay quiet about it, while the rest
// are reported as refusals.
TrashCheck WhyNotOpened(int error) {
  if (error == ENOENT) return TrashCheck::Missing;
  if (error == ELOOP) return TrashCheck::Link;
  if (error == ENOTDIR) return TrashCheck::NotDirectory;
  return TrashCheck::CannotOpen;
}

// The directory name in parent, never through a link: made 0700 first when missing and asked.
Step OpenStep(DirHandle parent, const char* name, MakeMissing make) {
  Step step;
  if (parent == kNoDirectory) return step;
  // EEXIST counts as success here: whatever already has the name is judged by the open below,
  // which takes nothing but a real directory.
  if (make == MakeMissing::Yes && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
    step.check = WhyNotOpened(errno);
    return step;
  }
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // O_NOFOLLOW with O_DIRECTORY says ENOTDIR for a link on some kernels: look again.
    const int error = errno;
    // The error was saved first because this second look may change errno. The look decides
    // between Link and the saved reason.
    step.check = EntryFactsAt(parent, name).kind == EntryKind::Link ? TrashCheck::Link : WhyNotOpened(error);
    return step;
  }
  step.handle = fd;
  step.facts = OpenFileFacts(fd);
  step.check = TrashCheck::Usable;
  return step;
}

// A folder of the user's trash: the user's and closed to everyone else. One that others may
// only read and search (trash-put makes the home trash's own directory 0755) is closed on the
// spot, through its handle; one that others may write to is refused, since they may have
// put anything there.
Step OpenPrivateStep(DirHandle parent, const char* name, MakeMissing make) {
  // On return either the check is Usable and the handle open, or the handle is kNoDirectory, so
  // callers have nothing to close after a refusal.
  Step step = OpenStep(parent, name, make);
  if (step.check != TrashCheck::Usable) return step;
  // Mode 0755 has 055 under the mask 077 and 0 under 022, so it is narrowed to 0700. Mode 0775 has
  // 020 under 022, so it is left alone and refused below. Another user's directory is not touched.
  if (step.facts.ownedByUser && (step.facts.mode & 077) != 0 && (step.facts.mode & 022) == 0 &&
      ::fchmod(step.handle, 0700) == 0) {
    // The checks below go by these facts, so they are read again after the change; when fchmod
    // fails, the old mode stands and gives OpenToOthers.
    step.facts = OpenFileFacts(step.handle);
  }
  if (!step.facts.ownedByUser) step.check = TrashCheck::NotUsers;
  else if ((step.facts.mode & 077) != 0) step.check = TrashCheck::OpenToOthers;
  if (step.check != TrashCheck::Usable) {
    ::close(step.handle);
    step.handle = kNoDirectory;
  }
  return step;
}

std::string Joined(const std::string& directory, const std::string& name) {
  return WithTrailingSlash(directory) + name;
}

// The kernel's own file systems hold no trash (and a look at autofs would mount it); nor do
// shares without the user's numeric id (CIFS), whose files
// the freedesktop.org Trash specification sends to the home trash only.
bool HoldsNoTrash(const std::string& type) {
  // Types are compared whole, so a name such as "fuse.sshfs" is not in the set and its mount stays
  // a candidate.
  static const std::set<std::string> kNone = {
      "autofs",  "binfmt_misc", "bpf",     "cgroup",     "cgroup2",   "configfs", "debugfs", "devpts",
      "devtmpfs", "efivarfs",   "fusectl", "hugetlbfs",  "mqueue",    "nsfs",     "proc",    "pstore",
      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs", "tracefs",   "cifs",     "smb3",    "smbfs"};
  return kNone.count(type) != 0;
}

// A mountinfo field with its octal escapes (\040 for a blank, \011, \012, \134) undone.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A first digit of at most 3 keeps the value within one byte (\377 is 255). A backslash
    // without three such digits after it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank; for \134 it is 64 + 24 + 4 = 92, the
      // backslash itself.
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// Splits before any unescaping, so a mount point with a blank in it, still written \040, stays one
// field. Runs of blanks give no empty fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    // find gives npos when no blank is left; min turns that into the line's end, so the last field
    // is taken and the loop stops.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

// Reads until the end instead of asking for a size, since files in /proc commonly report a size of
// 0. A file that cannot be opened gives "", and a read error ends the text where it got to.
std::string ReadSmallFile(const char* path) {
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[16384];
  for (;;) {
    const ssize_t got = RetryOnInterrupt([&] { return ::read(fd, chunk, sizeof chunk); });
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The directory open at fd as the kernel names it; "" when it cannot say.
std::string KernelPathOf(DirHandle fd) {
  char buffer[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
  // readlink adds no end mark and cuts a long path without saying so, so a completely filled
  // buffer is treated as unknown. A result without a leading "/" is no path to compare with mount
  // points.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer || buffer[0] != '/') return std::string();
  return std::string(buffer, static_cast<std::size_t>(length));
}

// The slash at the end of top keeps neighbours apart: for "/mnt/usb/", the path "/mnt/usb/a" and
// "/mnt/usb" itself match, while "/mnt/usb2" does not.
bool IsBelow(const std::string& path, const std::string& top) {
  // top has its "/"; the top directory itself counts as below it.
  return path.compare(0, top.size(), top) == 0 || path + "/" == top;
}

}  // namespace

// The steps of opening one trash directory, shared by the home trash and the volumes'.
struct TrashOpener {
  // The trash directory step gave, with its files/ and info/ checked (made where asked).
  static TrashDirectory Finish(Step trash, const std::string& path, const std::string& top, bool home,
                               MakeMissing make, TrashCheck* check, std::string* where) {
    // Starts closed and is returned like that on failure, so callers can go by IsOpen(). The trash
    // handle given in belongs to this function from here on.
    TrashDirectory result;
    *check = trash.check;
    if (where != nullptr) *where = path;
    if (trash.check != TrashCheck::Usable) return result;
    // Both folders are tried even when files/ fails; with two failures, files/ is the one
    // reported.
    Step files = OpenPrivateStep(trash.handle, "files", make);
    Step info = OpenPrivateStep(trash.handle, "info", make);
    const TrashCheck failed = files.check != TrashCheck::Usable ? files.check : info.check;
    if (failed != TrashCheck::Usable) {
      *check = failed;
      // Names the folder that failed instead of the trash directory, so that a report points to
      // the place in question.
      if (where != nullptr) *where = Joined(path, files.check != TrashCheck::Usable ? "files" : "info");
      for (DirHandle fd : {trash.handle, files.handle, info.handle}) CloseDirectory(fd);
      return result;
    }
    // From here the result owns the three handles, and its destructor closes them.
    result.trash_ = trash.handle;
    result.files_ = files.handle;
    result.info_ = info.handle;
    result.trashFacts_ = trash.facts;
    result.filesFacts_ = files.facts;
    result.infoFacts_ = info.facts;
    result.path_ = WithTrailingSlash(path);
    // Path and top both get their closing slash here, which lets PathForInfo cut the top off an
    // original path and leave a relative one.
    result.top_ = WithTrailingSlash(top);
    result.home_ = home;
    return result;
  }
};

// The assignment closes this object's handles before taking the other's, so they have to hold
// kNoDirectory before it runs.
TrashDirectory::TrashDirectory(TrashDirectory&& other) noexcept { *this = std::move(other); }

TrashDirectory& TrashDirectory::operator=(TrashDirectory&& other) noexcept {
  if (this == &other) return *this;
  // The handles held so far are closed first; overwriting them would leave them open with no
  // owner.
  Close();
  // The exchange leaves kNoDirectory in other, so its destructor does not close handles that now
  // belong here.
  trash_ = std::exchange(other.trash_, kNoDirectory);
  files_ = std::exchange(other.files_, kNoDirectory);
  info_ = std::exchange(other.info_, kNoDirectory);
  trashFacts_ = other.trashFacts_;
  filesFacts_ = other.filesFacts_;
  infoFacts_ = other.infoFacts_;
  path_ = std::move(other.path_);
  top_ = std::move(other.top_);
  home_ = other.home_;
  return *this;
}

TrashDirectory::~TrashDirectory() { Close(); }

// Resets the handles after closing, so a second call, such as the destructor's after a move, does
// not close a number that has since been given to another file.
void TrashDirectory::Close() {
  for (DirHandle* fd : {&trash_, &files_, &info_}) {
    CloseDirectory(*fd);
    *fd = kNoDirectory;
  }
}

// True for the trash directory, files/ and info/ themselves and for direct children of the trash
// directory and of info/. A child of files/, a trashed item, does not count.
bool TrashDirectory::OwnsEntry(const EntryFacts& entry, const EntryFacts& parent) const {
  if (!IsOpen()) return false;
  for (const EntryFacts* own : {&trashFacts_, &filesFacts_, &infoFacts_}) {
    if (SameInode(entry, *own)) return true;
  }
  return SameInode(parent, trashFacts_) || SameInode(parent, infoFacts_);
}

TrashDirectory OpenHomeTrash(MakeMissing make, TrashCheck* check, std::string* where) {
  const std::string data = DataHome();
  // The data directory has to exist before it can be opened below; without the request to make it,
  // its absence ends as Missing.
  if (make == MakeMissing::Yes) MakePrivateDirectories(data);
  const DirHandle dataHandle = OpenDirectory(data);
  if (dataHandle == kNoDirectory) {
    *check = WhyNotOpened(errno);
    if (where != nullptr) *where = data;
    return TrashDirectory();
  }
  Step trash = OpenPrivateStep(dataHandle, "Trash", make);
  // The trash's handle stands on its own, so the parent's can go before the result is looked at.
  CloseDirectory(dataHandle);
  // The data directory serves as the top here, but PathForInfo writes full paths for the home
  // trash and does not use it.
  return TrashOpener::Finish(trash, Joined(data, "Trash"), data, true, make, check, where);
}

namespace {

// $top/.Trash, when it may hold the user's trash: a directory, no link, with the sticky bit.
Step OpenSharedTrash(DirHandle top) {
  // The shared directory is not made here, whatever the caller asked for the user's own folder
  // inside it.
  Step shared = OpenStep(top, ".Trash", MakeMissing::No);
  // Many users may write here, and the sticky bit is what stops them from renaming or removing one
  // another's folders.
  if (shared.check == TrashCheck::Usable && (shared.facts.mode & S_ISVTX) == 0) {
    shared.check = TrashCheck::NotSticky;
    ::close(shared.handle);
    shared.handle = kNoDirectory;
  }
  return shared;
}

}  // namespace

TrashDirectory OpenVolumeTrash(const std::string& top, MakeMissing make, TrashCheck* check, std::string* where) {
  const DirHandle topHandle = OpenDirectory(top);
  if (topHandle == kNoDirectory) {
    *check = WhyNotOpened(errno);
    if (where != nullptr) *where = top;
    return TrashDirectory();
  }
  const std::string uid = UserId();
  Step shared = OpenSharedTrash(topHandle);
  TrashDirectory trash;
  if (shared.check == TrashCheck::Usable) {
    // The caller's wish to make things applies inside the shared directory, so the user's folder
    // there is made before .Trash-UID is considered.
    Step own = OpenPrivateStep(shared.handle, uid.c_str(), make);
    trash = TrashOpener::Finish(own, Joined(top, ".Trash/" + uid), top, false, make, check, where);
    CloseDirectory(shared.handle);
  }
  // Reached both when .Trash is unfit and when the user's folder in it failed. The second attempt
  // overwrites check and where, so the caller learns the outcome of the last one.
  if (!trash.IsOpen()) {
    Step own = OpenPrivateStep(topHandle, (".Trash-" + uid).c_str(), make);
    trash = TrashOpener::Finish(own, Joined(top, ".Trash-" + uid), top, false, make, check, where);
  }
  CloseDirectory(topHandle);
  return trash;
}

std::vector<TrashDirectory> OpenVolumeTrashes(const std::string& top, std::vector<RefusedTrash>* refused) {
  std::vector<TrashDirectory> found;
  const DirHandle topHandle = OpenDirectory(top);
  if (topHandle == kNoDirectory) return found;
  const std::string uid = UserId();
  // Takes over the step's handle through Finish, then either stores the trash or notes the
  // refusal. A missing one is dropped quietly, since a volume need not have a trash.
  auto keep = [&](Step step, const std::string& path) {
    TrashCheck check;
    std::string where;
    TrashDirectory trash = TrashOpener::Finish(step, path, top, false, MakeMissing::No, &check, &where);
    if (trash.IsOpen()) found.push_back(std::move(trash));
    else if (check != TrashCheck::Missing) refused->push_back({where, check});
  };
  // Unlike OpenVolumeTrash, this does not stop at the first find: a volume may hold items in both
  // places, and both are listed.
  Step shared = OpenSharedTrash(topHandle);
  if (shared.check == TrashCheck::Usable) {
    keep(OpenPrivateStep(shared.handle, uid.c_str(), MakeMissing::No), Joined(top, ".Trash/" + uid));
    CloseDirectory(shared.handle);
  } else if (shared.check != TrashCheck::Missing) {
    refused->push_back({Joined(top, ".Trash"), shared.check});
  }
  keep(OpenPrivateStep(topHandle, (".Trash-" + uid).c_str(), MakeMissing::No), Joined(top, ".Trash-" + uid));
  CloseDirectory(topHandle);
  return found;
}

TrashDirectory OpenTrashDirectoryAt(const std::string& trashDirectory, const std::string& top, bool home,
                                    MakeMissing make, TrashCheck* check, std::string* where) {
  // For the home trash the two paths given are not used; its place is worked out afresh from the
  // data directory.
  if (home) return OpenHomeTrash(make, check, where);
  const std::string path = WithoutTrailingSlashes(trashDirectory);
  const DirHandle topHandle = OpenDirectory(top);
  if (topHandle == kNoDirectory) {
    *check = WhyNotOpened(errno);
    if (where != nullptr) *where = top;
    return TrashDirectory();
  }
  const std::string uid = UserId();
  TrashDirectory trash;
  // The path chooses between the two places. With top "/mnt/usb/" and user 1000,
  // "/mnt/usb/.Trash-1000" is opened straight from the top, and another path goes through .Trash
  // and its sticky check.
  if (path == Joined(top, ".Trash-" + uid)) {
    // The trash directory itself has to be there already; make reaches no further than files/ and
    // info/ in Finish.
    Step own = OpenPrivateStep(topHandle, (".Trash-" + uid).c_str(), MakeMissing::No);
    trash = TrashOpener::Finish(own, path, top, false, make, check, where);
  } else {
    Step shared = OpenSharedTrash(topHandle);
    if (shared.check == TrashCheck::Usable) {
      Step own = OpenPrivateStep(shared.handle, uid.c_str(), MakeMissing::No);
      trash = TrashOpener::Finish(own, path, top, false, make, check, where);
      CloseDirectory(shared.handle);
    } else {
      *check = shared.check;
      if (where != nullptr) *where = Joined(top, ".Trash");
    }
  }
  CloseDirectory(topHandle);
  return trash;
}

std::vector<MountedVolume> ParseMountInfo(const std::string& text) {
  std::vector<MountedVolume> volumes;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::vector<std::string> fields = Fields(text.substr(at, end - at));
    at = end + 1;
    // id parent major:minor root mountpoint options [optional...] - type source superoptions
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    // A line too short to have a mount point, or with nothing after the dash, is skipped and the
    // others still count.
    if (fields.size() < 5 || dash == fields.end() || dash + 1 == fields.end()) continue;
    unsigned major = 0, minor = 0;
    if (std::sscanf(fields[2].c_str(), "%u:%u", &major, &minor) != 2) continue;
    MountedVolume volume;
    // In "36 35 98:0 / /mnt/usb rw - ext4 /dev/sdb1 rw", field 4 gives the top "/mnt/usb/", field
    // 2 the device 98:0 and the field after the dash the type ext4.
    volume.top = WithTrailingSlash(Unescaped(fields[4]));
    volume.device = makedev(major, minor);
    volume.type = *(dash + 1);
    if (volume.top.front() != '/' || HoldsNoTrash(volume.type)) continue;
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

// When the list cannot be read the text is empty and so is the result, which leaves the home trash
// as the one place to look.
std::vector<MountedVolume> MountedVolumes() { return ParseMountInfo(ReadSmallFile("/proc/self/mountinfo")); }

UserTrashes UserTrashes::Open(MakeMissing makeHome) {
  UserTrashes trashes;
  TrashCheck check;
  std::string where;
  TrashDirectory home = OpenHomeTrash(makeHome, &check, &where);
  if (home.IsOpen()) {
    // Added before any volume's trash, because Home() returns the front of the list.
    trashes.Add(std::move(home));
    trashes.haveHome_ = true;
  } else if (check != TrashCheck::Missing) {
    trashes.refused_.push_back({where, check});
  }
  trashes.volumes_ = MountedVolumes();
  for (const MountedVolume& volume : trashes.volumes_) {
    // The volumes' trashes are looked for but not made at this point; TargetFor makes one when
    // something is to go into it.
    for (TrashDirectory& trash : OpenVolumeTrashes(volume.top, &trashes.refused_)) trashes.Add(std::move(trash));
  }
  return trashes;
}

TrashDirectory* UserTrashes::Home() { return haveHome_ ? &trashes_.front() : nullptr; }

// Compares inodes, not paths, so files/ is recognised however it was reached; null when it belongs
// to none of the known trashes.
TrashDirectory* UserTrashes::WithFiles(const EntryFacts& files) {
  for (TrashDirectory& trash : trashes_) {
    if (SameInode(DirectoryFacts(trash.Files()), files)) return &trash;
  }
  return nullptr;
}

TrashDirectory* UserTrashes::Add(TrashDirectory trash) {
  // The same trash seen through a second mount (a bind mount) is the first one.
  const EntryFacts facts = DirectoryFacts(trash.Handle());
  for (TrashDirectory& known : trashes_) {
    // The newcomer is dropped and its handles close with it; the caller gets the trash already
    // known, whose path and top stay those of the first mount.
    if (SameInode(DirectoryFacts(known.Handle()), facts)) return &known;
  }
  trashes_.push_back(std::move(trash));
  return &trashes_.back();
}

// Prefers a trash on the directory's own file system and falls back to the home trash. The second
// value returned tells whether trash and directory share a device; the trash is null when there is
// none to offer.
TrashTarget UserTrashes::TargetFor(DirHandle from) {
  const EntryFacts where = DirectoryFacts(from);
  TrashDirectory* home = Home();
  if (where.kind == EntryKind::None) return {home, false};
  if (home != nullptr && home->Device() == where.device) return {home, true};
  // The volume: the deepest mount of that file system above the directory.
  const std::string path = KernelPathOf(from);
  const MountedVolume* volume = nullptr;
  for (const MountedVolume& candidate : volumes_) {
    if (candidate.device != where.device || !IsBelow(path, candidate.top)) continue;
    // Every candidate here is a prefix of the path, so the longest is the deepest: "/mnt/usb/"
    // beats "/mnt/". On equal length the later line wins, as a later mount covers an earlier one
    // at the same place.
    if (volume == nullptr || candidate.top.size() >= volume->top.size()) volume = &candidate;
  }
  // The path has to be tested as well: an empty one would pass IsBelow for the top "/", since ""
  // with a slash added equals it.
  if (!path.empty() && volume != nullptr) {
    for (TrashDirectory& known : trashes_) {
      if (!known.IsHome() && known.Top() == volume->top && known.Device() == where.device) return {&known, true};
    }
    TrashCheck check;
    std::string failed;
    // No known trash has this top, so one is opened or made now. If it turns out to be a known one
    // under another mount, Add returns that.
    TrashDirectory made = OpenVolumeTrash(volume->top, MakeMissing::Yes, &check, &failed);
    // The device is compared again because another file system may have been mounted at the top
    // since the list was read; such a trash is let go and the home trash serves instead.
    if (made.IsOpen() && made.Device() == where.device) return {Add(std::move(made)), true};
    if (!made.IsOpen() && check != TrashCheck::Missing) refused_.push_back({failed, check});
  }
  if (home == nullptr) return {};
  return {home, home->Device() == where.device};
}

// Asks all the trashes, since an entry reached from anywhere may belong to a trash on another
// volume; false when there are none.
bool UserTrashes::OwnsEntry(const EntryFacts& entry, const EntryFacts& parent) const {
  return std::any_of(trashes_.begin(), trashes_.end(),
                     [&](const TrashDirectory& trash) { return trash.OwnsEntry(entry, parent); });
}
