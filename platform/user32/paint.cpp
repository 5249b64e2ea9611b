// paint.cpp: update areas (a rectangle union per window), invalidation and validation,
// WM_PAINT through BeginPaint/EndPaint with WM_ERASEBKGND, window and client DCs clipped to the
// window and its ancestors (siblings above with WS_CLIPSIBLINGS, children with WS_CLIPCHILDREN),
// and presenting what changed on each surface when the queue goes idle.
// Class and parent DCs (CS_OWNDC, CS_CLASSDC, CS_PARENTDC) are handed out as ordinary DCs.
#include <windows.h>

#include <algorithm>
#include <map>

#include "gdi32/gdi_internal.h"
#include "user32/user_internal.h"
#include "user32/window_internal.h"

namespace user {
namespace {

struct DcInfo {
  HWND hwnd;
  Window *top;   // null for the screen DC
  RECT dirty;    // surface coordinates
};
std::map<HDC, DcInfo> dcs;
std::map<Window *, RECT> dirtySurfaces;

bool Empty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT &a, const RECT &b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT ClientArea(const Window *w) {
  return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// `a` minus `b`, kept a rectangle: shrinks only when `b` spans a whole side of `a`.
RECT Subtract(const RECT &a, const RECT &b) {
  RECT i;
  if (!IntersectRect(&i, &a, &b)) return a;
  if (EqualRect(&i, &a)) return RECT{0, 0, 0, 0};
  RECT r = a;
  if (i.left == a.left && i.right == a.right) {
    if (i.top == a.top) r.top = i.bottom;
    else if (i.bottom == a.bottom) r.bottom = i.top;
  } else if (i.top == a.top && i.bottom == a.bottom) {
    if (i.left == a.left) r.left = i.right;
    else if (i.right == a.right) r.right = i.left;
  }
  return r;
}

void ExcludeSurfaceRect(HDC hdc, POINT origin, const RECT &surfaceRect) {
  ExcludeClipRect(hdc, surfaceRect.left - origin.x, surfaceRect.top - origin.y, surfaceRect.right - origin.x,
                  surfaceRect.bottom - origin.y);
}

// A DC on w's top-level surface. `client` puts the origin at the client area; `limit`
// (surface coordinates) narrows the clip further.
HDC MakeDC(Window *w, bool client, const RECT *limit) {
  Window *top = TopLevelOf(w);
  if (!top->surface) return nullptr;
  POINT origin = SurfaceOrigin(w);
  if (client) {
    origin.x += w->client.left;
    origin.y += w->client.top;
  }
  RECT clip = IsReallyVisible(w) && !(top->style & WS_MINIMIZE) ? VisibleSurfaceRect(w, client) : RECT{0, 0, 0, 0};
  if (limit) IntersectRect(&clip, &clip, limit);
  if (Empty(clip)) clip = RECT{0, 0, 0, 0};
  HDC hdc = gdi::CreateSurfaceDC(top->surface, origin, clip, w->handle);
  if (!hdc) return nullptr;
  // Siblings above the window (and above each ancestor) that clip them.
  for (Window *c = w; c->parent; c = c->parent) {
    if (!(c->style & WS_CLIPSIBLINGS)) continue;
    for (Window *s : c->parent->children) {
      if (s == c) break;  // the rest lie below
      if (s->style & WS_VISIBLE) ExcludeSurfaceRect(hdc, origin, VisibleSurfaceRect(s, false));
    }
  }
  if (client && (w->style & WS_CLIPCHILDREN))
    for (Window *k : w->children)
      if (k->style & WS_VISIBLE) ExcludeSurfaceRect(hdc, origin, VisibleSurfaceRect(k, false));
  dcs[hdc] = DcInfo{w->handle, top, clip};
  return hdc;
}

void Invalidate(Window *w, const RECT *rect, bool erase, int childMode) {
  RECT area = ClientArea(w);
  RECT r = area;
  if (rect && !IntersectRect(&r, rect, &area)) return;
  if (Empty(r)) return;
  w->update = w->hasUpdate ? Union(w->update, r) : r;
  w->hasUpdate = true;
  if (erase) w->erase = true;
  NotePaintPending();
  bool children = childMode == 2 || (childMode == 1 && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  // A window that does not clip its children paints over every descendant in the area, those
  // of a child that clips its own included: the whole subtree under it is invalidated.
  for (Window *c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    RECT cr;
    if (!IntersectRect(&cr, &r, &c->rect)) continue;
    OffsetRect(&cr, -(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
    InvalidateNonClient(c);
    Invalidate(c, &cr, erase, 2);
  }
}

void Validate(Window *w, const RECT *rect, int childMode) {
  if (w->hasUpdate) {
    w->update = rect ? Subtract(w->update, *rect) : RECT{0, 0, 0, 0};
    if (Empty(w->update)) {
      w->hasUpdate = false;
      w->erase = false;
    }
  }
  bool children = childMode == 2 || (childMode == 1 && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  for (Window *c : w->children) {
    if (!rect) {
      Validate(c, nullptr, childMode == 2 ? 2 : 1);
      continue;
    }
    RECT cr;
    if (!IntersectRect(&cr, rect, &c->rect)) continue;
    OffsetRect(&cr, -(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
    Validate(c, &cr, childMode == 2 ? 2 : 1);
  }
}

void UpdateNow(Window *w, bool children) {
  HWND h = w->handle;
  if (!IsReallyVisible(w)) return;
  if (w->ncDirty) PaintNonClient(w);
  if (!FromHandle(h)) return;
  if (w->hasUpdate || w->internalPaint) {
    Send(w, WM_PAINT, 0, 0);
    if (!FromHandle(h)) return;
  }
  if (!children) return;
  std::vector<HWND> kids;
  for (Window *c : w->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Window *c = FromHandle(k)) UpdateNow(c, true);
}

// A parent that paints without WS_CLIPCHILDREN paints over all its descendants under the
// painted area, frames included (the update area is a rectangle union, so it can be larger
// than what was invalidated in them): they are painted again after it, frames with them.
void RepaintCoveredDescendants(Window *w, const RECT &paintClient, bool erase) {
  if (w->style & WS_CLIPCHILDREN) return;
  for (Window *c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    RECT cr;
    if (!IntersectRect(&cr, &paintClient, &c->rect)) continue;
    OffsetRect(&cr, -(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
    InvalidateNonClient(c);
    Invalidate(c, &cr, erase, 2);
  }
}

int ChildMode(UINT flags) {
  if (flags & RDW_ALLCHILDREN) return 2;
  if (flags & RDW_NOCHILDREN) return 0;
  return 1;
}

}  // namespace

void InvalidateWindow(Window *w, const RECT *clientRect, bool erase, bool children) {
  Invalidate(w, clientRect, erase, children ? 1 : 0);
}

void InvalidateNonClient(Window *w) {
  if (w == Desktop()) return;
  bool hasFrame = w->client.left > 0 || w->client.top > 0 || w->client.right < w->rect.right - w->rect.left ||
                  w->client.bottom < w->rect.bottom - w->rect.top;
  if (!hasFrame) return;
  w->ncDirty = true;
  NotePaintPending();
}

void InvalidateParentArea(Window *w, const RECT &rectInParent) {
  if (!w->parent) return;
  Invalidate(w->parent, &rectInParent, true, 2);
}

void MarkSurfaceDirty(Window *top, const RECT &surfaceRect) {
  if (!top || !top->surface || Empty(surfaceRect)) return;
  auto it = dirtySurfaces.find(top);
  dirtySurfaces[top] = it == dirtySurfaces.end() ? surfaceRect : Union(it->second, surfaceRect);
}

void UncoverBeneath(Window *top) {
  if (!top || !top->surface) return;
  for (Window *other : TopLevels()) {
    if (other == top || !other->surface || !(other->style & WS_VISIBLE)) continue;
    RECT overlap;
    if (!IntersectRect(&overlap, &top->rect, &other->rect)) continue;
    OffsetRect(&overlap, -other->rect.left, -other->rect.top);
    MarkSurfaceDirty(other, overlap);
  }
}

void PaintNonClient(Window *w) {
  w->ncDirty = false;
  Send(w, WM_NCPAINT, 1, 0);
}

void ForgetPaint(Window *w) {
  dirtySurfaces.erase(w);
  for (auto &entry : dcs)
    if (entry.second.top == w) entry.second.top = nullptr;
}

DWORD presentFrameMs = 16;
namespace {
DWORD lastPresent;  // when FlushSurfaces last presented something
}

void FlushSurfaces() {
  if (dirtySurfaces.empty()) return;
  lastPresent = Now();
  auto pending = std::move(dirtySurfaces);
  dirtySurfaces.clear();
  for (auto &[top, rect] : pending) {
    if (!top->surface) continue;
    int w = top->rect.right - top->rect.left, h = top->rect.bottom - top->rect.top;
    RECT whole{0, 0, w, h};
    RECT r;
    if (!IntersectRect(&r, &rect, &whole)) continue;
    display::Rect dr{r.left, r.top, r.right - r.left, r.bottom - r.top};
    display::Present(top->surface, &dr, 1);
  }
}

void FlushSurfacesOncePerFrame() {
  if (dirtySurfaces.empty() || Now() - lastPresent < presentFrameMs) return;
  FlushSurfaces();
}

bool WindowRectOnSurface(HWND hwnd, RECT *out) {
  Window *w = FromHandle(hwnd);
  if (!w || !out) return false;
  POINT o = SurfaceOrigin(w);
  *out = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return true;
}

HFONT SystemFont() { return gdi::SystemFont(); }

}  // namespace user

using namespace user;

extern "C" HDC WINAPI GetDC(HWND hWnd) {
  if (!hWnd) {
    // The screen: a memory DC serves for measuring text and making compatible objects.
    HDC hdc = CreateCompatibleDC(nullptr);
    if (hdc) dcs[hdc] = DcInfo{nullptr, nullptr, RECT{0, 0, 0, 0}};
    return hdc;
  }
  Window *w = CheckWindow(hWnd);
  if (!w) return nullptr;
  if (w == Desktop()) return GetDC(nullptr);
  return MakeDC(w, true, nullptr);
}

extern "C" HDC WINAPI GetWindowDC(HWND hWnd) {
  if (!hWnd) return GetDC(nullptr);
  Window *w = CheckWindow(hWnd);
  if (!w) return nullptr;
  if (w == Desktop()) return GetDC(nullptr);
  return MakeDC(w, false, nullptr);
}

extern "C" int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  auto it = dcs.find(hDC);
  if (it == dcs.end()) return 0;
  DcInfo info = it->second;
  dcs.erase(it);
  if (!info.hwnd) {
    DeleteDC(hDC);
    return 1;
  }
  // A DC that only measured (text metrics, extents) has nothing to present.
  if (info.top && gdi::SurfaceDCTouched(hDC)) MarkSurfaceDirty(info.top, info.dirty);
  gdi::DeleteSurfaceDC(hDC);
  return 1;
}

extern "C" HWND WINAPI WindowFromDC(HDC hDC) {
  auto it = dcs.find(hDC);
  if (it != dcs.end()) return it->second.hwnd;
  return gdi::SurfaceDCWindow(hDC);
}

extern "C" HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  Window *w = CheckWindow(hWnd);
  if (!w || !lpPaint) return nullptr;
  if (w->ncDirty) {
    PaintNonClient(w);
    if (!FromHandle(hWnd)) return nullptr;
  }
  RECT paint = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
  RECT area = ClientArea(w);
  if (!IntersectRect(&paint, &paint, &area)) paint = RECT{0, 0, 0, 0};
  bool erase = w->erase;
  RepaintCoveredDescendants(w, paint, erase);
  w->hasUpdate = false;
  w->erase = false;
  w->internalPaint = false;
  w->update = RECT{0, 0, 0, 0};

  POINT o = SurfaceOrigin(w);
  RECT limit = paint;
  OffsetRect(&limit, o.x + w->client.left, o.y + w->client.top);
  HDC hdc = MakeDC(w, true, &limit);
  *lpPaint = PAINTSTRUCT{};
  lpPaint->hdc = hdc;
  lpPaint->rcPaint = paint;
  lpPaint->fErase = FALSE;
  if (hdc && erase && !Empty(paint)) {
    lpPaint->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    if (!FromHandle(hWnd)) return hdc;
  }
  w->inPaint = true;
  return hdc;
}

extern "C" BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint) {
  if (!lpPaint) return FALSE;
  if (Window *w = FromHandle(hWnd)) w->inPaint = false;
  if (lpPaint->hdc) ReleaseDC(hWnd, lpPaint->hdc);
  return TRUE;
}

extern "C" BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase) {
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

extern "C" BOOL WINAPI ValidateRect(HWND hWnd, const RECT *lpRect) {
  if (!hWnd) return RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

extern "C" BOOL WINAPI RedrawWindow(HWND hWnd, const RECT *lprcUpdate, HRGN hrgnUpdate, UINT flags) {
  if (hrgnUpdate) {
    // Update regions are rectangle unions here; a region argument is not supported.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<Window *> targets;
  if (!hWnd) {
    targets = TopLevels();
  } else {
    Window *w = CheckWindow(hWnd);
    if (!w) return FALSE;
    if (w == Desktop()) targets = TopLevels();
    else targets.push_back(w);
  }
  std::vector<HWND> handles;
  for (Window *w : targets) handles.push_back(w->handle);
  for (HWND h : handles) {
    Window *w = FromHandle(h);
    if (!w) continue;
    int mode = ChildMode(flags);
    if (flags & RDW_INVALIDATE) Invalidate(w, lprcUpdate, (flags & RDW_ERASE) != 0, mode);
    if (flags & RDW_INTERNALPAINT) {
      w->internalPaint = true;
      NotePaintPending();
    }
    if (flags & RDW_FRAME) InvalidateNonClient(w);
    if (flags & RDW_VALIDATE) Validate(w, lprcUpdate, mode);
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    if (flags & RDW_NOERASE) w->erase = false;
    if (flags & RDW_NOFRAME) w->ncDirty = false;
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateNow(w, mode != 0);
  }
  return TRUE;
}

extern "C" BOOL WINAPI UpdateWindow(HWND hWnd) {
  Window *w = CheckWindow(hWnd);
  if (!w) return FALSE;
  UpdateNow(w, true);
  // What was painted shows now, as on the platform, also in code that takes no messages.
  FlushSurfaces();
  return TRUE;
}

extern "C" BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
  Window *w = CheckWindow(hWnd);
  if (!w) return FALSE;
  if (!w->hasUpdate) {
    if (lpRect) *lpRect = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (lpRect) *lpRect = w->update;
  if (bErase && w->erase) {
    POINT o = SurfaceOrigin(w);
    RECT limit = w->update;
    OffsetRect(&limit, o.x + w->client.left, o.y + w->client.top);
    if (HDC hdc = MakeDC(w, true, &limit)) {
      w->erase = false;
      Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
      ReleaseDC(hWnd, hdc);
    }
  }
  return TRUE;
}

// Scrolling moves the children and repaints the scrolled area (the pixels are drawn again
// rather than copied).
extern "C" BOOL WINAPI ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT *lpRect, const RECT *lpClipRect) {
  Window *w = CheckWindow(hWnd);
  if (!w) return FALSE;
  if (!lpRect) {
    std::vector<HWND> kids;
    for (Window *c : w->children) kids.push_back(c->handle);
    for (HWND k : kids)
      if (Window *c = FromHandle(k))
        SetPos(c, nullptr, c->rect.left + XAmount, c->rect.top + YAmount, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  RECT r = lpRect ? *lpRect : ClientArea(w);
  if (lpClipRect) IntersectRect(&r, &r, lpClipRect);
  Invalidate(w, &r, true, 1);
  return TRUE;
}
