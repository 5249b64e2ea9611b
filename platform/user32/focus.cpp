// focus.cpp: the keyboard focus, window activation and the mouse capture. Activation sends
// WM_ACTIVATEAPP (when the application itself changes state), WM_NCACTIVATE and WM_ACTIVATE;
// a top-level remembers its focus window across activations; a disabled owner passes
// activation to its enabled owned popup. The display's FocusIn/FocusOut drive activation.
#include <windows.h>

#include <algorithm>

#include "user32/user_internal.h"
#include "user32/window_internal.h"

namespace user {
namespace {

Window *focus = nullptr;
Window *active = nullptr;
Window *capture = nullptr;
bool appActive = false;


HWND H(Window *w) { return w ? w->handle : nullptr; }

void SendActivateApp(bool on, Window *other) {
  std::vector<HWND> tops;
  for (Window *t : TopLevels()) tops.push_back(t->handle);
  for (HWND h : tops)
    if (Window *t = FromHandle(h)) Send(t, WM_ACTIVATEAPP, on ? TRUE : FALSE, 0);
}

// Moves the focus; both windows get told. `to` may be null.
void MoveFocus(Window *to) {
  Window *from = focus;
  if (from == to) return;
  focus = to;
  if (to) {
    if (Window *top = TopLevelOf(to)) top->lastFocus = to;
  }
  if (from && FromHandle(from->handle) == from) Send(from, WM_KILLFOCUS, reinterpret_cast<WPARAM>(H(to)), 0);
  if (to && focus == to && FromHandle(to->handle) == to)
    Send(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(from && FromHandle(from->handle) == from ? from->handle : nullptr), 0);
  if (to && focus == to && FromHandle(to->handle) == to)
    NotifyWinEvent(EVENT_OBJECT_FOCUS, to->handle, OBJID_CLIENT, CHILDID_SELF);
}

// The enabled, visible popup owned by `w` that should take activation in its place.
Window *EnabledPopupOf(Window *w) {
  for (int depth = 0; w && (w->style & WS_DISABLED) && depth < 16; ++depth) {
    Window *found = nullptr;
    for (Window *t : TopLevels())
      if (t->owner == w && (t->style & WS_VISIBLE)) {
        found = t;
        break;
      }
    if (!found) return nullptr;
    w = found;
  }
  return (w && !(w->style & WS_DISABLED)) ? w : nullptr;
}

void Deactivate(Window *old, Window *next) {
  if (!old) return;
  HWND h = old->handle;
  old->ncActive = false;
  Send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(H(next)));
  if (FromHandle(h) != old) return;
  Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0),
       reinterpret_cast<LPARAM>(H(next)));
}

}  // namespace

Window *ActiveWindow() { return active; }
Window *FocusWindow() { return focus; }
Window *CaptureWindow() { return capture; }

void PlaceTextInputSpot(HWND hwnd, const RECT &caret) {
  Window *w = FromHandle(hwnd);
  if (!w || w != focus) return;
  Window *top = TopLevelOf(w);
  if (!top->surface) return;
  POINT client = ClientScreenOrigin(w), origin = WindowScreenOrigin(top);
  display::SetTextInputSpot(top->surface, client.x - origin.x + caret.left, client.y - origin.y + caret.top,
                            caret.bottom - caret.top);
}

bool ActivateWindow(Window *w, int how, bool fromDisplay) {
  if (!w) return false;
  w = TopLevelOf(w);
  // The display focused a disabled owner (a window manager's click-to-focus while a modal
  // dialog is up): the keyboard goes on to the popup that takes its place.
  bool redirected = false;
  if (w->style & WS_DISABLED) {
    Window *popup = EnabledPopupOf(w);
    if (!popup) return false;
    w = popup;
    redirected = fromDisplay;
    fromDisplay = false;
  }
  if (w->popupSurface) return false;
  if (w == active) {
    if (!appActive) appActive = true;
    if (redirected && w->surface && (w->style & WS_VISIBLE)) display::SetFocus(w->surface);
    return true;
  }
  Window *old = active;
  HWND h = w->handle;
  active = w;
  // Activation brings the window to the top of the z-order.
  auto &tops = TopLevels();
  auto it = std::find(tops.begin(), tops.end(), w);
  if (it != tops.end()) {
    tops.erase(it);
    tops.insert(tops.begin(), w);
  }
  if (old && FromHandle(old->handle) == old) {
    Deactivate(old, w);
  }
  if (!appActive) {
    appActive = true;
    SendActivateApp(true, old);
  }
  if (FromHandle(h) != w || active != w) return false;
  w->ncActive = true;
  Send(w, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(H(old)));
  if (FromHandle(h) != w || active != w) return false;
  Send(w, WM_ACTIVATE, MAKEWPARAM(how, (w->style & WS_MINIMIZE) ? 1 : 0),
       reinterpret_cast<LPARAM>(old && FromHandle(old->handle) == old ? old->handle : nullptr));
  if (FromHandle(h) != w) return false;
  if (w->surface && (w->style & WS_VISIBLE) && !fromDisplay) display::SetFocus(w->surface);
  NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, h, OBJID_WINDOW, CHILDID_SELF);
  return true;
}

// When the application loses the display's focus: everything deactivates, the focus window
// is told, and both are remembered for when it comes back.
void SurfaceFocusChanged(Window *top, bool in) {
  if (in) {
    if (top && (top != active || !appActive)) {
      if (top == active) {
        // Coming back to the same window: the app reactivates.
        active = nullptr;
      }
      ActivateWindow(top, WA_ACTIVE, true);
    }
    return;
  }
  if (!top || top != active) return;
  Window *old = active;
  Deactivate(old, nullptr);
  if (focus) {
    Window *f = focus;
    focus = nullptr;
    if (FromHandle(f->handle) == f) Send(f, WM_KILLFOCUS, 0, 0);
  }
  active = nullptr;
  if (appActive) {
    appActive = false;
    SendActivateApp(false, nullptr);
  }
}

void ReactivateRestored(Window *top) {
  if (top != active || !appActive) return;  // the manager's focus, when it comes, activates it
  HWND h = top->handle;
  top->ncActive = true;
  Send(top, WM_NCACTIVATE, TRUE, 0);
  if (FromHandle(h) != top || active != top) return;
  Send(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
}

bool RedirectFromDisabled(Window *top) {
  if (!top || !(top->style & WS_DISABLED)) return false;
  if (Window *popup = EnabledPopupOf(top)) {
    HWND h = popup->handle;
    ActivateWindow(popup, WA_ACTIVE);
    if (FromHandle(h) == popup && popup->surface && (popup->style & WS_VISIBLE)) display::SetFocus(popup->surface);
  }
  return true;
}

void ActivateAfterHide(Window *w) {
  if (focus && (focus == w || IsAncestor(w, focus)) && w->parent) {
    // A hidden child gives the focus back to its parent.
    SetFocus(w->parent->handle);
  }
  if (w->parent || w != active) return;
  // The owner if it can take it, else the next visible enabled top-level.
  Window *next = nullptr;
  if (w->owner && (w->owner->style & WS_VISIBLE) && !(w->owner->style & WS_DISABLED)) next = w->owner;
  if (!next)
    for (Window *t : TopLevels())
      if (t != w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !t->popupSurface && !t->destroying) {
        next = t;
        break;
      }
  if (next) {
    ActivateWindow(next, WA_ACTIVE);
  } else {
    Deactivate(w, nullptr);
    active = nullptr;
    if (focus) MoveFocus(nullptr);
  }
}

void WindowDestroyed(Window *w) {
  if (capture == w) {
    capture = nullptr;
    Send(w, WM_CAPTURECHANGED, 0, 0);
  }
  if (w->parent == nullptr) {
    if (active == w) ActivateAfterHide(w);
    if (active == w) active = nullptr;
  }
  if (focus == w) {
    // The focus window is going: the focus moves to its parent if that lives on.
    Window *p = w->parent;
    while (p && p->destroying) p = p->parent;
    focus = nullptr;
    if (p && FromHandle(p->handle) == p) MoveFocus(p);
  }
  for (Window *t : TopLevels())
    if (t->lastFocus == w || (t->lastFocus && IsAncestor(w, t->lastFocus))) t->lastFocus = nullptr;
  for (Window *t : TopLevels())
    if (t->owner == w) t->owner = nullptr;
}

}  // namespace user

using namespace user;

extern "C" HWND WINAPI GetFocus(void) { return H(focus); }
extern "C" HWND WINAPI GetActiveWindow(void) { return H(active); }
extern "C" HWND WINAPI GetForegroundWindow(void) { return H(active); }
extern "C" HWND WINAPI GetCapture(void) { return H(capture); }

extern "C" HWND WINAPI SetFocus(HWND hWnd) {
  HWND previous = H(focus);
  if (!hWnd) {
    MoveFocus(nullptr);
    return previous;
  }
  Window *w = CheckWindow(hWnd);
  if (!w) return nullptr;
  // A window in a disabled or minimized chain cannot take the focus.
  for (Window *a = w; a; a = a->parent)
    if (a->style & WS_DISABLED) return nullptr;
  Window *top = TopLevelOf(w);
  if (top != active) {
    if (!ActivateWindow(top, WA_ACTIVE)) return nullptr;
    if (!FromHandle(hWnd)) return nullptr;
  }
  previous = H(focus);
  MoveFocus(w);
  return previous;
}

extern "C" HWND WINAPI SetActiveWindow(HWND hWnd) {
  HWND previous = H(active);
  Window *w = CheckWindow(hWnd);
  if (!w) return nullptr;
  if (w->parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!ActivateWindow(w, WA_ACTIVE)) return nullptr;
  return previous;
}

extern "C" BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  Window *w = CheckWindow(hWnd);
  if (!w) return FALSE;
  return ActivateWindow(TopLevelOf(w), WA_ACTIVE) ? TRUE : FALSE;
}

extern "C" HWND WINAPI SetCapture(HWND hWnd) {
  HWND previous = H(capture);
  Window *w = CheckWindow(hWnd);
  if (!w) return nullptr;
  if (capture == w) return previous;
  Window *old = capture;
  capture = w;
  if (old && FromHandle(old->handle) == old) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return previous;
}

extern "C" BOOL WINAPI ReleaseCapture(void) {
  Window *old = capture;
  capture = nullptr;
  if (old && FromHandle(old->handle) == old) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}
