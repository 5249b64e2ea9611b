// weak_defaults.cpp: empty registrations for built-in classes whose file has not landed, so
// the layer links while they are written. The real definition in a control's file wins: this
// file sorts after controls/ and dialog*.cpp in the library, so the linker meets theirs first.
#include "user32/painter.h"
#include "user32/user_internal.h"

namespace user {

__attribute__((weak)) void RegisterButtonClass() {}
__attribute__((weak)) void RegisterEditClass() {}
__attribute__((weak)) void RegisterStaticClass() {}
__attribute__((weak)) void RegisterListBoxClass() {}
__attribute__((weak)) void RegisterComboBoxClass() {}
__attribute__((weak)) void RegisterComboLBoxClass() {}
__attribute__((weak)) void RegisterScrollBarClass() {}
__attribute__((weak)) void RegisterDialogClass() {}

namespace {
void PaintBar(HDC hdc, const RECT &bar, bool vertical) {
  if (bar.right <= bar.left || bar.bottom <= bar.top) return;
  painter::FillSys(hdc, bar, COLOR_SCROLLBAR);
  int side = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  RECT first = vertical ? RECT{bar.left, bar.top, bar.right, bar.top + side}
                        : RECT{bar.left, bar.top, bar.left + side, bar.bottom};
  RECT last = vertical ? RECT{bar.left, bar.bottom - side, bar.right, bar.bottom}
                       : RECT{bar.right - side, bar.top, bar.right, bar.bottom};
  painter::DrawScrollArrow(hdc, first, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, 0);
  painter::DrawScrollArrow(hdc, last, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, 0);
}
}  // namespace

__attribute__((weak)) void PaintWindowScrollBars(HWND, HDC hdc, const RECT &vert, const RECT &horz) {
  PaintBar(hdc, vert, true);
  PaintBar(hdc, horz, false);
}
__attribute__((weak)) void WindowScrollBarClick(HWND, int, POINT) {}

}  // namespace user
