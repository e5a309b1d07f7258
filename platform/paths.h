// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as text: taken apart at their last "/", given a trailing "/", and made absolute.
#pragma once

#include <string>

struct PathParts {
  std::string directory;  // up to and including the last "/"; empty when there is none
  std::string name;       // what follows it
};
PathParts SplitAtLastSlash(const std::string& path);

// The path with a "/" at its end (an empty path stays empty).
std::string WithTrailingSlash(const std::string& path);
// The path without the "/" at its end, however many there are; a path of "/" alone stays "/".
std::string WithoutTrailingSlashes(std::string path);

// True when a "/"-separated segment of path is "." or "..".
bool HasDotSegments(const std::string& path);

// Where a name given on the command line really is: a relative name is joined to the working
// directory (the shell's $PWD when it names the working directory, so the user's own spelling
// of it is kept), "." segments and repeated "/" are dropped, and the part up to a ".." is
// resolved on disk, since a ".." leaves the directory a link points at, not the link's own
// parent. Links are otherwise left as they are. A trailing "/" is kept. An empty name, or a
// relative one while the working directory is unknown, comes back unchanged.
std::string AbsoluteName(const std::string& name);

// The user's home directory ($HOME when it is absolute, else the password database), without
// a trailing "/" except for "/" itself.
std::string HomeDirectory();
