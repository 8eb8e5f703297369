#pragma once
// VB's Screen object: the screen's size in twips and the mouse pointer.

namespace forms {

struct Screen {
  static int Width();
  static int Height();
  static int TwipsPerPixelX();
  static int TwipsPerPixelY();
  // vbDefault or vbHourglass (src/shell/ports/prompts.h).
  static int MousePointer();
  static void SetMousePointer(int pointer);
};

}  // namespace forms
