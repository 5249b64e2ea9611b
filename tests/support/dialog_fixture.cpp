// The test controls of dialog_fixture.h.
#include "dialog_fixture.h"

namespace testsupport {
namespace {

void Log(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ControlLog().push_back({hwnd, msg, wParam, lParam});
}

LRESULT Common(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      Log(hwnd, msg, wParam,
          reinterpret_cast<LPARAM>(reinterpret_cast<CREATESTRUCT *>(lParam)->lpCreateParams));
      return 0;
    case WM_SETFONT:
    case WM_SETFOCUS:
    case WM_KEYDOWN:
    case WM_CHAR:
      Log(hwnd, msg, wParam, lParam);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  DWORD type = style & BS_TYPEMASK;
  switch (msg) {
    case WM_GETDLGCODE:
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case BM_SETSTYLE:
      Log(hwnd, msg, wParam, lParam);
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((style & 0xFFFF0000u) | LOWORD(wParam)));
      return 0;
    case BM_SETCHECK:
      Log(hwnd, msg, wParam, lParam);
      SetWindowLongPtr(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
      return 0;
    case BM_GETCHECK:
      return GetWindowLongPtr(hwnd, GWLP_USERDATA);
    case BM_CLICK:
      Log(hwnd, msg, wParam, lParam);
      if (type == BS_AUTORADIOBUTTON || type == BS_AUTOCHECKBOX)
        SetWindowLongPtr(hwnd, GWLP_USERDATA, BST_CHECKED);
      SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                  reinterpret_cast<LPARAM>(hwnd));
      return 0;
    default:
      return Common(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case EM_SETSEL:
      Log(hwnd, msg, wParam, lParam);
      return 0;
    default:
      return Common(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETDLGCODE) return DLGC_STATIC;
  return Common(hwnd, msg, wParam, lParam);
}

}  // namespace

std::vector<LoggedMessage> &ControlLog() {
  static std::vector<LoggedMessage> log;
  return log;
}

void RegisterDialogTestControls() {
  static bool done = false;
  if (done) return;
  done = true;
  const struct {
    const char *name;
    WNDPROC proc;
  } classes[] = {{"TestButton", ButtonProc}, {"TestEdit", EditProc}, {"TestLabel", LabelProc}};
  for (const auto &c : classes) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = c.proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = c.name;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClass(&wc);
  }
}

void PumpDialog(HWND hDlg) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (hDlg && IsDialogMessage(hDlg, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace testsupport
