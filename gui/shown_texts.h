// SPDX-License-Identifier: GPL-3.0-or-later
/* For tests, outside the module's table: how each text of a window shows, so that a test can
 * tell a text that came from no catalogue, or does not fit. The module exports
 * `int VokGuiShownTexts(HWND window, struct GuiShownText* texts, int room)`, found with dlsym.
 * Plain C, as the table is. */
#ifndef VOK_GUI_SHOWN_TEXTS_H
#define VOK_GUI_SHOWN_TEXTS_H

#include "platform/gui_api.h"

#ifdef __cplusplus
extern "C" {
#endif

struct GuiShownText {
  int id;              /* the control's id (-1 for none); 0 with no control for the caption */
  char kind[16];       /* the control's class in lower case ("static", "borbtn"); "caption" */
  char text[1024];     /* the whole text in UTF-8, as the user's language gives it: a picture
                          button's label, with '&' before its underlined letter */
  char shown[1024];    /* the text as it is drawn: cut short with an ellipsis where it does not
                          fit, its lines broken where they break */
  int whole;           /* 1 when it shows whole: nothing cut short, no line lost */
  double points;       /* the size of the font it is drawn in */
  int picture;         /* a picture button's: 1 when its face shows its picture beside the label */
};

/* The window's caption and the words of each of its controls that shows some, in template
 * order; returns how many there are, and fills in at most room of them. */
typedef int (*GuiShownTextsProc)(HWND window, struct GuiShownText* texts, int room);
#define GUI_SHOWN_TEXTS_SYMBOL "VokGuiShownTexts"

#ifdef __cplusplus
}
#endif

#endif
