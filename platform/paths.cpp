// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as text, and the two places a path is made absolute against: the working directory
// and the home directory.
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

bool SameDirectory(const char* a, const char* b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The working directory as the shell spells it when $PWD still names it, else the kernel's.
std::string WorkingDirectory() {
  const char* pwd = std::getenv("PWD");
  if (pwd != nullptr && pwd[0] == '/' && !HasDotSegments(pwd) && SameDirectory(pwd, ".")) return pwd;
  std::vector<char> buffer(PATH_MAX);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return std::string();
  return buffer.data();
}

std::string Join(const std::vector<std::string>& segments, std::size_t from, std::string prefix) {
  for (std::size_t i = from; i < segments.size(); ++i) {
    if (segments[i] == ".") continue;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    prefix += segments[i];
  }
  return prefix.empty() ? "/" : prefix;
}

// An absolute name with no "." or ".." segment and no doubled "/" is already as it should be.
bool AlreadyTidy(const std::string& name) {
  return !name.empty() && name.front() == '/' && name.find("//") == std::string::npos && !HasDotSegments(name);
}

}  // namespace

PathParts SplitAtLastSlash(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string WithTrailingSlash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool HasDotSegments(const std::string& path) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view segment = std::string_view(path).substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string AbsoluteName(const std::string& name) {
  if (name.empty() || AlreadyTidy(name)) return name;
  std::string joined = name;
  if (name.front() != '/') {
    const std::string cwd = WorkingDirectory();
    if (cwd.empty()) return name;
    joined = cwd + "/" + name;
  }
  const bool trailingSlash = joined.back() == '/';
  const std::vector<std::string> segments = Segments(joined);
  std::size_t lastParent = segments.size();
  for (std::size_t i = segments.size(); i > 0; --i) {
    if (segments[i - 1] == "..") {
      lastParent = i - 1;
      break;
    }
  }
  std::string absolute;
  if (lastParent == segments.size()) {
    absolute = Join(segments, 0, std::string());
  } else {
    const std::string upToParent = Join(std::vector<std::string>(segments.begin(), segments.begin() + lastParent + 1), 0,
                                        std::string());
    char resolved[PATH_MAX];
    // A directory that is not there cannot hold the file either; the name is then only
    // tidied, and the drop that follows finds nothing at it.
    const std::string base = ::realpath(upToParent.c_str(), resolved) != nullptr ? std::string(resolved) : upToParent;
    absolute = Join(segments, lastParent + 1, base);
  }
  if (trailingSlash && absolute.back() != '/') absolute += '/';
  return absolute;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  std::string path;
  if (home != nullptr && home[0] == '/') {
    path = home;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    path = entry->pw_dir;
  } else {
    path = "/";
  }
  return WithoutTrailingSlashes(path);
}
