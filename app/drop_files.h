// The work of a drop run: each dropped name deleted, or moved into the recover directory and recorded.
#pragma once

#include <string>
#include <vector>

void DropFiles(const std::vector<std::string>& names);
