// winpos.cpp: moving, sizing, z-order, showing and enabling windows: SetWindowPos with
// WM_WINDOWPOSCHANGING/CHANGED, MoveWindow, ShowWindow with WM_SHOWWINDOW and the minimized and
// maximized states, BringWindowToTop, EnableWindow. Top-level changes go to the surface.
#include <windows.h>

#include <algorithm>

#include "user32/user_internal.h"
#include "user32/window_internal.h"

namespace user {
namespace {

void Reorder(Window *w, HWND insertAfter) {
  std::vector<Window *> &list = w->parent ? w->parent->children : TopLevels();
  auto it = std::find(list.begin(), list.end(), w);
  if (it == list.end()) return;
  list.erase(it);
  if (insertAfter == HWND_BOTTOM) {
    list.push_back(w);
    return;
  }
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    list.insert(list.begin(), w);
    return;
  }
  Window *after = FromHandle(insertAfter);
  auto pos = after ? std::find(list.begin(), list.end(), after) : list.end();
  if (pos == list.end()) {
    list.insert(list.begin(), w);
  } else {
    list.insert(pos + 1, w);
  }
}

}  // namespace

void ShowTopLevelSurface(Window *w, bool show) {
  if (!w->surface) return;
  display::ShowSurface(w->surface, show);
  if (!show) UncoverBeneath(w);
}

bool SetPos(Window *w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  HWND hwnd = w->handle;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!FromHandle(hwnd)) return false;
  }
  RECT oldRect = w->rect;
  RECT newRect{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
  bool wasVisible = IsReallyVisible(w);
  bool wasShown = (w->style & WS_VISIBLE) != 0;
  bool moved = oldRect.left != newRect.left || oldRect.top != newRect.top;
  bool sized = (oldRect.right - oldRect.left) != (newRect.right - newRect.left) ||
               (oldRect.bottom - oldRect.top) != (newRect.bottom - newRect.top);
  bool frameChanged = (wp.flags & SWP_FRAMECHANGED) != 0;

  if (wasVisible && w->parent && (moved || sized || (wp.flags & SWP_HIDEWINDOW)))
    InvalidateParentArea(w, oldRect);

  w->rect = newRect;
  if (sized || frameChanged) {
    NCCALCSIZE_PARAMS ncp{};
    ncp.rgrc[0] = newRect;
    ncp.rgrc[1] = oldRect;
    RECT oldClient = w->client;
    OffsetRect(&oldClient, oldRect.left, oldRect.top);
    ncp.rgrc[2] = oldClient;
    ncp.lppos = &wp;
    Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&ncp));
    if (!FromHandle(hwnd)) return false;
    RECT cr = ncp.rgrc[0];
    w->client = RECT{cr.left - newRect.left, cr.top - newRect.top, cr.right - newRect.left, cr.bottom - newRect.top};
    if (w->client.right < w->client.left) w->client.right = w->client.left;
    if (w->client.bottom < w->client.top) w->client.bottom = w->client.top;
  }
  if (!(wp.flags & SWP_NOZORDER)) Reorder(w, wp.hwndInsertAfter);
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  if (wasShown != ((w->style & WS_VISIBLE) != 0))
    NotifyWinEvent(wasShown ? EVENT_OBJECT_HIDE : EVENT_OBJECT_SHOW, hwnd, OBJID_WINDOW, CHILDID_SELF);

  if (w->surface && (moved || sized))
    display::MoveSurface(w->surface, display::Rect{newRect.left, newRect.top, std::max<int>(1, wp.cx),
                                                    std::max<int>(1, wp.cy)});
  if (w->surface && (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
    ShowTopLevelSurface(w, (wp.flags & SWP_SHOWWINDOW) != 0);

  bool nowVisible = IsReallyVisible(w);
  if (nowVisible && !(wp.flags & SWP_NOREDRAW)) {
    bool shown = !wasVisible;
    if (shown || sized || frameChanged || (moved && w->parent)) {
      InvalidateWindow(w, nullptr, true, true);
      InvalidateNonClient(w);
    }
  }
  if (wasVisible && !nowVisible) ActivateAfterHide(w);
  // A window activated while still hidden (a dialog that sets its focus during WM_INITDIALOG)
  // asks the display for the keyboard focus once it shows.
  bool shownWhileActive = !w->parent && !wasVisible && nowVisible && w == ActiveWindow() && w->surface;
  if (!w->parent && nowVisible && !(wp.flags & SWP_NOACTIVATE) && !w->popupSurface &&
      (!wasVisible || !(wp.flags & SWP_NOZORDER)))
    ActivateWindow(w, WA_ACTIVE);
  if (shownWhileActive && FromHandle(hwnd) && w == ActiveWindow()) display::SetFocus(w->surface);
  if (!FromHandle(hwnd)) return false;

  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  wp.x = newRect.left;
  wp.y = newRect.top;
  wp.cx = newRect.right - newRect.left;
  wp.cy = newRect.bottom - newRect.top;
  Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return true;
}

}  // namespace user

using namespace user;

extern "C" BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  Window *w = CheckWindow(hWnd);
  if (!w || w == Desktop()) {
    if (w) SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if ((uFlags & SWP_SHOWWINDOW) && (uFlags & SWP_HIDEWINDOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return SetPos(w, hWndInsertAfter, X, Y, cx, cy, uFlags) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

extern "C" BOOL WINAPI BringWindowToTop(HWND hWnd) {
  return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

void Minimize(Window *w, bool activateNext) {
  if (w->style & WS_MINIMIZE) return;
  HWND h = w->handle;
  if (!(w->style & WS_MAXIMIZE)) w->restoreRect = w->rect;
  w->style |= WS_MINIMIZE;
  if (w->surface) display::IconifySurface(w->surface);
  Send(w, WM_SIZE, SIZE_MINIMIZED, 0);
  if (!FromHandle(h)) return;
  if (activateNext && ActiveWindow() == w) ActivateAfterHide(w);
  InvalidateNonClient(w);
}

void Restore(Window *w) {
  HWND h = w->handle;
  if (w->style & WS_MINIMIZE) {
    w->style &= ~WS_MINIMIZE;
    if (w->surface) display::ShowSurface(w->surface, true);
    InvalidateWindow(w, nullptr, true, true);
    InvalidateNonClient(w);
    Send(w, WM_SIZE, (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
         MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    return;
  }
  if (w->style & WS_MAXIMIZE) {
    w->style &= ~WS_MAXIMIZE;
    RECT r = w->restoreRect;
    SetPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (FromHandle(h)) InvalidateNonClient(w);
  }
}

void Maximize(Window *w) {
  if (w->style & WS_MINIMIZE) Restore(w);
  if (w->style & WS_MAXIMIZE) return;
  w->restoreRect = w->rect;
  w->style |= WS_MAXIMIZE;
  int sw = 0, sh = 0;
  display::ScreenSize(&sw, &sh);
  RECT r{0, 0, sw, sh};
  if (w->style & WS_CHILD && w->parent) r = RECT{0, 0, w->parent->client.right - w->parent->client.left,
                                                  w->parent->client.bottom - w->parent->client.top};
  // The frame lies outside the screen, as on the platform.
  RECT adj{0, 0, 0, 0};
  AdjustWindowRectEx(&adj, w->style & ~WS_CAPTION, FALSE, w->exStyle & ~WS_EX_CLIENTEDGE);
  InflateRect(&r, -adj.left, -adj.top);
  SetPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_FRAMECHANGED);
}

}  // namespace

extern "C" BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  Window *w = CheckWindow(hWnd);
  if (!w || w == Desktop()) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  bool activate = true;
  switch (nCmdShow) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      Send(w, WM_SHOWWINDOW, FALSE, 0);
      if (!FromHandle(hWnd)) return TRUE;
      SetPos(w, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      if (!wasVisible) {
        Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!FromHandle(hWnd)) return FALSE;
        SetPos(w, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!FromHandle(hWnd)) return FALSE;
      }
      Minimize(w, nCmdShow != SW_SHOWMINIMIZED);
      return wasVisible;
    case SW_SHOWMAXIMIZED:
      if (!wasVisible) {
        Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!FromHandle(hWnd)) return FALSE;
        SetPos(w, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!FromHandle(hWnd)) return FALSE;
      }
      Maximize(w);
      return wasVisible;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      activate = false;
      [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      if (nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOWDEFAULT ||
          nCmdShow == SW_SHOWNOACTIVATE)
        Restore(w);
      if (!FromHandle(hWnd)) return wasVisible;
      if (!wasVisible) {
        Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!FromHandle(hWnd)) return FALSE;
        SetPos(w, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!FromHandle(hWnd)) return FALSE;
      }
      if (activate && !w->parent && !w->popupSurface && IsReallyVisible(w)) ActivateWindow(w, WA_ACTIVE);
      return wasVisible;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

extern "C" BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  Window *w = CheckWindow(hWnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (bEnable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(w, WM_ENABLE, TRUE, 0);
  } else if (!bEnable && !wasDisabled) {
    w->style |= WS_DISABLED;
    // A disabled window cannot keep the focus or the capture, nor can its descendants.
    Window *f = FocusWindow();
    if (f && (f == w || IsAncestor(w, f))) SetFocus(nullptr);
    Window *c = CaptureWindow();
    if (c && (c == w || IsAncestor(w, c))) ReleaseCapture();
    if (FromHandle(hWnd)) Send(w, WM_ENABLE, FALSE, 0);
  }
  if (FromHandle(hWnd) && wasDisabled != ((w->style & WS_DISABLED) != 0))
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hWnd, OBJID_WINDOW, CHILDID_SELF);
  if (FromHandle(hWnd) && !w->parent) InvalidateNonClient(w);
  return wasDisabled ? TRUE : FALSE;
}
