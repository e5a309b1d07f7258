// SPDX-License-Identifier: GPL-3.0-or-later
// A display text is a recoverable item's original path: its original directory and its name,
// and for a folder a "/" at the end.
#pragma once

#include <string>
#include <string_view>

struct DisplayParts {
  std::string directory;  // up to and including the last "/" before the name; empty when there is none
  std::string name;       // the item's name in the recover directory and its index key
  bool folder = false;    // the text ends in "/"
};

std::string MakeDisplayText(const std::string& directory, const std::string& name, bool folder = false);
DisplayParts SplitDisplayText(const std::string& displayText);
// The name part alone, as a view into the text.
std::string_view DisplayTextName(std::string_view displayText);
