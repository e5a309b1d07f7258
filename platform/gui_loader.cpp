// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the Qt module on first need, from the path tests gave, beside the executable, or in the
// install's library directory.
#include "platform/gui_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui_api.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"

#ifndef VOK_MODULE_RELATIVE_DIR
// Joined to the executable's directory, so a vok in /opt/bin looks for
// /opt/bin/../lib/vok/vok-gui.so, which is /opt/lib/vok/vok-gui.so.
#define VOK_MODULE_RELATIVE_DIR "../lib/vok"
#endif

namespace {

constexpr const char* kModuleFile = "vok-gui.so";

struct LoaderState {
  std::string chosenPath;  // from SetGuiModulePath
  // Set by the first attempt whether it succeeds or not, so a failed load is neither repeated nor
  // reported again.
  bool tried = false;
  const GuiApi* api = nullptr;
};

LoaderState& Loader() {
  static LoaderState state;
  return state;
}

// In order of preference. A chosen path stands alone, with no fallback to the usual places; the
// list is empty when the executable's directory is unknown.
std::vector<std::string> Candidates() {
  if (!Loader().chosenPath.empty()) return {Loader().chosenPath};
  std::string dir = ExecutableDirectory();
  if (dir.empty()) return {};
  return {dir + "/" + kModuleFile, dir + "/" + VOK_MODULE_RELATIVE_DIR + "/" + kModuleFile};
}

void Say(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

bool IsReadableFile(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// A table of at least the version asked for, and at least as long as this vok knows it.
bool Fits(const GuiApi* api) {
  return api != nullptr && api->version >= GUI_API_VERSION && api->size >= sizeof(GuiApi);
}

// Only an unreadable candidate passes the search on to the next. The first readable file decides:
// if it fails to load or does not fit, the search ends there with one message.
const GuiApi* Load() {
  std::vector<std::string> candidates = Candidates();
  std::string tried;
  for (const std::string& path : candidates) {
    if (!IsReadableFile(path)) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    // RTLD_NOW makes an unresolved function fail here, where it can be reported, instead of at
    // some later call through the table.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      Say(FormatText(Translate(kFmtModuleNotLoaded), path.c_str(), why ? why : Translate(kMsgUnknownError)));
      return nullptr;
    }
    using Entry = const GuiApi* (*)(int);
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "VokGuiApi"));
    const GuiApi* api = entry ? entry(GUI_API_VERSION) : nullptr;
    if (!Fits(api)) {
      Say(FormatText(Translate(kFmtModuleDoesNotFit), path.c_str(), GUI_API_VERSION));
      return nullptr;
    }
    // The handle stays open on purpose: closing it could unmap the code behind the table.
    return api;
  }
  // tried is empty here only when there were no candidates at all.
  Say(FormatText(Translate(kFmtModuleNotFound), kModuleFile, tried.empty() ? Translate(kMsgNowhereToLook) : tried.c_str()));
  return nullptr;
}

}  // namespace

const GuiApi* GuiModule() {
  LoaderState& state = Loader();
  if (!state.tried) {
    state.tried = true;
    state.api = Load();
  }
  return state.api;
}

bool GuiModuleLoaded() { return Loader().api != nullptr; }

// Has no effect after the first GuiModule() call, because the path is read only while loading.
void SetGuiModulePath(const std::string& path) { Loader().chosenPath = path; }

