// msgbox.cpp: MessageBox, a modal dialog built in memory in the classic layout: the icon at
// the left, the text wrapped and sized to itself beside it, the buttons centred below.
// Left out (refused with ERROR_INVALID_MSGBOX_STYLE): MB_HELP, right-to-left layouts, service
// notifications and the types past MB_RETRYCANCEL.
#include <algorithm>
#include <string>
#include <vector>

#include "user32/dialog_internal.h"
#include "user32/msgbox_icons.h"

namespace user {
namespace {

constexpr UINT kHelp = 0x00004000;                 // MB_HELP
constexpr UINT kUnsupported = 0x00380000 | kHelp;  // MB_RIGHT, MB_RTLREADING, MB_SERVICE_NOTIFICATION
constexpr WORD kTextId = 0xFFFF;

const char kFace[] = "MS Sans Serif";
constexpr WORD kPointSize = 8;

// Sizes in dialog units.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
constexpr int kIconGap = 7;

struct ButtonSet {
  int count;
  int ids[3];
  const char *labels[3];
  int cancelAnswer;  // what Esc and the close box give: 0 when they do nothing
};

const ButtonSet *ButtonsFor(UINT type) {
  static const ButtonSet kSets[] = {
      {1, {IDOK}, {"OK"}, IDOK},                                              // MB_OK
      {2, {IDOK, IDCANCEL}, {"OK", "Cancel"}, IDCANCEL},                      // MB_OKCANCEL
      {3, {IDABORT, IDRETRY, IDIGNORE}, {"&Abort", "&Retry", "&Ignore"}, 0},  // MB_ABORTRETRYIGNORE
      {3, {IDYES, IDNO, IDCANCEL}, {"&Yes", "&No", "Cancel"}, IDCANCEL},      // MB_YESNOCANCEL
      {2, {IDYES, IDNO}, {"&Yes", "&No"}, 0},                                 // MB_YESNO
      {2, {IDRETRY, IDCANCEL}, {"&Retry", "Cancel"}, IDCANCEL},               // MB_RETRYCANCEL
  };
  UINT t = type & MB_TYPEMASK;
  return t < sizeof kSets / sizeof kSets[0] ? &kSets[t] : nullptr;
}

LPCSTR IconFor(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return IDI_HAND;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
      return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
      return IDI_ASTERISK;
    default:
      return nullptr;
  }
}

struct MessageBoxData {
  UINT type = 0;
  const ButtonSet *buttons = nullptr;
  int defaultIndex = 0;
  HICON icon = nullptr;
  RECT iconUnits{};  // where the icon goes, in dialog units
};

// Pixels to dialog units, rounded up so that what was measured always fits.
int ToUnitsX(int px, const BaseUnits &u) {
  return (px * 4 + u.x - 1) / u.x;
}
int ToUnitsY(int px, const BaseUnits &u) {
  return (px * 8 + u.y - 1) / u.y;
}

// The text's size in pixels when wrapped at `maxWidth`, as the static control will draw it.
SIZE MeasureText(HFONT font, const char *text, int maxWidth) {
  SIZE size{0, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return size;
  HGDIOBJ old = SelectObject(dc, font);
  RECT rc{0, 0, maxWidth, 0};
  DrawText(dc, *text ? text : " ", -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  size.cx = rc.right - rc.left;
  size.cy = rc.bottom - rc.top;
  SelectObject(dc, old);
  DeleteDC(dc);
  return size;
}

int CaptionWidth(HFONT font, const char *caption) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32(dc, caption, lstrlen(caption), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

void PaintIcon(HWND hDlg, const MessageBoxData *data) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hDlg, &ps);
  if (hdc && data && data->icon) {
    RECT rc = data->iconUnits;
    MapDialogRect(hDlg, &rc);
    DrawIcon(hdc, rc.left, rc.top, data->icon);
  }
  EndPaint(hDlg, &ps);
}

INT_PTR CALLBACK MessageBoxProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto *data = reinterpret_cast<MessageBoxData *>(GetWindowLongPtr(hDlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      data = reinterpret_cast<MessageBoxData *>(lParam);
      SetWindowLongPtr(hDlg, DWLP_USER, lParam);
      if (!data->buttons->cancelAnswer)
        EnableMenuItem(GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      HWND def = GetDlgItem(hDlg, data->buttons->ids[data->defaultIndex]);
      SendMessage(hDlg, DM_SETDEFID, data->buttons->ids[data->defaultIndex], 0);
      FocusDialogControl(hDlg, def);
      // The sound of the icon's kind, as the box appears.
      if (data->type & MB_ICONMASK) MessageBeep(data->type & MB_ICONMASK);
      return FALSE;  // the focus is set
    }
    case WM_PAINT:
      PaintIcon(hDlg, data);
      return TRUE;
    case WM_COMMAND: {
      if (!data) return FALSE;
      int id = LOWORD(wParam);
      for (int i = 0; i < data->buttons->count; ++i) {
        if (data->buttons->ids[i] == id) {
          EndDialog(hDlg, id);
          return TRUE;
        }
      }
      // Esc and the close box: the Cancel answer where there is one (OK for a lone OK box).
      if (id == IDCANCEL && data->buttons->cancelAnswer) EndDialog(hDlg, data->buttons->cancelAnswer);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Disables the thread's enabled top-level windows for an ownerless task-modal box.
BOOL CALLBACK CollectEnabled(HWND hwnd, LPARAM lParam) {
  if (IsWindowEnabled(hwnd) && IsWindowVisible(hwnd))
    reinterpret_cast<std::vector<HWND> *>(lParam)->push_back(hwnd);
  return TRUE;
}

}  // namespace

bool IsMessageBox(HWND hwnd, UINT *type) {
  if (!IsWindow(hwnd) || reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC)) != MessageBoxProc)
    return false;
  auto *data = reinterpret_cast<MessageBoxData *>(GetWindowLongPtr(hwnd, DWLP_USER));
  if (!data) return false;
  if (type) *type = data->type;
  return true;
}

}  // namespace user

extern "C" int WINAPI MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  using namespace user;
  const ButtonSet *buttons = ButtonsFor(uType);
  UINT icon = uType & MB_ICONMASK;
  if (!buttons || (uType & kUnsupported) || icon > MB_ICONASTERISK) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  if (hWnd && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const char *text = lpText ? lpText : "";
  const char *caption = lpCaption ? lpCaption : "Error";

  MessageBoxData data;
  data.type = uType;
  data.buttons = buttons;
  data.defaultIndex = static_cast<int>((uType & MB_DEFMASK) >> 8);
  if (data.defaultIndex >= buttons->count) data.defaultIndex = 0;
  data.icon = IconFor(uType) ? SystemIcon(IconFor(uType)) : nullptr;

  // Measure in the box's own font, then lay out in its dialog units.
  HDC screen = CreateCompatibleDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) DeleteDC(screen);
  HFONT font = CreateFont(-MulDiv(kPointSize, dpi > 0 ? dpi : 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                          FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH, kFace);
  if (!font) return 0;
  BaseUnits units = MeasureBaseUnits(font);
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int iconPixels = data.icon ? GetSystemMetrics(SM_CXICON) : 0;
  if (data.icon && iconPixels <= 0) iconPixels = 32;
  // Text wraps at about five eighths of the screen, less the icon and the margins.
  int maxText = std::max(screenWidth > 0 ? screenWidth * 5 / 8 : 480, 160) - iconPixels;
  SIZE textSize = MeasureText(font, text, maxText);
  int captionPixels = CaptionWidth(font, caption);
  DeleteObject(font);

  int iconW = data.icon ? ToUnitsX(iconPixels, units) : 0;
  int iconH = data.icon ? ToUnitsY(iconPixels, units) : 0;
  int textW = ToUnitsX(textSize.cx, units) + 1;
  int textH = ToUnitsY(textSize.cy, units);
  int textLeft = kMargin + (data.icon ? iconW + kIconGap : 0);
  int bodyH = std::max(textH, iconH);
  int textTop = kMargin + (bodyH - textH) / 2;
  int rowW = buttons->count * kButtonWidth + (buttons->count - 1) * kButtonGap;
  // Room for the caption text and the caption buttons beside it.
  int captionW = ToUnitsX(captionPixels, units) + 40;
  int clientW = std::max({textLeft + textW + kMargin, rowW + 2 * kMargin, captionW});
  int buttonsTop = kMargin + bodyH + kMargin;
  int clientH = buttonsTop + kButtonHeight + kMargin;
  data.iconUnits =
      RECT{kMargin, kMargin + (bodyH - iconH) / 2, kMargin + iconW, kMargin + (bodyH - iconH) / 2 + iconH};

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_NOIDLEMSG;
  DWORD exStyle = (uType & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0;
  DialogTemplateBuilder builder(style, exStyle, 0, 0, static_cast<short>(clientW),
                                static_cast<short>(clientH), caption, kPointSize, kFace);
  builder.AddItem(WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, static_cast<short>(textLeft),
                  static_cast<short>(textTop), static_cast<short>(textW), static_cast<short>(textH), kTextId,
                  0x82, nullptr, text);
  int x = (clientW - rowW) / 2;
  for (int i = 0; i < buttons->count; ++i) {
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
               (i == data.defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    builder.AddItem(bs, 0, static_cast<short>(x), static_cast<short>(buttonsTop), kButtonWidth, kButtonHeight,
                    static_cast<WORD>(buttons->ids[i]), 0x80, nullptr, buttons->labels[i]);
    x += kButtonWidth + kButtonGap;
  }

  // An ownerless task-modal box disables the thread's other windows while it runs.
  std::vector<HWND> disabled;
  if (!hWnd && (uType & MB_TASKMODAL)) {
    EnumWindows(CollectEnabled, reinterpret_cast<LPARAM>(&disabled));
    for (HWND w : disabled) EnableWindow(w, FALSE);
  }
  INT_PTR result = DialogBoxIndirectParam(nullptr, builder.Template(), hWnd, MessageBoxProc,
                                          reinterpret_cast<LPARAM>(&data));
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  return result > 0 ? static_cast<int>(result) : 0;
}
