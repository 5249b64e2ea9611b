// window_internal.h: the core's own records (classes, windows, the handle table) shared by the
// core's files: class.cpp, window.cpp, winpos.cpp, focus.cpp, queue.cpp, input.cpp,
// paint.cpp, nonclient.cpp, defwnd.cpp. Controls and dialogs use user_internal.h instead.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"

namespace user {

struct Class {
  std::string name;  // as registered; looked up case-insensitively
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0, wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr, iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menuName = nullptr;  // kept as given (an integer resource or our own copy)
  std::string menuNameCopy;
  bool global = false;
  int windows = 0;  // live windows of the class
  std::vector<BYTE> extra;
};

struct Window {
  HWND handle = nullptr;
  Class *cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  std::string text;
  HINSTANCE instance = nullptr;
  UINT_PTR id = 0;  // hMenu of a child
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::vector<std::pair<std::string, HANDLE>> props;  // SetProp's list; an atom's key is "#n"

  Window *parent = nullptr;  // null for top-level windows (their parent is the desktop)
  Window *owner = nullptr;   // top-level owner
  std::vector<Window *> children;  // z-order, topmost first

  RECT rect{};    // window rectangle in the parent's client coordinates (screen for top-levels)
  RECT client{};  // client rectangle relative to the window rectangle's top-left

  display::Surface *surface = nullptr;  // top-level windows only
  bool popupSurface = false;

  // Painting: the update area as a rectangle union, in client coordinates.
  RECT update{};
  bool hasUpdate = false;
  bool erase = false;
  bool ncDirty = false;
  bool internalPaint = false;
  bool inPaint = false;
  HDC ownDC = nullptr;

  // State.
  bool created = false;     // WM_CREATE returned
  bool destroying = false;  // WM_DESTROY sent
  bool sizeMoveSent = false;
  bool ncActive = false;
  Window *lastFocus = nullptr;  // top-level: the focus to restore on activation
  RECT restoreRect{};           // before minimize or maximize
  HMENU sysMenu = nullptr;
  int pressedCaptionButton = 0;  // HT code of a caption button held down
};

// ---- handle table (window.cpp) ----
Window *FromHandle(HWND hwnd);        // null (no error set) for a stale or foreign handle
Window *CheckWindow(HWND hwnd);       // as FromHandle, but sets ERROR_INVALID_WINDOW_HANDLE
Window *Desktop();                    // the desktop window's record (never destroyed)
std::vector<Window *> &TopLevels();   // z-order, topmost first
bool IsAncestor(const Window *ancestor, const Window *w);  // strict
Window *TopLevelOf(Window *w);
void ForEachWindow(void (*fn)(Window *, void *), void *ctx);

// ---- geometry (window.cpp) ----
POINT WindowScreenOrigin(const Window *w);  // the window rectangle's top-left on the screen
POINT ClientScreenOrigin(const Window *w);
RECT WindowScreenRect(const Window *w);
RECT ClientScreenRect(const Window *w);
// Where a window's top-left lies on its top-level's surface.
POINT SurfaceOrigin(const Window *w);
// Window and client rectangles from a style (the non-client layout, nonclient.cpp).
RECT ClientFromWindow(const RECT &window, DWORD style, DWORD exStyle);
// The visible part of a window on its surface: clipped by every ancestor's client area.
// `clientOnly` clips to the window's own client area too. Empty when nothing shows.
RECT VisibleSurfaceRect(const Window *w, bool clientOnly);
bool IsReallyVisible(const Window *w);  // the window and all ancestors visible

// ---- classes (class.cpp) ----
Class *FindClass(LPCSTR name, HINSTANCE instance);
HBRUSH ClassBrush(const Class *cls);  // resolves COLOR_x+1 values
void ApplyClassIcon(Window *w);       // sends the class icon to the window's surface

// ---- messages (queue.cpp) ----
LRESULT Send(Window *w, UINT msg, WPARAM wParam, LPARAM lParam);
void RemoveMessagesFor(Window *w);   // posted messages and timers of a dying window
void NoteInputTime(DWORD time, POINT pt);
void QueueInput(const MSG &msg);
void QueueMouseMove(const MSG &msg);  // coalesces with a pending move of the same window
void NotePaintPending();
DWORD Now();
// Waits for a display event (and handles none of them): for modal loops that read raw input.
// What was drawn is presented before it waits.
bool NextDisplayEvent(display::Event *ev, int timeoutMs);
void HandleDisplayEvent(const display::Event &ev);

// ---- painting (paint.cpp) ----
void InvalidateWindow(Window *w, const RECT *clientRect, bool erase, bool children);
void InvalidateNonClient(Window *w);
void InvalidateParentArea(Window *w, const RECT &rectInParent);  // after a child moved or hid
void MarkSurfaceDirty(Window *top, const RECT &surfaceRect);
void PaintNonClient(Window *w);  // WM_NCPAINT through the window's procedure
void ForgetPaint(Window *w);
// A top-level going off the screen uncovers what lies under it: the other top-levels' pixels
// there are put on the screen again at the next flush, without waiting for the display.
void UncoverBeneath(Window *top);

// ---- focus (focus.cpp) ----
void WindowDestroyed(Window *w);          // focus, activation and capture move away
void ActivateAfterHide(Window *w);
// WA_ACTIVE or WA_CLICKACTIVE; `fromDisplay` when the display already gave the surface the focus.
bool ActivateWindow(Window *w, int how, bool fromDisplay = false);
void SurfaceFocusChanged(Window *top, bool in);
// A restored window that is active takes its activation again (focus, active caption).
void ReactivateRestored(Window *top);
// Input that would close a disabled top-level (the manager's close, Alt+F4) closes nothing:
// its enabled popup is activated instead. True when `top` is disabled.
bool RedirectFromDisabled(Window *top);
Window *ActiveWindow();
Window *FocusWindow();
// The focus window's caret (client coordinates) tells the display where text goes, so that an
// input method places its composition window there. Nothing for another window.
void PlaceTextInputSpot(HWND hwnd, const RECT &caret);
Window *CaptureWindow();

// ---- input (input.cpp) ----
void HandlePointerEvent(const display::Event &ev);
void HandleKeyEvent(const display::Event &ev);
// Sets a key's state in both tables (the physical state and the one GetKeyState reports).
void UpdateKeyState(unsigned vk, bool down);
// The table GetKeyState reports.
BYTE *KeyStateTable();
// The physical key state as a queued input message records it, and its adoption into the
// reported state when the message is taken from the queue.
using KeySnapshot = std::array<BYTE, 256>;
void SnapshotKeyState(KeySnapshot *out);
void AdoptKeyState(const KeySnapshot &state);
// The character text of the last WM_KEYDOWN/WM_SYSKEYDOWN handed out, for TranslateMessage.
bool KeyTextFor(const MSG &msg, std::string *text);

// ---- non-client (nonclient.cpp) ----
LRESULT NcHitTest(Window *w, POINT screen);
void NcPaint(Window *w, HDC windowDC);
LRESULT NcLButtonDown(Window *w, int hit, POINT screen);
LRESULT SysCommand(Window *w, WPARAM cmd, LPARAM lParam);
// Moves the window or drags a side of its frame (edges: a WMSZ_ value) with the mouse or keys.
void FrameDragLoop(Window *w, POINT start, bool sizing, int edges, bool keyboard);

// ---- menus (menu.cpp) ----
void UpdateSystemMenu(Window *w);

// ---- position (winpos.cpp) ----
bool SetPos(Window *w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// The window manager's word on a top-level's surface: minimized and restored follow it.
void SurfaceIconified(Window *top);
void SurfaceRestored(Window *top);
void ShowTopLevelSurface(Window *w, bool show);
// Tells the display where the client area lies in the top-level's surface.
void TellClientArea(Window *w);

// Per-thread id of our one thread.
constexpr DWORD kThreadId = 1;

}  // namespace user
