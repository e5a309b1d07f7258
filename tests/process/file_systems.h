// SPDX-License-Identifier: GPL-3.0-or-later
// File systems made for one test inside the test's own mounts: ext4 on a loop image, tmpfs,
// ramfs (no extended attributes), FAT (the kernel's, else through FUSE), and ext4 with unnamed
// files refused; what each keeps, found by trying; and a tree's description as getfacl,
// getfattr and stat give it, to compare with what `cp -a` makes.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "rel_support.h"

namespace rel {

enum class FileSystemKind { Ext4, Tmpfs, Ramfs, Fat, NoTmpfile };

inline const char* NameOf(FileSystemKind kind) {
  switch (kind) {
    case FileSystemKind::Ext4: return "ext4";
    case FileSystemKind::Tmpfs: return "tmpfs";
    case FileSystemKind::Ramfs: return "ramfs";
    case FileSystemKind::Fat: return "FAT";
    case FileSystemKind::NoTmpfile: return "ext4 without O_TMPFILE";
  }
  return "?";
}

inline constexpr FileSystemKind kAllFileSystems[] = {FileSystemKind::Ext4, FileSystemKind::Tmpfs, FileSystemKind::Ramfs,
                                                     FileSystemKind::Fat, FileSystemKind::NoTmpfile};

// A shell command's exit status, its output thrown away (or kept in *output).
inline int Shell(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + (output != nullptr ? " 2>/dev/null" : " >/dev/null 2>&1")).c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    if (output != nullptr) output->append(buffer, n);
  }
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quoted(const std::string& path) {
  std::string text = "'";
  for (char c : path) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

inline bool HaveProgram(const char* name) { return Shell(std::string("command -v ") + name) == 0; }

inline bool KernelHas(const std::string& type) {
  std::ifstream known("/proc/filesystems");
  for (std::string line; std::getline(known, line);) {
    if (line.size() > type.size() && line.compare(line.size() - type.size(), type.size(), type) == 0 &&
        (line[line.size() - type.size() - 1] == '\t' || line[line.size() - type.size() - 1] == ' ')) {
      return true;
    }
  }
  return false;
}

// What a mounted file system turned out to keep.
struct Keeps {
  bool xattrs = false, acls = false, modes = false, links = false, fifos = false, holes = false;
};

class MountedFileSystem {
 public:
  // nullptr, with the reason in *whyNot, where the kernel or the machine cannot make it here.
  static std::unique_ptr<MountedFileSystem> Make(FileSystemKind kind, std::string* whyNot) {
    if (!PrivateMounts || geteuid() != 0) {
      *whyNot = "file systems are mounted in the tests' own mounts, which needs root";
      return nullptr;
    }
    auto made = std::unique_ptr<MountedFileSystem>(new MountedFileSystem(kind));
    *whyNot = made->Mount();
    if (!whyNot->empty()) return nullptr;
    made->Probe();
    return made;
  }
  ~MountedFileSystem() {
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
    if (!loopDevice_.empty()) Shell("losetup -d " + Quoted(loopDevice_));
  }
  MountedFileSystem(const MountedFileSystem&) = delete;
  MountedFileSystem& operator=(const MountedFileSystem&) = delete;

  FileSystemKind kind() const { return kind_; }
  const char* name() const { return NameOf(kind_); }
  const std::string& root() const { return root_; }  // ends in "/"
  const Keeps& keeps() const { return keeps_; }
  // What a vok run that touches this file system gets in its environment.
  void AddTo(Launch* launch) const {
    if (kind_ == FileSystemKind::NoTmpfile) launch->env["LD_PRELOAD"] = VOK_NO_TMPFILE;
  }

 private:
  explicit MountedFileSystem(FileSystemKind kind) : kind_(kind) {}

  std::string MountImage(const char* make, const char* program, std::size_t megabytes) {
    const std::string image = place_.path + "image";
    std::string why;
    if (!HaveProgram(program)) return std::string(program) + " is not installed (scripts/deps test)";
    if (truncate((image).c_str(), 0) != 0) {
      std::ofstream{image};
    }
    if (truncate(image.c_str(), static_cast<off_t>(megabytes) << 20) != 0) return "cannot make an image file";
    if (Shell(std::string(make) + " " + Quoted(image)) != 0) return std::string(make) + " failed";
    return MountCommand(image);
  }

  // FAT through the kernel where it has vfat; else exFAT (FAT's successor on USB sticks: no
  // owners, modes, links or attributes, times to the second) through FUSE on a loop device.
  // fusefat is no stand-in: a folder renamed on it loses what it holds.
  std::string MountCommand(const std::string& image) {
    if (kind_ == FileSystemKind::Fat && !KernelHas("vfat")) {
      if (!HaveProgram("mount.exfat-fuse")) return "the kernel has no vfat, and exfat-fuse is not installed";
      if (access("/dev/fuse", R_OK | W_OK) != 0) return "the kernel has no vfat, and /dev/fuse cannot be opened";
      std::string device;
      if (Shell("losetup -f --show " + Quoted(image), &device) != 0 || device.empty()) return "no loop device here";
      loopDevice_ = device.substr(0, device.find('\n'));
      // Private to its owner, as a desktop mounts a stick for its user.
      if (Shell("mount.exfat-fuse -o umask=0077 " + Quoted(loopDevice_) + " " + Quoted(mountPoint_)) != 0) {
        return "exfat-fuse refused";
      }
      return std::string();
    }
    const std::string type = kind_ == FileSystemKind::Fat ? "vfat" : "ext4";
    if (Shell("mount -t " + type + " -o loop " + Quoted(image) + " " + Quoted(mountPoint_)) != 0) {
      return "no loop device, or the kernel refused to mount " + type + " here";
    }
    return std::string();
  }

  std::string Mount() {
    mountPoint_ = place_.path + "mnt";
    fs::create_directories(mountPoint_);
    std::string why;
    switch (kind_) {
      case FileSystemKind::Ext4:
      case FileSystemKind::NoTmpfile:
        why = MountImage("mkfs.ext4 -q -F -E nodiscard", "mkfs.ext4", 128);
        break;
      case FileSystemKind::Fat:
        why = KernelHas("vfat") ? MountImage("mkfs.vfat", "mkfs.vfat", 128) : MountImage("mkfs.exfat", "mkfs.exfat", 128);
        break;
      case FileSystemKind::Tmpfs:
        if (mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=256m") != 0) why = "tmpfs cannot be mounted here";
        break;
      case FileSystemKind::Ramfs:
        if (mount("ramfs", mountPoint_.c_str(), "ramfs", 0, nullptr) != 0) why = "ramfs cannot be mounted here";
        break;
    }
    if (!why.empty()) return why;
    mounted_ = true;
    root_ = mountPoint_ + "/";
    return std::string();
  }

  // Tried on a file and a folder of its own.
  void Probe() {
    const std::string file = root_ + "probe", hole = root_ + "probe-hole";
    WriteFile(file, "x");
    keeps_.xattrs = setxattr(file.c_str(), "user.probe", "1", 1, 0) == 0;
    keeps_.acls = Shell("setfacl -m u:65534:r " + Quoted(file)) == 0;
    struct stat info {};
    keeps_.modes = chmod(file.c_str(), 0604) == 0 && stat(file.c_str(), &info) == 0 && (info.st_mode & 0777) == 0604;
    keeps_.links = symlink("probe", (root_ + "probe-link").c_str()) == 0;
    keeps_.fifos = mkfifo((root_ + "probe-fifo").c_str(), 0600) == 0 &&
                   lstat((root_ + "probe-fifo").c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    {
      std::ofstream out(hole);
    }
    if (truncate(hole.c_str(), 8 << 20) == 0) {
      std::fstream out(hole, std::ios::in | std::ios::out | std::ios::binary);
      out.seekp(4 << 20);
      out << std::string(4096, 'h');
    }
    keeps_.holes = stat(hole.c_str(), &info) == 0 && info.st_blocks * 512 < (1 << 20);
    for (const char* name : {"probe", "probe-hole", "probe-link", "probe-fifo"}) unlink((root_ + name).c_str());
  }

  FileSystemKind kind_;
  TempDir place_{VOK_BUILD_DIR};
  std::string mountPoint_, root_, loopDevice_;
  bool mounted_ = false;
  Keeps keeps_;
};

// ---- what a tree holds, as the tools show it ---------------------------------------------------

// One line per entry below root (root itself as "."): kind, mode, owner, group, modification
// time, and for a file its length, content and the names it shares its inode with; a link's
// target; the ACLs as getfacl prints them and the user attributes as getfattr prints them; for
// names holding "sparse", the blocks on disk.
inline void Describe(const std::string& root, const std::string& relative, bool blocks,
                     std::map<std::string, std::string>* lines, std::map<std::uint64_t, std::set<std::string>>* inodes) {
  const std::string path = relative.empty() ? root : root + "/" + relative;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return;
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  std::string line = std::string(S_ISDIR(info.st_mode) ? "dir" : S_ISREG(info.st_mode) ? "file"
                                 : S_ISLNK(info.st_mode) ? "link" : S_ISFIFO(info.st_mode) ? "fifo" : "other") +
                     " mode " + mode + " owner " + std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) +
                     " time " + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  if (S_ISREG(info.st_mode)) {
    line += " size " + std::to_string(info.st_size) + " content " + std::to_string(std::hash<std::string>{}(ReadFile(path)));
    if (blocks && relative.find("sparse") != std::string::npos) line += " blocks " + std::to_string(info.st_blocks);
    if (info.st_nlink > 1) (*inodes)[info.st_ino].insert(relative);
  }
  if (S_ISLNK(info.st_mode)) line += " -> " + fs::read_symlink(path).string();
  if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode)) {
    std::string acl, attributes;
    Shell("getfacl -c -n -P -- " + Quoted(path), &acl);
    Shell("getfattr -h -d -m '^user\\.' --absolute-names -- " + Quoted(path) + " | grep -v '^# file'", &attributes);
    line += "\n  acl " + acl + "  attributes " + attributes;
  }
  (*lines)[relative.empty() ? "." : relative] = line;
  if (!S_ISDIR(info.st_mode)) return;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path, ec)) {
    const std::string name = entry.path().filename().string();
    Describe(root, relative.empty() ? name : relative + "/" + name, blocks, lines, inodes);
  }
}

// On the file system the tree lies on: the blocks of a sparse file count only where reading it
// leaves them as they were (ramfs fills a hole that is read).
inline std::map<std::string, std::string> Describe(const std::string& root, const MountedFileSystem& system) {
  std::map<std::string, std::string> lines;
  std::map<std::uint64_t, std::set<std::string>> inodes;
  Describe(root, "", system.keeps().holes && system.kind() != FileSystemKind::Ramfs, &lines, &inodes);
  for (const auto& [inode, names] : inodes) {
    std::string shared;
    for (const std::string& name : names) shared += " " + name;
    lines["one inode:" + shared] = "";
  }
  return lines;
}

inline std::string Differences(const std::map<std::string, std::string>& expected,
                               const std::map<std::string, std::string>& got) {
  std::string text;
  for (const auto& [name, line] : expected) {
    const auto found = got.find(name);
    if (found == got.end()) text += "missing: " + name + "\n";
    else if (found->second != line) text += name + ":\n  cp -a: " + line + "\n  vok:   " + found->second + "\n";
  }
  for (const auto& [name, line] : got) {
    if (expected.count(name) == 0) text += "more: " + name + " " + line + "\n";
  }
  return text;
}

}  // namespace rel
