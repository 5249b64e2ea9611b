// dialog.cpp: dialog creation from templates, the dialog class "#32770" and its window
// procedure DefDlgProc, modal dialogs (DialogBox*) and EndDialog.
// Left out: template menus (no LoadMenu in this layer: such templates fail) and DS_CONTEXTHELP.
//
// Sections: the per-dialog record; dialog units; creation; DefDlgProc; the modal loop; the public entry
// points.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "user32/dialog_internal.h"
#include "user32/user_internal.h"

namespace user {

// ---- The per-dialog record ----

namespace {
// Shared so that a modal loop keeps its dialog's result even when the window is destroyed under it.
std::unordered_map<HWND, std::shared_ptr<DialogState>> &Dialogs() {
  static std::unordered_map<HWND, std::shared_ptr<DialogState>> dialogs;
  return dialogs;
}

std::shared_ptr<DialogState> SharedDialogState(HWND hDlg) {
  auto it = Dialogs().find(hDlg);
  return it == Dialogs().end() ? nullptr : it->second;
}

void ForgetDialog(HWND hDlg) {
  auto it = Dialogs().find(hDlg);
  if (it == Dialogs().end()) return;
  if (it->second->ownsFont && it->second->font) DeleteObject(it->second->font);
  it->second->font = nullptr;
  Dialogs().erase(it);
}
}  // namespace

DialogState *FindDialogState(HWND hDlg) {
  auto it = Dialogs().find(hDlg);
  return it == Dialogs().end() ? nullptr : it->second.get();
}

namespace {
// A WS_EX_CONTROLPARENT child (a DS_CONTROL page) is no control itself: its own controls take
// its place in the order, when it is visible and enabled.
void CollectControls(HWND parent, std::vector<HWND> *controls, int depth) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLong(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && depth < 16) {
      DWORD style = static_cast<DWORD>(GetWindowLong(child, GWL_STYLE));
      if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) CollectControls(child, controls, depth + 1);
      continue;
    }
    controls->push_back(child);
  }
}
}  // namespace

std::vector<HWND> DialogControls(HWND hDlg) {
  std::vector<HWND> controls;
  CollectControls(hDlg, &controls, 0);
  return controls;
}

// ---- Dialog units ----

BaseUnits MeasureBaseUnits(HFONT font) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  BaseUnits units{8, 16};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICA tm{};
  SIZE extent{};
  if (GetTextMetrics(dc, &tm) && GetTextExtentPoint32(dc, kLetters, 52, &extent) && tm.tmHeight > 0 &&
      extent.cx > 0) {
    // The average width of the letters, rounded: never tmAveCharWidth, which is about an "x".
    units.x = (extent.cx / 26 + 1) / 2;
    units.y = tm.tmHeight;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return units;
}

BaseUnits SystemBaseUnits() {
  static BaseUnits units = MeasureBaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  return units;
}

namespace {

// ---- Creation ----

HFONT CreateTemplateFont(const DialogTemplateInfo &info) {
  HDC dc = CreateCompatibleDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) DeleteDC(dc);
  if (dpi <= 0) dpi = 96;
  int weight = info.weight ? info.weight : FW_NORMAL;
  return CreateFont(-MulDiv(info.pointSize, dpi, 72), 0, 0, 0, weight, info.italic, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                    info.faceName.c_str());
}

RECT UnitsToPixels(const BaseUnits &u, int x, int y, int cx, int cy) {
  RECT rc;
  rc.left = MulDiv(x, u.x, 4);
  rc.top = MulDiv(y, u.y, 8);
  rc.right = rc.left + MulDiv(cx, u.x, 4);
  rc.bottom = rc.top + MulDiv(cy, u.y, 8);
  return rc;
}

// The dialog's window rectangle: the template gives the client area, the frame goes around it.
// Top-level dialogs are placed relative to the owner's client area (screen with DS_ABSALIGN),
// centred with DS_CENTER, and kept on the screen.
RECT PlaceDialog(const DialogTemplateInfo &info, const BaseUnits &units, HWND owner, DWORD style,
                 DWORD exStyle) {
  RECT client = UnitsToPixels(units, info.x, info.y, info.cx, info.cy);
  RECT frame = client;
  OffsetRect(&frame, -frame.left, -frame.top);
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  POINT origin{client.left, client.top};
  if (style & WS_CHILD) {
    return RECT{origin.x + frame.left, origin.y + frame.top, origin.x + frame.left + width,
                origin.y + frame.top + height};
  }
  if (owner && !(info.style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
  int left = origin.x + frame.left, top = origin.y + frame.top;
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  if (info.style & DS_CENTER) {
    left = (screenW - width) / 2;
    top = (screenH - height) / 2;
  } else if (info.style & DS_CENTERMOUSE) {
    POINT pt{};
    GetCursorPos(&pt);
    left = pt.x - width / 2;
    top = pt.y - height / 2;
  }
  if (screenW > 0 && screenH > 0) {
    if (left + width > screenW) left = screenW - width;
    if (top + height > screenH) top = screenH - height;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
  }
  return RECT{left, top, left + width, top + height};
}

// The text a control is created with: its title, or for a resource ordinal "#<id>", the
// platform's string form of an integer resource name (an SS_ICON static's icon).
std::string ItemText(const DialogItem &item) {
  if (item.title.isOrdinal) return "#" + std::to_string(item.title.ordinal);
  return item.title.text;
}

HWND CreateDialogFromInfo(HINSTANCE hInstance, const DialogTemplateInfo &info, HWND hWndParent, DLGPROC proc,
                          LPARAM param, bool modal) {
  if (!Initialize()) return nullptr;
  if (info.menu.isOrdinal || !info.menu.text.empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);  // no menu resources in this layer
    return nullptr;
  }
  // The caption's help button is not offered: such templates fail rather than make something else.
  if (info.style & DS_CONTEXTHELP) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  std::string classStorage;
  const char *className = "#32770";
  if (info.className.isOrdinal) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);  // class atoms are not looked up here
    return nullptr;
  }
  if (!info.className.text.empty()) className = info.className.text.c_str();

  DWORD style = info.style;
  DWORD exStyle = info.exStyle;
  if (style & DS_CONTROL) {
    // A page inside another dialog: no caption, and its controls join the parent's order.
    style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;  // what system-modal means in Win32
  HWND owner = hWndParent;
  if (!(style & WS_CHILD) && owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD))
    owner = GetAncestor(owner, GA_ROOT);

  auto state = std::make_shared<DialogState>();
  state->modal = modal;
  if (info.hasFont) {
    state->font = CreateTemplateFont(info);
    state->ownsFont = state->font != nullptr;
  }
  // Without a template font: the system font, or with DS_FIXEDSYS the fixed system font.
  if (!state->font && (info.style & DS_FIXEDSYS))
    state->font = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
  state->units = state->font ? MeasureBaseUnits(state->font) : SystemBaseUnits();

  RECT rc = PlaceDialog(info, state->units, owner, style, exStyle);
  HWND hDlg = CreateWindowEx(exStyle, className, info.title.c_str(), style & ~WS_VISIBLE, rc.left, rc.top,
                             rc.right - rc.left, rc.bottom - rc.top, owner, nullptr, hInstance,
                             reinterpret_cast<LPVOID>(param));
  if (!hDlg) {
    if (state->ownsFont) DeleteObject(state->font);
    return nullptr;
  }
  Dialogs()[hDlg] = state;
  SetWindowLongPtr(hDlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

  if (state->font) SendMessage(hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  if (!IsWindow(hDlg)) return nullptr;

  for (const DialogItem &item : info.items) {
    std::string storage;
    const char *itemClass = TemplateClassName(item.className, &storage);
    HWND control = nullptr;
    if (itemClass) {
      RECT crc = UnitsToPixels(state->units, item.x, item.y, item.cx, item.cy);
      std::string text = ItemText(item);
      DWORD itemStyle = (item.style | WS_CHILD) & ~WS_POPUP;
      control = CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass, text.c_str(), itemStyle,
                               crc.left, crc.top, crc.right - crc.left, crc.bottom - crc.top, hDlg,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), hInstance,
                               const_cast<BYTE *>(item.creationData));
    }
    if (!IsWindow(hDlg)) return nullptr;
    if (!control) {
      if (info.style & DS_NOFAILCREATE) continue;
      DestroyWindow(hDlg);
      if (!itemClass) SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (state->font) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    if (state->defId == 0 && (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      state->defId = static_cast<int>(item.id);
  }

  HWND focus = GetNextDlgTabItem(hDlg, nullptr, FALSE);
  // Activation during WM_INITDIALOG (the procedure calling SetFocus) restores nothing yet.
  state->initializing = true;
  LRESULT setFocus = SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
  if (!IsWindow(hDlg)) return nullptr;
  state->initializing = false;
  state->savedFocus = focus;
  if (setFocus && !state->ended) {
    // TRUE: the focus goes to the control named in wParam, or if the procedure destroyed it,
    // to the first tab stop as the dialog now stands.
    if (!IsWindow(focus) || !IsChild(hDlg, focus)) focus = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    if (focus) FocusDialogControl(hDlg, focus);
  } else {
    // The procedure placed the focus itself: that is what activation brings back.
    HWND placed = GetFocus();
    if (placed && IsChild(hDlg, placed)) state->savedFocus = placed;
  }
  if ((style & WS_VISIBLE) && !modal && !state->ended) {
    ShowWindow(hDlg, SW_SHOWNORMAL);
    if (IsWindow(hDlg)) UpdateWindow(hDlg);
  }
  return IsWindow(hDlg) ? hDlg : nullptr;
}

bool LoadTemplate(HINSTANCE hInstance, LPCSTR name, DialogTemplateInfo *info) {
  HRSRC res = FindResource(hInstance, name, RT_DIALOG);
  if (!res) return false;
  HGLOBAL data = LoadResource(hInstance, res);
  const void *bytes = data ? LockResource(data) : nullptr;
  DWORD size = SizeofResource(hInstance, res);
  if (!bytes || !ParseDialogTemplate(bytes, size, info)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  return true;
}

bool ParseIndirect(LPCDLGTEMPLATE tmpl, DialogTemplateInfo *info) {
  // An in-memory template carries no size: it is read up to where it says it ends.
  if (!tmpl || !ParseDialogTemplate(tmpl, static_cast<size_t>(-1) / 2, info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// ---- DefDlgProc's default handling ----

bool IsDirectResult(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

void SaveFocus(HWND hDlg, DialogState *state) {
  HWND focus = GetFocus();
  if (state && focus && IsChild(hDlg, focus)) state->savedFocus = focus;
}

// The focus goes back to the last focused control, else to the first tab stop, else to the first control.
void RestoreFocus(HWND hDlg, DialogState *state) {
  if (state && state->initializing) return;
  HWND target = nullptr;
  if (state && state->savedFocus && IsWindow(state->savedFocus) && IsChild(hDlg, state->savedFocus))
    target = state->savedFocus;
  if (!target) target = GetNextDlgTabItem(hDlg, nullptr, FALSE);
  if (!target) target = GetWindow(hDlg, GW_CHILD);
  if (target) FocusDialogControl(hDlg, target);
}

LRESULT OnEraseBackground(HWND hDlg, HDC hdc) {
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessage(hDlg, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hDlg)));
  if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
  RECT rc;
  GetClientRect(hDlg, &rc);
  FillRect(hdc, &rc, brush);
  return TRUE;
}

// Dialogs and the controls on them draw on the button face, as the classic look has it; edit
// fields and lists keep the window colour (DefWindowProc's answer).
LRESULT OnCtlColor(HWND hDlg, UINT msg, HDC hdc, HWND control) {
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX)
    return DefWindowProc(hDlg, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control));
  SetTextColor(hdc, GetSysColor(msg == WM_CTLCOLORBTN ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void OnClose(HWND hDlg) {
  HWND cancel = GetDlgItem(hDlg, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  PostMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

LRESULT OnGetDefId(DialogState *state) {
  if (!state || state->defId == 0) return 0;
  return MAKELONG(state->defId, DC_HASDEFID);
}

bool IsPushButtonCode(LRESULT code) {
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

LRESULT OnSetDefId(HWND hDlg, DialogState *state, int id) {
  if (!state) return TRUE;
  HWND focus = GetFocus();
  bool focusOnButton =
      focus && IsChild(hDlg, focus) && IsPushButtonCode(SendMessage(focus, WM_GETDLGCODE, 0, 0));
  HWND oldDefault = state->defId ? GetDlgItem(hDlg, state->defId) : nullptr;
  state->defId = id;
  HWND newDefault = id ? GetDlgItem(hDlg, id) : nullptr;
  // While a push button has the focus it keeps the border; the new default takes it later.
  if (focusOnButton) return TRUE;
  if (oldDefault && oldDefault != newDefault &&
      (SendMessage(oldDefault, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
    SetDefaultButtonStyle(oldDefault, false);
  if (newDefault && (SendMessage(newDefault, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
    SetDefaultButtonStyle(newDefault, true);
  return TRUE;
}

void OnNextDlgCtl(HWND hDlg, WPARAM wParam, LPARAM lParam) {
  HWND target;
  if (LOWORD(lParam)) {
    target = reinterpret_cast<HWND>(wParam);
  } else {
    HWND focus = GetFocus();
    if (focus && !IsChild(hDlg, focus)) focus = nullptr;
    target = GetNextDlgTabItem(hDlg, focus, wParam != 0);
  }
  if (target && IsChild(hDlg, target)) FocusDialogControl(hDlg, target);
}

// A mouse click anywhere on the dialog closes an open drop-down list of the focused combo box.
void CloseFocusedDropDown(HWND hDlg) {
  HWND focus = GetFocus();
  for (HWND w = focus; w && w != hDlg; w = GetParent(w)) {
    char name[16];
    if (GetClassName(w, name, sizeof name) && lstrcmpi(name, "ComboBox") == 0) {
      SendMessage(w, CB_SHOWDROPDOWN, FALSE, 0);
      return;
    }
  }
}

LRESULT DefaultDialogMessage(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState *state = FindDialogState(hDlg);
  switch (msg) {
    case WM_ERASEBKGND:
      return OnEraseBackground(hDlg, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return OnCtlColor(hDlg, msg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CLOSE:
      OnClose(hDlg);
      return 0;
    case DM_GETDEFID:
      return OnGetDefId(state);
    case DM_SETDEFID:
      return OnSetDefId(hDlg, state, static_cast<int>(wParam));
    case DM_REPOSITION:
      if (!(GetWindowLong(hDlg, GWL_STYLE) & WS_CHILD)) {
        RECT rc;
        GetWindowRect(hDlg, &rc);
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        int x = std::max(0, std::min(static_cast<int>(rc.left), sw - w));
        int y = std::max(0, std::min(static_cast<int>(rc.top), sh - h));
        SetWindowPos(hDlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_NEXTDLGCTL:
      OnNextDlgCtl(hDlg, wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE)
        SaveFocus(hDlg, state);
      else
        RestoreFocus(hDlg, state);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(hDlg, state);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) SaveFocus(hDlg, state);
      return DefWindowProc(hDlg, msg, wParam, lParam);
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MINIMIZE) SaveFocus(hDlg, state);
      return DefWindowProc(hDlg, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
      CloseFocusedDropDown(hDlg);
      return DefWindowProc(hDlg, msg, wParam, lParam);
    case WM_SETFONT:
      if (state) state->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state ? state->font : nullptr);
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_QUERYDRAGICON:
      return 0;
    case WM_CHARTOITEM:
    case WM_VKEYTOITEM:
      // A dialog procedure that answers FALSE leaves the key to the list box (DefWindowProc's -1).
      return DefWindowProc(hDlg, msg, wParam, lParam);
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProc(hDlg, msg, wParam, lParam);
      ForgetDialog(hDlg);
      return r;
    }
    default:
      return DefWindowProc(hDlg, msg, wParam, lParam);
  }
}

// ---- The modal loop ----

INT_PTR RunModal(HWND hDlg, HWND owner) {
  std::shared_ptr<DialogState> state = SharedDialogState(hDlg);
  if (!state) return -1;
  bool ownerDisabled = false;
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    ownerDisabled = true;
  }
  if (!state->ended && IsWindow(hDlg)) {
    ShowWindow(hDlg, SW_SHOWNORMAL);
    if (IsWindow(hDlg)) UpdateWindow(hDlg);
  }
  bool quit = false;
  WPARAM quitCode = 0;
  bool idleSent = false;
  bool sendIdle = owner && !(GetWindowLong(hDlg, GWL_STYLE) & DS_NOIDLEMSG);
  // EndDialog only sets the flag: it is looked at before each fetch.
  while (!state->ended && IsWindow(hDlg)) {
    MSG msg;
    // The owner hears once each time the queue runs dry.
    if (sendIdle && !idleSent && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      idleSent = true;
      SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hDlg));
      if (state->ended || !IsWindow(hDlg)) break;
      continue;
    }
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    idleSent = false;
    if (got == 0) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    if (got == -1) break;
    if (!IsDialogMessage(hDlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // The owner is enabled before the dialog goes, so that activation returns to it.
  if (ownerDisabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(hDlg)) DestroyWindow(hDlg);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));  // ends the dialog, and the outer loop too
  return state->result;
}

INT_PTR DialogBoxFromInfo(HINSTANCE hInstance, const DialogTemplateInfo &info, HWND hWndParent, DLGPROC proc,
                          LPARAM param) {
  if (hWndParent && !IsWindow(hWndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  HWND owner = hWndParent ? GetAncestor(hWndParent, GA_ROOT) : nullptr;
  DialogTemplateInfo modalInfo = info;
  modalInfo.style &= ~WS_CHILD;  // a modal dialog is always a top-level window
  HWND hDlg = CreateDialogFromInfo(hInstance, modalInfo, owner, proc, param, true);
  if (!hDlg) return -1;
  return RunModal(hDlg, owner);
}

}  // namespace

void RegisterDialogClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DefDlgProc;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "#32770";
  RegisterBuiltinClass(wc);
}

}  // namespace user

// ---- The public entry points ----

using user::DialogTemplateInfo;

extern "C" LRESULT WINAPI DefDlgProc(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hDlg)) return 0;
  // The procedure answers first: TRUE means handled, with the result in DWLP_MSGRESULT, except
  // for the messages whose answer is the return value itself.
  SetWindowLongPtr(hDlg, DWLP_MSGRESULT, 0);
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hDlg, DWLP_DLGPROC));
  INT_PTR handled = proc ? proc(hDlg, Msg, wParam, lParam) : FALSE;
  if (!IsWindow(hDlg)) return handled;
  if (handled) return user::IsDirectResult(Msg) ? handled : GetWindowLongPtr(hDlg, DWLP_MSGRESULT);
  return user::DefaultDialogMessage(hDlg, Msg, wParam, lParam);
}

extern "C" HWND WINAPI CreateDialogIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate,
                                                 HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  DialogTemplateInfo info;
  if (!user::ParseIndirect(lpTemplate, &info)) return nullptr;
  return user::CreateDialogFromInfo(hInstance, info, hWndParent, lpDialogFunc, dwInitParam, false);
}

extern "C" HWND WINAPI CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                         DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  DialogTemplateInfo info;
  if (!user::LoadTemplate(hInstance, lpTemplateName, &info)) return nullptr;
  return user::CreateDialogFromInfo(hInstance, info, hWndParent, lpDialogFunc, dwInitParam, false);
}

extern "C" INT_PTR WINAPI DialogBoxIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate,
                                                 HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  DialogTemplateInfo info;
  if (!user::ParseIndirect(hDialogTemplate, &info)) return -1;
  return user::DialogBoxFromInfo(hInstance, info, hWndParent, lpDialogFunc, dwInitParam);
}

extern "C" INT_PTR WINAPI DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                         DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  DialogTemplateInfo info;
  if (!user::LoadTemplate(hInstance, lpTemplateName, &info)) return -1;
  return user::DialogBoxFromInfo(hInstance, info, hWndParent, lpDialogFunc, dwInitParam);
}

extern "C" BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  user::DialogState *state = user::FindDialogState(hDlg);
  if (!state) {
    SetLastError(IsWindow(hDlg) ? ERROR_WINDOW_NOT_DIALOG : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->ended = true;
  state->result = nResult;
  // Wakes a modal loop that is waiting for a message, so that it sees the flag.
  if (state->modal) PostMessage(hDlg, WM_NULL, 0, 0);
  return TRUE;
}
