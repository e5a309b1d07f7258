// SPDX-License-Identifier: GPL-3.0-or-later
// How the tests compare profile names: folded to one ASCII case, as the service matches them.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

inline std::string FoldIniName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}
