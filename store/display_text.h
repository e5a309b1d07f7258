// A display text is a recoverable file's original path: its original directory and its name.
#pragma once

#include <string>

struct DisplayParts {
  std::string directory;  // up to and including the last "/"; empty when there is none
  std::string name;       // the file's name in the recover directory and its index key
};

std::string MakeDisplayText(const std::string& directory, const std::string& name);
DisplayParts SplitDisplayText(const std::string& displayText);
