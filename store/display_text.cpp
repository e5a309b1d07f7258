// Display texts: made as directory followed by name, taken apart after the last "/".
#include "store/display_text.h"

std::string MakeDisplayText(const std::string& directory, const std::string& name) { return directory + name; }

DisplayParts SplitDisplayText(const std::string& displayText) {
  // A name never holds "/", so whatever follows the last one is the name, whatever the
  // directory was; a backslash is an ordinary character here.
  std::size_t slash = displayText.rfind('/');
  if (slash == std::string::npos) return {std::string(), displayText};
  return {displayText.substr(0, slash + 1), displayText.substr(slash + 1)};
}
