// Display texts: made as directory followed by name, taken apart after the last "/".
#include "store/display_text.h"

#include "platform/paths.h"

std::string MakeDisplayText(const std::string& directory, const std::string& name) { return directory + name; }

DisplayParts SplitDisplayText(const std::string& displayText) {
  // A name never holds "/", so whatever follows the last one is the name, whatever the
  // directory was; a backslash is an ordinary character here.
  PathParts parts = SplitAtLastSlash(displayText);
  return {std::move(parts.directory), std::move(parts.name)};
}
