// SPDX-License-Identifier: GPL-3.0-or-later
/* A window module built for another version of the table, which vok must refuse to use. */
#include "platform/gui_api.h"

static const struct GuiApi kOldTable = {.version = 1, .size = sizeof(struct GuiApi)};

__attribute__((visibility("default"))) const struct GuiApi* VokGuiApi(int version) {
  (void)version;
  return &kOldTable;
}
