// SPDX-License-Identifier: GPL-3.0-or-later
// Directory browsing for the dialogs: DlgDirList fills a list with a directory's subdirectories
// and the "drives", DlgDirSelect reads the chosen entry back in its relative form.
#include <dirent.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/gui_internal.h"
#include "platform/paths.h"
#include "trash/trash_info.h"

namespace vokgui {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  return buffer.data();
}

std::string UserName() {
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name) return entry->pw_name;
  return {};
}

// "." and ".." taken away by the names, as the dialog shows the path: "/a/b/../c" is "/a/c".
std::string Normalise(const std::string& path) {
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal.empty() ? "/" : normal;
}

// The octal escapes (\040 for a blank) of /proc/self/mounts.
std::string UnescapeMountPath(const std::string& field) {
  std::string path;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      std::string digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        path.push_back(static_cast<char>(std::strtol(digits.c_str(), nullptr, 8)));
        i += 3;
        continue;
      }
    }
    path.push_back(field[i]);
  }
  return path;
}

// The "drives": the root, the home directory, the desktop's Trash (its files/ folder, made
// when it is first opened) and every volume mounted under /media, /mnt and /run/media/USER.
std::vector<ListEntry> Drives() {
  std::vector<ListEntry> drives = {{"[-/-]", "/"}};
  std::string home = HomeDirectory();
  if (!home.empty() && home != "/" && IsDirectory(home)) drives.push_back({"[-~-]", WithTrailingSlash(Normalise(home))});
  drives.push_back({"[-Trash-]", HomeTrashFiles()});
  std::vector<std::string> roots = {"/media/", "/mnt/"};
  if (std::string user = UserName(); !user.empty()) roots.push_back("/run/media/" + user + "/");
  std::vector<std::string> volumes;
  if (FILE* mounts = std::fopen("/proc/self/mounts", "r")) {
    char line[8192];
    while (std::fgets(line, sizeof line, mounts)) {
      char device[4096];
      char point[4096];
      if (std::sscanf(line, "%4095s %4095s", device, point) != 2) continue;
      std::string path = UnescapeMountPath(point);
      for (const std::string& root : roots) {
        if (path.size() > root.size() && path.compare(0, root.size(), root) == 0) volumes.push_back(path);
      }
    }
    std::fclose(mounts);
  }
  std::sort(volumes.begin(), volumes.end());
  volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
  for (const std::string& volume : volumes) {
    drives.push_back({"[-" + SplitAtLastSlash(volume).name + "-]", WithTrailingSlash(volume)});
  }
  return drives;
}

// "*.*" is the DOS way of saying every name.
bool MatchesPattern(const std::string& name, const std::string& pattern) {
  if (pattern.empty() || pattern == "*.*" || pattern == "*") return true;
  return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

bool HasWildcard(const std::string& part) { return part.find_first_of("*?") != std::string::npos; }

struct Listing {
  std::vector<std::string> directories;
  std::vector<std::string> files;
};

bool ReadDirectory(const std::string& directory, const std::string& pattern, unsigned fileType, Listing* listing) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  const bool hidden = (fileType & DDL_HIDDEN) != 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name[0] == '.' && !hidden) continue;
    std::string path = WithTrailingSlash(directory) + name;
    if (IsDirectory(path)) {
      listing->directories.push_back(name);
    } else if (MatchesPattern(name, pattern)) {
      listing->files.push_back(name);
    }
  }
  ::closedir(dir);
  std::sort(listing->directories.begin(), listing->directories.end());
  std::sort(listing->files.begin(), listing->files.end());
  return true;
}

}  // namespace

int DirList(HWND dialog, const std::string& pathSpec, int listId, int staticId, unsigned fileType) {
  if (!IsLive(dialog)) return 0;
  // The path given is a directory and a pattern; a last part without wildcards names a directory.
  std::string directory = pathSpec;
  std::string pattern = "*.*";
  PathParts parts = SplitAtLastSlash(pathSpec);
  if (HasWildcard(parts.name)) {
    pattern = parts.name;
    directory = parts.directory;
  }
  std::string base = dialog->directoryShown.empty() ? CurrentDirectory() : dialog->directoryShown;
  std::string full = directory.empty() ? base : directory[0] == '/' ? directory : WithTrailingSlash(base) + directory;
  full = Normalise(full);
  // The desktop's Trash is offered before it exists: opening it makes it, as the desktop's
  // own trash would be made (Trash/, files/ and info/, each private).
  if (WithTrailingSlash(full) == HomeTrashFiles() && !IsDirectory(full)) MakeHomeTrash();
  if (!IsDirectory(full)) return 0;

  HWND list = listId != 0 ? FindControl(dialog, listId) : nullptr;
  if (list) {
    Listing listing;
    if (!ReadDirectory(full, pattern, fileType, &listing)) return 0;
    std::vector<ListEntry> entries;
    const bool onlyListed = (fileType & DDL_EXCLUSIVE) != 0;
    if (fileType & DDL_DIRECTORY) {
      if (full != "/") entries.push_back({"[..]", "../"});
      for (const std::string& name : listing.directories) entries.push_back({"[" + name + "]", name + "/"});
    }
    if (!onlyListed) {
      for (const std::string& name : listing.files) entries.push_back({name, name});
    }
    if (fileType & DDL_DRIVES) {
      for (const ListEntry& drive : Drives()) entries.push_back(drive);
    }
    FillDirectoryList(list, entries);
  } else if (::access(full.c_str(), X_OK) != 0) {
    return 0;
  }
  dialog->directoryShown = full;
  if (staticId != 0) {
    if (HWND label = FindControl(dialog, staticId)) {
      label->text = full;
      if (label->behaviour) label->behaviour->TextChanged();
    }
  }
  return 1;
}

bool DirSelect(HWND dialog, std::string* selection, int listId) {
  if (!IsLive(dialog) || selection == nullptr) return false;
  HWND list = FindControl(dialog, listId);
  if (list == nullptr) return false;
  return SelectedDirectoryEntry(list, selection);
}

}  // namespace vokgui
