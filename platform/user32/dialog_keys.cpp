// dialog_keys.cpp: the dialog keyboard interface: IsDialogMessage (Tab, arrows, Enter, Esc,
// mnemonics), focusing a control as WM_NEXTDLGCTL does, and the default-button border that
// follows the focus among push buttons.
#include <cwctype>
#include <string>

#include "user32/dialog_internal.h"

namespace user {
namespace {

LRESULT DlgCode(HWND hwnd, WPARAM vk = 0, const MSG *msg = nullptr) {
  return hwnd ? SendMessage(hwnd, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(msg)) : 0;
}

bool IsPushButtonCode(LRESULT code) {
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

bool IsClass(HWND hwnd, const char *name) {
  char buf[32];
  return GetClassName(hwnd, buf, sizeof buf) > 0 && lstrcmpi(buf, name) == 0;
}

// The control's own WS_VISIBLE and WS_DISABLED bits: the order is the same while the dialog
// itself is still hidden (during WM_INITDIALOG).
bool IsUsable(HWND hwnd) {
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// ---- Mnemonics ----

// Decodes one UTF-8 character at text[i], advancing i.
char32_t DecodeAt(const std::string &text, size_t *i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  char32_t c = byte(*i);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra) c &= (0x3F >> extra);
  ++*i;
  for (int k = 0; k < extra && *i < text.size(); ++k, ++*i) c = (c << 6) | (byte(*i) & 0x3F);
  return c;
}

// Lower case for comparing letters: ASCII and Latin-1 whatever the C locale, the rest by towlower.
char32_t FoldCase(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

// The character after the first single '&' ("&&" is a literal ampersand), or 0.
char32_t MnemonicOf(const std::string &text) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (i + 1 >= text.size()) return 0;
      if (text[i + 1] == '&') {
        i += 2;
        continue;
      }
      size_t at = i + 1;
      return DecodeAt(text, &at);
    }
    ++i;
  }
  return 0;
}

enum class MnemonicKind { None, Label, PushButton, OtherButton };

MnemonicKind KindOf(HWND control) {
  LRESULT code = DlgCode(control);
  bool isButtonClass = IsClass(control, "Button");
  DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
  if (isButtonClass && (style & BS_TYPEMASK) == BS_GROUPBOX) return MnemonicKind::Label;
  if (code & DLGC_STATIC) {
    if (IsClass(control, "Static") && (style & SS_NOPREFIX)) return MnemonicKind::None;
    return MnemonicKind::Label;
  }
  if (IsPushButtonCode(code)) return MnemonicKind::PushButton;
  if ((code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) || isButtonClass) return MnemonicKind::OtherButton;
  return MnemonicKind::None;
}

HWND CheckedRadioOfGroup(HWND hDlg, HWND radio);

// Carries out a mnemonic: the search starts after the focused control, so that repeated
// presses cycle through controls that share a letter.
bool RunMnemonic(HWND hDlg, HWND focus, char32_t ch) {
  if (ch == 0) return false;
  std::vector<HWND> controls = DialogControls(hDlg);
  int n = static_cast<int>(controls.size());
  int from = n - 1;
  HWND focusChild = DialogDirectChild(hDlg, focus);
  for (int i = 0; i < n; ++i)
    if (controls[i] == focusChild) from = i;
  char32_t wanted = FoldCase(ch);
  for (int k = 1; k <= n; ++k) {
    int i = (from + k) % n;
    HWND c = controls[i];
    if (!IsUsable(c)) continue;
    MnemonicKind kind = KindOf(c);
    if (kind == MnemonicKind::None) continue;
    char32_t m = MnemonicOf(WholeWindowText(c));
    if (m == 0 || FoldCase(m) != wanted) continue;
    switch (kind) {
      case MnemonicKind::Label:
        // A label hands the focus to the next visible, enabled tab stop after it.
        for (int j = 1; j < n; ++j) {
          HWND next = controls[(i + j) % n];
          if ((GetWindowLong(next, GWL_STYLE) & WS_TABSTOP) && IsUsable(next)) {
            FocusDialogControl(hDlg, CheckedRadioOfGroup(hDlg, next));
            break;
          }
        }
        return true;
      case MnemonicKind::PushButton:
        SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c), BN_CLICKED), reinterpret_cast<LPARAM>(c));
        return true;
      case MnemonicKind::OtherButton:
        FocusDialogControl(hDlg, c);
        SendMessage(c, BM_CLICK, 0, 0);
        return true;
      case MnemonicKind::None:
        break;
    }
  }
  return false;
}

// ---- Keys ----

// Enter: the focused push button, else the default button, else IDOK.
void PressEnter(HWND hDlg, HWND focus, LRESULT code) {
  HWND target = nullptr;
  int id;
  if (IsPushButtonCode(code) && focus && IsWindowEnabled(focus)) {
    target = focus;
    id = GetDlgCtrlID(focus);
  } else {
    LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    target = GetDlgItem(hDlg, id);
  }
  if (target && !IsWindowEnabled(target)) {
    MessageBeep(0);
    return;
  }
  SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(target));
}

// Esc: WM_COMMAND IDCANCEL, with the Cancel button when there is one; a disabled one only beeps.
void PressEscape(HWND hDlg) {
  HWND cancel = GetDlgItem(hDlg, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

bool IsChecked(HWND button) {
  return SendMessage(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Tabbing into a group of radio buttons lands on the checked one, wherever the tab stop is.
HWND CheckedRadioOfGroup(HWND hDlg, HWND radio) {
  if (!(DlgCode(radio) & DLGC_RADIOBUTTON) || IsChecked(radio)) return radio;
  for (HWND c = GetNextDlgGroupItem(hDlg, radio, FALSE); c && c != radio;
       c = GetNextDlgGroupItem(hDlg, c, FALSE))
    if ((DlgCode(c) & DLGC_RADIOBUTTON) && IsChecked(c)) return c;
  return radio;
}

// The next control of the group for an arrow key; static controls take no focus and are passed over.
HWND NextArrowTarget(HWND hDlg, HWND focus, bool previous) {
  HWND start = DialogDirectChild(hDlg, focus);
  HWND next = GetNextDlgGroupItem(hDlg, focus, previous);
  for (HWND first = next; next && next != start && (DlgCode(next) & DLGC_STATIC);) {
    next = GetNextDlgGroupItem(hDlg, next, previous);
    if (next == first) return start;
  }
  return next;
}

bool OnKeyDown(HWND hDlg, const MSG *msg, LRESULT code) {
  HWND focus = msg->hwnd == hDlg ? nullptr : msg->hwnd;
  switch (msg->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      HWND next = GetNextDlgTabItem(hDlg, focus, GetKeyState(VK_SHIFT) < 0);
      if (next && next != DialogDirectChild(hDlg, focus)) next = CheckedRadioOfGroup(hDlg, next);
      if (next) FocusDialogControl(hDlg, next);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return false;
      bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      HWND next = NextArrowTarget(hDlg, focus, previous);
      if (next && next != DialogDirectChild(hDlg, focus)) {
        FocusDialogControl(hDlg, next);
        // Moving through radio buttons checks the one arrived at, as a click would (unless it
        // already checked itself on taking the focus).
        if (IsWindow(next) && (DlgCode(next) & DLGC_RADIOBUTTON) && !IsChecked(next))
          SendMessage(next, BM_CLICK, 0, 0);
      }
      return true;
    }
    case VK_RETURN:
      PressEnter(hDlg, focus, code);
      return true;
    case VK_ESCAPE:
      PressEscape(hDlg);
      return true;
    default:
      return false;
  }
}

bool IsNavigationChar(WPARAM ch) {
  return ch == '\t' || ch == '\r' || ch == '\n' || ch == 0x1B;
}

bool OnChar(HWND hDlg, const MSG *msg, LRESULT code) {
  if (code & DLGC_WANTCHARS) return false;
  // Navigation characters whose keys the dialog has used are not handed on.
  if (IsNavigationChar(msg->wParam)) return !(code & DLGC_WANTTAB) || msg->wParam != '\t';
  if (msg->wParam < 0x20) return false;
  return RunMnemonic(hDlg, msg->hwnd == hDlg ? nullptr : msg->hwnd, static_cast<char32_t>(msg->wParam));
}

void Dispatch(HWND hDlg, const MSG *msg) {
  HWND before = GetFocus();
  TranslateMessage(msg);
  DispatchMessage(msg);
  // A click that focused a control moves the default border too.
  HWND after = GetFocus();
  if (after != before && IsWindow(hDlg) && after && IsChild(hDlg, after)) TrackDefaultButton(hDlg, after);
}

}  // namespace

void SetDefaultButtonStyle(HWND button, bool isDefault) {
  DWORD style = static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
  WPARAM newStyle = (style & 0xFFFF & ~BS_TYPEMASK) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  SendMessage(button, BM_SETSTYLE, newStyle, TRUE);
}

HWND DialogDirectChild(HWND hDlg, HWND hwnd) {
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(hwnd);
    if (parent == hDlg) return hwnd;
    // A control of a page (a WS_EX_CONTROLPARENT child) inside the dialog.
    if ((GetWindowLong(parent, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && IsChild(hDlg, parent)) return hwnd;
    hwnd = parent;
  }
  return nullptr;
}

void TrackDefaultButton(HWND hDlg, HWND focus) {
  HWND focusChild = DialogDirectChild(hDlg, focus);
  HWND holder = nullptr;
  if (focusChild && IsPushButtonCode(DlgCode(focusChild))) {
    holder = focusChild;
  } else {
    LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    HWND defButton = HIWORD(def) == DC_HASDEFID ? GetDlgItem(hDlg, LOWORD(def)) : nullptr;
    if (defButton && IsPushButtonCode(DlgCode(defButton))) holder = defButton;
  }
  for (HWND c : DialogControls(hDlg)) {
    if (c != holder && (DlgCode(c) & DLGC_DEFPUSHBUTTON)) SetDefaultButtonStyle(c, false);
  }
  if (holder && (DlgCode(holder) & DLGC_UNDEFPUSHBUTTON)) SetDefaultButtonStyle(holder, true);
}

void FocusDialogControl(HWND hDlg, HWND control) {
  if (!control) return;
  SetFocus(control);
  TrackDefaultButton(hDlg, control);
  // The window that took the focus may be inside the control (a combo box's edit field).
  HWND focus = GetFocus();
  if (!focus || !IsChild(hDlg, focus)) focus = control;
  if (DlgCode(focus) & DLGC_HASSETSEL) SendMessage(focus, EM_SETSEL, 0, -1);
  if (DialogState *state = FindDialogState(hDlg)) state->savedFocus = focus;
}

}  // namespace user

extern "C" BOOL WINAPI IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
  if (!lpMsg || !hDlg || !IsWindow(hDlg)) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  switch (lpMsg->message) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR: {
      // The focused control says which keys it keeps for itself.
      LRESULT code = user::DlgCode(lpMsg->hwnd, lpMsg->wParam, lpMsg);
      if (code & DLGC_WANTMESSAGE) break;
      if (lpMsg->message == WM_KEYDOWN && user::OnKeyDown(hDlg, lpMsg, code)) return TRUE;
      if (lpMsg->message == WM_CHAR && user::OnChar(hDlg, lpMsg, code)) return TRUE;
      if (lpMsg->message == WM_SYSCHAR && user::RunMnemonic(hDlg, lpMsg->hwnd == hDlg ? nullptr : lpMsg->hwnd,
                                                            static_cast<char32_t>(lpMsg->wParam)))
        return TRUE;
      break;
    }
    default:
      break;
  }
  // Everything else for the dialog is translated and dispatched here.
  user::Dispatch(hDlg, lpMsg);
  return TRUE;
}
