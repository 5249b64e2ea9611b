// rect.cpp: the rectangle helpers. A rectangle holds its left and top edges but not its right
// and bottom ones, so one whose right <= left or bottom <= top is empty.
#include <algorithm>

#include <windows.h>

namespace {

bool Empty(const RECT &r) {
  return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

extern "C" BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

extern "C" BOOL WINAPI SetRectEmpty(LPRECT lprc) {
  return SetRect(lprc, 0, 0, 0, 0);
}

extern "C" BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT *lprcSrc) {
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

extern "C" BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left -= dx;
  lprc->right += dx;
  lprc->top -= dy;
  lprc->bottom += dy;
  return TRUE;
}

extern "C" BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left += dx;
  lprc->right += dx;
  lprc->top += dy;
  lprc->bottom += dy;
  return TRUE;
}

// An empty intersection leaves an empty rectangle (all zero) and returns FALSE.
extern "C" BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT *a, const RECT *b) {
  if (!lprcDst || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (Empty(r)) {
    *lprcDst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

// Empty rectangles take no part; the union of two empty ones is empty and returns FALSE.
extern "C" BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT *a, const RECT *b) {
  if (!lprcDst || !a || !b) return FALSE;
  bool ea = Empty(*a), eb = Empty(*b);
  if (ea && eb) {
    *lprcDst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (ea) {
    *lprcDst = *b;
  } else if (eb) {
    *lprcDst = *a;
  } else {
    *lprcDst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

extern "C" BOOL WINAPI IsRectEmpty(const RECT *lprc) {
  return !lprc || Empty(*lprc);
}

extern "C" BOOL WINAPI PtInRect(const RECT *lprc, POINT pt) {
  return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

extern "C" BOOL WINAPI EqualRect(const RECT *a, const RECT *b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
