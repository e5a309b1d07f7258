// SPDX-License-Identifier: GPL-3.0-or-later
// The environment a test hands a vok child: this process's, with no display, the C locale (VOK's
// own English, whatever language the desktop running the tests speaks), a private config home,
// runtime directory and HOME, then the test's own changes.
#pragma once

#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace test_files {

// changes: a value of "\x01" removes the variable, any other sets it.
inline std::vector<std::string> ChildEnvironment(const std::string& config, const std::string& runtime,
                                                 const std::string& home,
                                                 const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const char* gone : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"}) env.erase(gone);
  env["LC_ALL"] = "C";
  env["XDG_CONFIG_HOME"] = config;
  env["XDG_RUNTIME_DIR"] = runtime;
  env["HOME"] = home;
  for (const auto& [key, value] : changes) {
    if (value == "\x01") env.erase(key);
    else env[key] = value;
  }
  std::vector<std::string> text;
  for (const auto& [key, value] : env) text.push_back(key + "=" + value);
  return text;
}

}  // namespace test_files
