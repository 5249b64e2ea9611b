// Dialogs from templates in the program's compiled resources, found by number and by name.
#include <gtest/gtest.h>
#include <windows.h>

#include "dialogs.h"

namespace {

INT_PTR CALLBACK InitProc(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_INITDIALOG;
}

INT_PTR CALLBACK EndAtOnceProc(HWND hDlg, UINT msg, WPARAM, LPARAM lParam) {
  if (msg != WM_INITDIALOG) return FALSE;
  EndDialog(hDlg, lParam);
  return TRUE;
}

TEST(DialogResources, NumberedTemplateWithTheEightPointFont) {
  HINSTANCE inst = GetModuleHandle(nullptr);
  HWND dlg = CreateDialogParam(inst, MAKEINTRESOURCE(IDD_UNITS), nullptr, InitProc, 0);
  ASSERT_NE(dlg, nullptr);
  RECT client;
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.right, 525);
  EXPECT_EQ(client.bottom, 291);
  char text[32];
  GetWindowText(dlg, text, sizeof text);
  EXPECT_STREQ(text, "Units");
  ASSERT_NE(GetDlgItem(dlg, IDC_NAME), nullptr);
  ASSERT_NE(GetDlgItem(dlg, IDC_SUBDIRS), nullptr);
  GetDlgItemText(dlg, IDC_SUBDIRS, text, sizeof text);
  EXPECT_STREQ(text, "and &Below");
  EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_NAME));
  DestroyWindow(dlg);
}

TEST(DialogResources, NamedTemplateRunsModally) {
  EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), "NamedDialog", nullptr, EndAtOnceProc, 31), 31);
  // Names are found without regard to case, as resource names are.
  EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), "NAMEDDIALOG", nullptr, EndAtOnceProc, 32), 32);
}

TEST(DialogResources, MissingTemplatesFail) {
  HINSTANCE inst = GetModuleHandle(nullptr);
  EXPECT_EQ(CreateDialogParam(inst, MAKEINTRESOURCE(999), nullptr, InitProc, 0), nullptr);
  EXPECT_EQ(DialogBoxParam(inst, "NoSuchDialog", nullptr, EndAtOnceProc, 1), -1);
}

}  // namespace
