// SPDX-License-Identifier: GPL-3.0-or-later
// Display texts: made as directory followed by name (and "/" for a folder), taken apart after
// the last "/" of the name's own.
#include "store/display_text.h"

#include "platform/paths.h"

std::string MakeDisplayText(const std::string& directory, const std::string& name, bool folder) {
  return directory + name + (folder ? "/" : "");
}

DisplayParts SplitDisplayText(const std::string& displayText) {
  // A name never holds "/", so a text that ends in one is a folder's, and whatever follows the
  // last "/" before it is the name, whatever the directory was; a backslash is an ordinary
  // character here.
  const bool folder = displayText.size() > 1 && displayText.back() == '/';
  PathParts parts = SplitAtLastSlash(folder ? displayText.substr(0, displayText.size() - 1) : displayText);
  return {std::move(parts.directory), std::move(parts.name), folder};
}

std::string_view DisplayTextName(std::string_view displayText) {
  if (displayText.size() > 1 && displayText.back() == '/') displayText.remove_suffix(1);
  const std::size_t slash = displayText.rfind('/');
  return slash == std::string_view::npos ? displayText : displayText.substr(slash + 1);
}
