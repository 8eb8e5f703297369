#include "src/shell/ports/forms/screen.h"

#include "src/shell/ports/prompts.h"
#include "src/shell/ports/win32/window_api.h"

namespace forms {

int Screen::Width() {
  return win32::GetSystemMetrics(win32::SM_CXSCREEN) * TwipsPerPixelX();
}
int Screen::Height() {
  return win32::GetSystemMetrics(win32::SM_CYSCREEN) * TwipsPerPixelY();
}
int Screen::TwipsPerPixelX() {
  return win32::kTwipsPerPixel;
}
int Screen::TwipsPerPixelY() {
  return win32::kTwipsPerPixel;
}
int Screen::MousePointer() {
  return korvane::MousePointer();
}
void Screen::SetMousePointer(int pointer) {
  korvane::SetMousePointer(pointer);
}

}  // namespace forms
