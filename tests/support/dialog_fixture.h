// Test controls and a message log for dialog-manager tests: small window classes whose
// WM_GETDLGCODE answers are fixed by their style, so that dialog behaviour can be checked
// without depending on the standard controls.
//   "TestButton": DLGC_BUTTON plus DLGC_DEFPUSHBUTTON / DLGC_UNDEFPUSHBUTTON / DLGC_RADIOBUTTON by
//                 its BS_ type; BM_SETSTYLE changes its style, BM_SETCHECK/BM_GETCHECK keep a
//                 check state, BM_CLICK (and an auto radio's check) sends BN_CLICKED to the parent.
//   "TestEdit":   DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL.
//   "TestLabel":  DLGC_STATIC.
#pragma once

#include <windows.h>

#include <vector>

namespace testsupport {

struct LoggedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Registers the test classes (once per process).
void RegisterDialogTestControls();

// Messages the test controls received (WM_CREATE with lpCreateParams as lParam, WM_SETFONT,
// WM_SETFOCUS, WM_KEYDOWN, WM_CHAR, EM_SETSEL, BM_SETSTYLE, BM_CLICK, BM_SETCHECK), in order.
std::vector<LoggedMessage> &ControlLog();

// Runs the queue until nothing is left, handing each message to IsDialogMessage(hDlg) first
// (hDlg may be null).
void PumpDialog(HWND hDlg);

}  // namespace testsupport
