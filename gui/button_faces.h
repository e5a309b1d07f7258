// SPDX-License-Identifier: GPL-3.0-or-later
// What each picture button shows: its picture (resource paths of SVG files) and its label.
#pragma once

#include <vector>

#include "resources/translatable.h"

struct ButtonFace {
  int id;                      // the BorBtn's control id
  // English, e.g. "E&xit", or "&Set\nDir" on two lines: the '&' marks the underlined letter,
  // which is also the button's mnemonic. Translated where the face is drawn.
  TextInContext label;
  const char* picture;         // ":/resources/buttons/....svg"
  const char* pressedPicture;  // nullptr when the pressed face shows the same picture
  bool libraryFace;            // OK, Cancel and Help: the library's own faces
};

// nullptr for an id without a face.
const ButtonFace* FindButtonFace(int id);
const std::vector<ButtonFace>& AllButtonFaces();
