// SPDX-License-Identifier: GPL-3.0-or-later
// What each picture button shows: VOK's eight buttons and the library's OK, Cancel and Help.
#include "gui/button_faces.h"

#include "resources/ids.h"

namespace {

#define VOK_BUTTON(file) ":/resources/buttons/" file ".svg"

// Help and About share the question mark, Recover and OK the tick. A translation keeps one
// '&' where the English has one; a label may break onto two lines where it has a line feed.
const std::vector<ButtonFace> kFaces = {
    {IDC_EXIT, {NC_("button", "E&xit")}, VOK_BUTTON("exit"), VOK_BUTTON("exit_pressed"), false},
    {IDC_OPTIONS, {NC_("button", "&Options")}, VOK_BUTTON("options"), nullptr, false},
    {IDC_EMPTY, {NC_("button", "&Empty")}, VOK_BUTTON("empty"), VOK_BUTTON("empty_pressed"), false},
    {IDC_RECOVER, {NC_("button", "&Recover")}, VOK_BUTTON("tick"), nullptr, false},
    {IDC_MAIN_HELP, {NC_("button", "&Help")}, VOK_BUTTON("question"), nullptr, false},
    {IDC_SET_DIR, {NC_("button", "&Set\nDir")}, VOK_BUTTON("set_dir"), nullptr, false},
    {IDC_MAKE_DIR, {NC_("button", "&Make\nDir")}, VOK_BUTTON("make_dir"), nullptr, false},
    {IDC_ABOUT, {NC_("button", "&About")}, VOK_BUTTON("question"), nullptr, false},
    // OK has no mnemonic in any dialog.
    {IDC_OK, {NC_("button", "OK")}, VOK_BUTTON("tick"), nullptr, true},
    {IDC_CANCEL, {NC_("button", "&Cancel")}, VOK_BUTTON("cross"), nullptr, true},
    {IDC_HELP, {NC_("button", "&Help")}, VOK_BUTTON("question"), nullptr, true},
};

#undef VOK_BUTTON

}  // namespace

const std::vector<ButtonFace>& AllButtonFaces() { return kFaces; }

const ButtonFace* FindButtonFace(int id) {
  for (const ButtonFace& face : kFaces)
    if (face.id == id) return &face;
  return nullptr;
}
