// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of VOK's configuration directory, VOK.INI and its lock before a run uses them.
#include "profile/own_configuration.h"

#include <stdlib.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "profile/profile.h"
#include "resources/names.h"
#include "resources/texts.h"

namespace {

// Where a link leads in the end, for the message about what lies there; the path itself when
// it is no link, or leads nowhere.
std::string WhereItLeads(const std::string& path) {
  if (PathFacts(path).kind != EntryKind::Link) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  const std::string target = real;
  ::free(real);
  return target;
}

// Why the item at path (links followed: the file or directory it leads to, which the message
// names) is not the user's alone to change; "" when it is, or is not there.
std::string WhyNotPrivate(const std::string& path) {
  const EntryFacts facts = FollowedPathFacts(path);
  const std::string shown = QuoteForTerminal(WhereItLeads(path));
  if (facts.kind == EntryKind::None && !facts.unknown) return std::string();
  if (!facts.ownedByUser) return FormatText(Translate(kFmtSettingsNotYours), shown.c_str());
  if (facts.othersMayWrite) return FormatText(Translate(kFmtSettingsOthersMayWrite), shown.c_str());
  return std::string();
}

// The lock is opened without following a link: one there could make VOK create or lock a file
// anywhere its owner chose.
std::string WhyNotOwnLock(const std::string& path) {
  const EntryFacts facts = PathFacts(path);
  if (facts.kind == EntryKind::None && !facts.unknown) return std::string();
  if (facts.kind != EntryKind::File) return FormatText(Translate(kFmtLockNotAPlainFile), QuoteForTerminal(path).c_str());
  return WhyNotPrivate(path);
}

}  // namespace

std::string WhyNotOwnConfiguration() {
  const std::string directory = WithoutTrailingSlashes(GetWindowsDirectory());
  if (const std::string above = DirectoryOthersMayChangeAbove(directory); !above.empty()) {
    return FormatText(Translate(kFmtSettingsBelowOthers), QuoteForTerminal(directory).c_str(),
                      QuoteForTerminal(above).c_str());
  }
  const std::string profile = GetWindowsDirectory() + kProfileFile;
  for (const std::string& why : {WhyNotPrivate(directory), WhyNotPrivate(profile), WhyNotOwnLock(profile + ".lock")}) {
    if (!why.empty()) return why;
  }
  return std::string();
}
