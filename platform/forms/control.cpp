#include "src/shell/ports/forms/control.h"

#include "platform/forms/twips.h"
#include "platform/win32/window_system.h"
#include "src/shell/ports/forms/form.h"

namespace forms {

using namespace win32;

Control::Control(Form& form, std::string name, Control* container)
    : form_(form), name_(std::move(name)), container_(container) {
  form_.Register(this);
}

Control::~Control() {
  if (hwnd_) {
    SetWindowProc(hwnd_, {});
    DestroyWindow(hwnd_);
  }
  form_.Unregister(this);
}

void Control::Create() {
  if (created_) return;
  if (container_) container_->Create();
  created_ = true;
  if (const char* window_class = WindowClass()) {
    HWND parent = container_ && container_->hwnd_ ? container_->hwnd_ : form_.hwnd_;
    DWORD style = WS_CHILD | WindowStyle() | (visible_ ? WS_VISIBLE : 0) |
                  (enabled_ ? 0 : WS_DISABLED);
    hwnd_ = CreateWindowExA(WindowExStyle(), window_class, caption_, style, ToPixels(left_),
                            ToPixels(top_), ToPixels(width_), ToPixels(height_), parent, 0,
                            [this](HWND, UINT message, WPARAM wparam, LPARAM lparam) {
                              return OnMessage(message, wparam, lparam);
                            });
    SetWindowKey(hwnd_, name_);
  }
  Created();
}

void Control::Destroy() {
  if (!created_) return;
  Destroying();
  if (hwnd_) {
    // Kept for the next load.
    left_ = Left();
    top_ = Top();
    width_ = Width();
    height_ = Height();
    visible_ = Visible();
    enabled_ = Enabled();
    caption_ = CaptionText();
    SetWindowProc(hwnd_, {});
    hwnd_ = 0;
  }
  created_ = false;
}

LRESULT Control::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd_, message, wparam, lparam);
}

int Control::Left() const { return hwnd_ ? ToTwips(WindowRectInParent(hwnd_).left) : left_; }
int Control::Top() const { return hwnd_ ? ToTwips(WindowRectInParent(hwnd_).top) : top_; }

int Control::Width() const {
  if (!hwnd_) return width_;
  RECT r = WindowRectInParent(hwnd_);
  return ToTwips(r.right - r.left);
}

int Control::Height() const {
  if (!hwnd_) return height_;
  RECT r = WindowRectInParent(hwnd_);
  return ToTwips(r.bottom - r.top);
}

void Control::Move(int left, int top, int width, int height) {
  if (hwnd_) {
    SetWindowPos(hwnd_, 0, ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

bool Control::Visible() const {
  return hwnd_ ? (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0 : visible_;
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

bool Control::Enabled() const { return hwnd_ ? IsWindowEnabled(hwnd_) != FALSE : enabled_; }

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (hwnd_) EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

std::string Control::CaptionText() const { return hwnd_ ? WindowCaption(hwnd_) : caption_; }

void Control::SetCaptionText(const std::string& text) {
  if (hwnd_) {
    SetWindowTextA(hwnd_, text);
  } else {
    caption_ = text;
  }
}

}  // namespace forms
