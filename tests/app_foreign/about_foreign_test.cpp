// The about box over a version record whose strings stand under another language and code
// page: all four key names stay, in the dialog's own font.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fake_dirarada.h"
#include "program_fixture.h"
#include "tavrik.h"

namespace {

TEST(AboutForeignRecord, KeepsTheKeyNames) {
  fake_dirarada::Reset();
  ProgramInstance = GetModuleHandle(NULL);
  std::vector<std::string> texts;
  HFONT dialogFont = nullptr, textFont = nullptr;
  program::HandleDialogs({[&](HWND dialog) {
    for (int id = IDC_VERSIONKEY0; id < IDC_VERSIONKEY0 + 4; ++id) {
      char text[256] = "";
      GetDlgItemText(dialog, id, text, sizeof text);
      texts.push_back(text);
    }
    dialogFont = (HFONT)SendMessage(dialog, WM_GETFONT, 0, 0);
    textFont = (HFONT)SendDlgItemMessage(dialog, IDC_VERSIONKEY0, WM_GETFONT, 0, 0);
    program::Click(dialog, IDOK);
  }});
  // The fixture's answerer runs inside the box's modal loop.
  program::StartAnswering();
  EXPECT_EQ(DialogBoxParam(ProgramInstance, MAKEINTRESOURCE(IDD_ABOUT), NULL, AboutDlgProc, 0), 1);
  EXPECT_EQ(texts, (std::vector<std::string>{"CompanyName", "FileDescription", "ProductVersion", "LegalCopyright"}));
  EXPECT_EQ(textFont, dialogFont);
  EXPECT_EQ(AboutFont, nullptr);
}

}  // namespace
