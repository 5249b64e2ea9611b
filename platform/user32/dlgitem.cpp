// dlgitem.cpp: the dialog item functions: finding controls by id, their text and numbers,
// check and radio buttons, dialog units, and the tab and group order.
// Tab and group order run over the dialog's controls, with those of WS_EX_CONTROLPARENT pages in their place.
#include <cstdio>
#include <string>

#include "user32/dialog_internal.h"

namespace user {

std::string WholeWindowText(HWND hwnd) {
  // A window procedure answers WM_GETTEXTLENGTH itself, so a negative answer counts as none.
  int length = GetWindowTextLength(hwnd);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  int got = GetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

namespace {

// The control's own WS_VISIBLE and WS_DISABLED bits: the order is the same while the dialog
// itself is still hidden (during WM_INITDIALOG).
bool IsUsable(HWND hwnd) {
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

DWORD StyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

// Where a tab or group search starts: the dialog's controls, hCtl's control among them (null
// when hCtl is null or not in the dialog) and its index; without one, the last control going
// forward and the first going back, so that the search begins at the first or the last.
// False when the dialog has no controls, or (with the error set) is not a window.
bool StartOfSearch(HWND hDlg, HWND hCtl, BOOL bPrevious, std::vector<HWND> *controls, HWND *start, int *at) {
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *controls = DialogControls(hDlg);
  int n = static_cast<int>(controls->size());
  if (n == 0) return false;
  *start = hCtl ? DialogDirectChild(hDlg, hCtl) : nullptr;
  *at = bPrevious ? 0 : n - 1;
  if (*start) {
    for (int i = 0; i < n; ++i)
      if ((*controls)[i] == *start) *at = i;
  }
  return true;
}

// Reads the whole text of a control (GetDlgItemInt has no length limit of its own).
bool ItemText(HWND hDlg, int id, std::string *text) {
  HWND item = GetDlgItem(hDlg, id);
  if (!item) return false;
  *text = WholeWindowText(item);
  return true;
}

// Spaces, an optional '-' (signed only), one or more digits, spaces; nothing else.
bool ParseDialogInt(const std::string &text, bool isSigned, UINT *value) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (isSigned && i < n && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= n || text[i] < '0' || text[i] > '9') return false;
  unsigned long long magnitude = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;
  if (isSigned) {
    long long v = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (v > 2147483647LL || v < -2147483648LL) return false;
    *value = static_cast<UINT>(static_cast<int>(v));
  } else {
    *value = static_cast<UINT>(magnitude);
  }
  return true;
}

}  // namespace
}  // namespace user

using user::IsUsable;
using user::StyleOf;

extern "C" HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Ids are compared as the template stores them (a WORD: -1 is 0xFFFF).
    if (static_cast<int>(GetWindowLongPtr(child, GWLP_ID)) == nIDDlgItem ||
        (nIDDlgItem < 0 && (GetWindowLongPtr(child, GWLP_ID) & 0xFFFF) == (nIDDlgItem & 0xFFFF)))
      return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

extern "C" UINT WINAPI GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) {
    if (lpString && cchMax > 0) lpString[0] = '\0';
    return 0;
  }
  int got = GetWindowText(item, lpString, cchMax);
  return got > 0 ? static_cast<UINT>(got) : 0;
}

extern "C" BOOL WINAPI SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowText(item, lpString) : FALSE;
}

extern "C" UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned) {
  std::string text;
  UINT value = 0;
  bool ok = user::ItemText(hDlg, nIDDlgItem, &text) && user::ParseDialogInt(text, bSigned != FALSE, &value);
  if (lpTranslated) *lpTranslated = ok ? TRUE : FALSE;
  return ok ? value : 0;
}

extern "C" BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  char text[16];
  if (bSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(uValue));
  else
    std::snprintf(text, sizeof text, "%u", uValue);
  return SetDlgItemText(hDlg, nIDDlgItem, text);
}

extern "C" LRESULT WINAPI SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                             LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessage(item, Msg, wParam, lParam) : 0;
}

extern "C" BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item) return FALSE;
  SendMessage(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

extern "C" UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

extern "C" BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                        int nIDCheckButton) {
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    int id = static_cast<int>(GetWindowLongPtr(child, GWLP_ID));
    if (id >= nIDFirstButton && id <= nIDLastButton)
      SendMessage(child, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

extern "C" long WINAPI GetDialogBaseUnits(void) {
  user::BaseUnits units = user::SystemBaseUnits();
  return MAKELONG(units.x, units.y);
}

extern "C" BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  if (!lpRect || !IsWindow(hDlg)) {
    SetLastError(lpRect ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  user::BaseUnits units;
  if (const user::DialogState *state = user::FindDialogState(hDlg)) {
    units = state->units;
  } else {
    HFONT font = reinterpret_cast<HFONT>(SendMessage(hDlg, WM_GETFONT, 0, 0));
    units = font ? user::MeasureBaseUnits(font) : user::SystemBaseUnits();
  }
  lpRect->left = MulDiv(lpRect->left, units.x, 4);
  lpRect->right = MulDiv(lpRect->right, units.x, 4);
  lpRect->top = MulDiv(lpRect->top, units.y, 8);
  lpRect->bottom = MulDiv(lpRect->bottom, units.y, 8);
  return TRUE;
}

// The next (or previous) visible, enabled WS_TABSTOP control, wrapping around. With hCtl null
// the search starts past the last control (so forward gives the first tab stop). When no other
// control qualifies, hCtl itself comes back.
extern "C" HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> controls;
  HWND start;
  int from;
  if (!user::StartOfSearch(hDlg, hCtl, bPrevious, &controls, &start, &from)) return nullptr;
  int n = static_cast<int>(controls.size());
  int step = bPrevious ? -1 : 1;
  for (int k = 1; k <= n; ++k) {
    int i = ((from + step * k) % n + n) % n;
    HWND c = controls[i];
    if (c == start) break;
    if ((StyleOf(c) & WS_TABSTOP) && IsUsable(c)) return c;
  }
  return start ? hCtl : nullptr;
}

// The next (or previous) visible, enabled control of hCtl's group, wrapping within the group.
// A group runs from a WS_GROUP control up to the next one, in template order.
extern "C" HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> controls;
  HWND start;
  int at;
  if (!user::StartOfSearch(hDlg, hCtl, bPrevious, &controls, &start, &at)) return nullptr;
  int n = static_cast<int>(controls.size());
  int first = at;
  while (first > 0 && !(StyleOf(controls[first]) & WS_GROUP)) --first;
  int end = at + 1;
  while (end < n && !(StyleOf(controls[end]) & WS_GROUP)) ++end;
  int size = end - first;
  int step = bPrevious ? -1 : 1;
  for (int k = 1; k < size; ++k) {
    int i = first + (((at - first) + step * k) % size + size) % size;
    if (IsUsable(controls[i])) return controls[i];
  }
  if (start) return hCtl;
  return IsUsable(controls[at]) ? controls[at] : nullptr;
}
