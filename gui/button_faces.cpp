// SPDX-License-Identifier: GPL-3.0-or-later
// What each picture button shows: VOK's eight buttons and the library's OK, Cancel and Help.
#include "gui/button_faces.h"

#include "resources/ids.h"

namespace {

#define VOK_BUTTON(file) ":/resources/buttons/" file ".svg"

// The underlined letter of each label; -1 for none. Help and About share the question mark,
// Recover and OK the tick.
const std::vector<ButtonFace> kFaces = {
    {IDC_EXIT, "Exit", 1, VOK_BUTTON("exit"), VOK_BUTTON("exit_pressed"), false},
    {IDC_OPTIONS, "Options", 0, VOK_BUTTON("options"), nullptr, false},
    {IDC_EMPTY, "Empty", 0, VOK_BUTTON("empty"), VOK_BUTTON("empty_pressed"), false},
    {IDC_RECOVER, "Recover", 0, VOK_BUTTON("tick"), nullptr, false},
    {IDC_MAIN_HELP, "Help", 0, VOK_BUTTON("question"), nullptr, false},
    {IDC_SET_DIR, "Set\nDir", 0, VOK_BUTTON("set_dir"), nullptr, false},
    {IDC_MAKE_DIR, "Make\nDir", 0, VOK_BUTTON("make_dir"), nullptr, false},
    {IDC_ABOUT, "About", 0, VOK_BUTTON("question"), nullptr, false},
    {IDC_OK, "OK", -1, VOK_BUTTON("tick"), nullptr, true},  // OK has no mnemonic in any dialog
    {IDC_CANCEL, "Cancel", 0, VOK_BUTTON("cross"), nullptr, true},
    {IDC_HELP, "Help", 0, VOK_BUTTON("question"), nullptr, true},
};

#undef VOK_BUTTON

}  // namespace

const std::vector<ButtonFace>& AllButtonFaces() { return kFaces; }

const ButtonFace* FindButtonFace(int id) {
  for (const ButtonFace& face : kFaces)
    if (face.id == id) return &face;
  return nullptr;
}
