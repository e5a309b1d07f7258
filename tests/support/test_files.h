// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and writes, an existence test, private folders made and removed again, and
// local time as a file's stamp, for every test program.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_files {

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// True for anything at path, a dangling link included.
inline bool PathExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A fresh directory under base; empty when base cannot take one.
inline std::string MakeTempDirectory(const std::string& base) {
  std::string pattern = base + "/vok-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return std::string();
  return buffer.data();
}

// Everything under root, made writable first so read-only leftovers go too.
inline void RemoveTree(const std::string& root) {
  if (root.empty()) return;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_symlink()) chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(root, error);
}

// The seconds since the epoch of a moment of local time, as a file's stamp.
inline std::int64_t LocalStamp(int day, int month, int year, int hour, int minute, int second) {
  std::tm at = {};
  at.tm_mday = day;
  at.tm_mon = month - 1;
  at.tm_year = year - 1900;
  at.tm_hour = hour;
  at.tm_min = minute;
  at.tm_sec = second;
  at.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&at));
}

}  // namespace test_files
