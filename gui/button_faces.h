// SPDX-License-Identifier: GPL-3.0-or-later
// What each picture button shows: its picture (resource paths of SVG files) and its label.
#pragma once

#include <vector>

struct ButtonFace {
  int id;                      // the BorBtn's control id
  const char* label;           // e.g. "Exit", or "Set\nDir" on two lines
  int underline;               // index in label of the underlined letter
  const char* picture;         // ":/resources/buttons/....svg"
  const char* pressedPicture;  // nullptr when the pressed face shows the same picture
  bool libraryFace;            // OK, Cancel and Help: the library's own faces
};

// nullptr for an id without a face.
const ButtonFace* FindButtonFace(int id);
const std::vector<ButtonFace>& AllButtonFaces();
