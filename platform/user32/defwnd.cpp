// defwnd.cpp: DefWindowProc, the default answer to every message, and CallWindowProc. Menu-bar
// keyboard handling (Alt alone, F10) is not done: there is no menu bar.
#include <windows.h>

#include <cstring>

#include "user32/painter.h"
#include "user32/user_internal.h"
#include "user32/window_internal.h"

namespace user {
namespace {

POINT PointOf(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

LRESULT OnSetText(Window *w, LPCSTR text) {
  w->text = text ? text : "";
  if (w->surface) display::SetTitle(w->surface, w->text);
  if ((w->style & WS_CAPTION) == WS_CAPTION) InvalidateNonClient(w);
  if (w->created) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, w->handle, OBJID_WINDOW, CHILDID_SELF);
  return TRUE;
}

LRESULT OnGetText(Window *w, WPARAM size, LPSTR buffer) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min(w->text.size(), static_cast<size_t>(size - 1));
  memcpy(buffer, w->text.data(), n);
  buffer[n] = 0;
  return static_cast<LRESULT>(n);
}

LRESULT OnEraseBackground(Window *w, HDC hdc) {
  HBRUSH brush = ClassBrush(w->cls);
  if (!brush) return 0;
  RECT r;
  GetClipBox(hdc, &r);
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  IntersectRect(&r, &r, &client);
  FillRect(hdc, &r, brush);
  return 1;
}

LRESULT OnNcPaint(Window *w) {
  HDC hdc = GetWindowDC(w->handle);
  if (!hdc) return 0;
  // The client area is left alone.
  ExcludeClipRect(hdc, w->client.left, w->client.top, w->client.right, w->client.bottom);
  NcPaint(w, hdc);
  ReleaseDC(w->handle, hdc);
  return 0;
}

LRESULT OnSetCursor(Window *w, HWND target, int hit, UINT mouseMsg) {
  // A parent gets the first say.
  if (w->parent && (w->style & WS_CHILD)) {
    if (Send(w->parent, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, mouseMsg))) return TRUE;
  }
  if (hit == HTERROR) {
    if (mouseMsg == WM_LBUTTONDOWN || mouseMsg == WM_RBUTTONDOWN || mouseMsg == WM_MBUTTONDOWN) MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    if (w->cls->cursor) {
      SetCursor(w->cls->cursor);
      return TRUE;
    }
    return FALSE;
  }
  // The sizing frame shows which way it drags.
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
    case HTLEFT: case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP: case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT: case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT: case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    default: break;
  }
  SetCursor(LoadCursor(nullptr, shape));
  return FALSE;
}

LRESULT OnMouseActivate(Window *w, WPARAM top, LPARAM lp) {
  if (w->parent && (w->style & WS_CHILD)) {
    LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, top, lp);
    if (r) return r;
  }
  return MA_ACTIVATE;
}

LRESULT OnActivate(Window *w, WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE || (w->style & WS_MINIMIZE)) return 0;
  Window *target = w->lastFocus && FromHandle(w->lastFocus->handle) == w->lastFocus ? w->lastFocus : w;
  SetFocus(target->handle);
  return 0;
}

LRESULT OnWindowPosChanged(Window *w, const WINDOWPOS *wp) {
  if (!wp) return 0;
  HWND h = w->handle;
  if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
    WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Send(w, WM_SIZE, kind, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    if (!FromHandle(h)) return 0;
  }
  if (!(wp->flags & SWP_NOMOVE)) {
    Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
  }
  return 0;
}

LRESULT OnSysKeyDown(Window *w, WPARAM vk, LPARAM lp) {
  bool alt = (lp & (1L << 29)) != 0;
  if (alt && vk == VK_F4) {
    Window *top = TopLevelOf(w);
    PostMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  return 0;
}

LRESULT OnSysChar(Window *w, WPARAM ch, LPARAM lp) {
  bool alt = (lp & (1L << 29)) != 0;
  if (alt && ch == ' ') {
    Window *top = TopLevelOf(w);
    Send(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    return 0;
  }
  if (alt) MessageBeep(0);  // no menu bar takes the mnemonic
  return 0;
}

LRESULT OnCtlColor(UINT msg, HDC hdc) {
  int bk = COLOR_WINDOW;
  switch (msg) {
    case WM_CTLCOLORSCROLLBAR:
      SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
      SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
      bk = COLOR_BTNFACE;
      break;
    default:
      break;
  }
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(bk));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(bk));
}

LRESULT OnNcCalcSize(Window *w, WPARAM calcValid, LPARAM lp) {
  RECT *r = reinterpret_cast<RECT *>(lp);
  if (!r) return 0;
  // Both forms start with the proposed window rectangle; it becomes the client rectangle.
  *r = ClientFromWindow(*r, w->style, w->exStyle);
  return 0;
}

}  // namespace
}  // namespace user

using namespace user;

extern "C" LRESULT WINAPI DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Window *w = FromHandle(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (Msg) {
    case WM_NCCREATE: {
      auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
      if (cs && cs->lpszName) OnSetText(w, cs->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE:
      return OnNcCalcSize(w, wParam, lParam);
    case WM_NCHITTEST:
      return NcHitTest(w, PointOf(lParam));
    case WM_NCPAINT:
      return OnNcPaint(w);
    case WM_NCACTIVATE:
      w->ncActive = wParam != 0;
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        InvalidateNonClient(w);
        PaintNonClient(w);
      }
      return TRUE;
    case WM_NCLBUTTONDOWN:
      return NcLButtonDown(w, static_cast<int>(wParam), PointOf(lParam));
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTSYSMENU) {
        Send(w, WM_SYSCOMMAND, SC_CLOSE, lParam);
      } else if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX)) {
        Send(w, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      }
      return 0;
    case WM_SYSCOMMAND:
      return SysCommand(w, wParam, lParam);
    case WM_SETTEXT:
      return OnSetText(w, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
      return OnGetText(w, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND:
      return OnEraseBackground(w, reinterpret_cast<HDC>(wParam));
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SETCURSOR:
      return OnSetCursor(w, reinterpret_cast<HWND>(wParam), static_cast<SHORT>(LOWORD(lParam)), HIWORD(lParam));
    case WM_MOUSEACTIVATE:
      return OnMouseActivate(w, wParam, lParam);
    case WM_ACTIVATE:
      return OnActivate(w, wParam);
    case WM_WINDOWPOSCHANGED:
      return OnWindowPosChanged(w, reinterpret_cast<const WINDOWPOS *>(lParam));
    case WM_SYSKEYDOWN:
      return OnSysKeyDown(w, wParam, lParam);
    case WM_SYSKEYUP:
      if (wParam == VK_F10) Send(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      return OnSysChar(w, wParam, lParam);
    case WM_MOUSEWHEEL:
      if (w->parent && (w->style & WS_CHILD)) return Send(w->parent, Msg, wParam, lParam);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return OnCtlColor(Msg, reinterpret_cast<HDC>(wParam));
    case WM_SETREDRAW:
      // Redrawing is turned off by clearing the visible flag without hiding anything; turning
      // it back on leaves the repainting to the caller.
      if (wParam) {
        w->style |= WS_VISIBLE;
      } else {
        w->style &= ~WS_VISIBLE;
      }
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hWnd) ReleaseCapture();
      return 0;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(w->cls->icon);
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      return -1;  // the list box does its own action for the key
    case WM_GETDLGCODE:
    case WM_GETFONT:
    case WM_SHOWWINDOW:
    case WM_PARENTNOTIFY:
    default:
      return 0;
  }
}

extern "C" LRESULT WINAPI CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!lpPrevWndFunc) return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}
