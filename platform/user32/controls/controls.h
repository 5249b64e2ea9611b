// controls.h: what the standard controls share: their state slot, parent notifications, the
// colours asked of the parent, and UTF-8 stepping. Internal to user32; not the platform's interface.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "kernel32/utf8.h"
#include "user32/user_internal.h"

namespace user {

// Every control keeps a pointer to its state record in its first window extra bytes, so that
// GWLP_USERDATA stays free for the program (which may subclass a control and use it).
constexpr int kControlExtraBytes = sizeof(void *);

template <class State>
State *ControlState(HWND hwnd) {
  return reinterpret_cast<State *>(GetWindowLongPtr(hwnd, 0));
}
template <class State>
void SetControlState(HWND hwnd, State *state) {
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
}

inline DWORD ControlStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// Sends WM_COMMAND(id, code) with the control's handle to its parent, as every control notifies.
inline void NotifyParent(HWND hwnd, int code) {
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Asks the parent for the brush (and text colours set into hdc) with WM_CTLCOLORxxx. A parent that
// answers nothing gets the platform's defaults: the window colours for edits and lists, the
// button face for the rest.
inline HBRUSH ControlColors(HWND hwnd, HDC hdc, UINT ctlColorMessage) {
  bool windowColours = ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX;
  SetTextColor(hdc, GetSysColor(windowColours ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(hdc, GetSysColor(windowColours ? COLOR_WINDOW : COLOR_BTNFACE));
  HWND parent = GetParent(hwnd);
  HBRUSH brush = nullptr;
  if (parent)
    brush = reinterpret_cast<HBRUSH>(
        SendMessage(parent, ctlColorMessage, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
  if (!brush) brush = GetSysColorBrush(windowColours ? COLOR_WINDOW : COLOR_BTNFACE);
  return brush;
}

// The control's font, or the system font when none was set (WM_GETFONT answers null then).
inline HFONT FontOrSystem(HFONT font) {
  return font ? font : SystemFont();
}

// UTF-8 stepping: positions are byte offsets that never fall inside a character.
using kernel32::IsUtf8Continuation;
inline size_t NextCharBoundary(std::string_view s, size_t pos) {
  if (pos >= s.size()) return s.size();
  ++pos;
  while (pos < s.size() && IsUtf8Continuation(static_cast<unsigned char>(s[pos]))) ++pos;
  return pos;
}
inline size_t PrevCharBoundary(std::string_view s, size_t pos) {
  if (pos == 0) return 0;
  if (pos > s.size()) pos = s.size();
  --pos;
  while (pos > 0 && IsUtf8Continuation(static_cast<unsigned char>(s[pos]))) --pos;
  return pos;
}
// Moves pos back to the start of the character it falls in.
inline size_t SnapToCharBoundary(std::string_view s, size_t pos) {
  if (pos >= s.size()) return s.size();
  while (pos > 0 && IsUtf8Continuation(static_cast<unsigned char>(s[pos]))) --pos;
  return pos;
}
// The longest prefix of s of at most maxBytes bytes that ends on a character boundary.
inline size_t CutToCharBoundary(std::string_view s, size_t maxBytes) {
  if (maxBytes >= s.size()) return s.size();
  return SnapToCharBoundary(s, maxBytes);
}

// Copies text into a caller's buffer of cchMax bytes as WM_GETTEXT does: cut to fit (on a
// character boundary), always terminated; returns the bytes copied without the terminator.
inline LRESULT CopyTextOut(std::string_view text, WPARAM cchMax, LPSTR buffer) {
  if (!buffer || cchMax == 0) return 0;
  size_t n = CutToCharBoundary(text, static_cast<size_t>(cchMax) - 1);
  text.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

// The child of `parent` with control ID `id`, or null (the dialog manager's GetDlgItem, found
// here from the window tree so that the controls stand on the core alone).
inline HWND ChildWithId(HWND parent, int id) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgCtrlID(child) == id) return child;
  return nullptr;
}

// True when hwnd is of the named built-in class (by name, so that a subclassed control still counts).
inline bool IsOfClass(HWND hwnd, const char *name) {
  char cls[32];
  if (!hwnd || !GetClassName(hwnd, cls, sizeof cls)) return false;
  return lstrcmpi(cls, name) == 0;
}

// Case-insensitive prefix and equality tests for the list and combo box searches (ASCII
// letters fold; other bytes compare exactly).
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

// A combo box's dropped list ("ComboLBox", created with the combo's handle as its creation
// parameter) reports what the user does in it to the combo box (combobox.cpp).
// SelectionChanged: by the keyboard (the combo shows it and notifies); Hot: the pointer moved
// over an item (only the list shows it); Chosen: a click or Enter picked the selection;
// Cancel: a press outside the list; ButtonReleased: the press that dropped the list ended.
enum class ComboListEventKind { SelectionChanged, Hot, Chosen, Cancel, ButtonReleased };
void ComboListEvent(HWND combo, ComboListEventKind kind, int index);
// Sent by the combo box to its list when it drops it: wParam TRUE when a mouse press dropped it,
// so that the release of that press chooses nothing.
constexpr UINT kComboListDropped = WM_USER + 0x200;

// Registers a control class with the core: global, double clicks, the state slot.
void RegisterControlClass(const char *name, WNDPROC proc, UINT extraStyle = 0, LPCSTR cursor = IDC_ARROW);

}  // namespace user
