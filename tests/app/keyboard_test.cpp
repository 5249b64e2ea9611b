// The main dialog's keyboard interface from its compiled template: the labels' letters with
// Alt move the focus to their controls, Tab follows the template's order, Esc gives command 2.
#include <gtest/gtest.h>
#include <windows.h>

#include "display/headless/headless.h"
#include "display/keymap.h"
#include "resource.h"
#include "statusbar.h"

namespace {

int lastCommand = 0;

INT_PTR CALLBACK PlainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND) {
    lastCommand = LOWORD(wParam);
    return TRUE;
  }
  return FALSE;
}

class MainKeyboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASS existing;
    if (!GetClassInfo(GetModuleHandle(NULL), "RidorivAzoriv", &existing))  // other tests may have
      ASSERT_TRUE(RegisterStatusClasses(GetModuleHandle(NULL)));
  }
  void SetUp() override {
    dialog_ = CreateDialogParam(GetModuleHandle(NULL), MAKEINTRESOURCE(TemplateId()), NULL, PlainDlgProc, 0);
    ASSERT_NE(dialog_, nullptr);
    Pump();
    lastCommand = 0;
  }
  void TearDown() override { DestroyWindow(dialog_); }
  virtual int TemplateId() { return IDD_MAIN; }

  void Pump() {
    MSG message;
    while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessage(dialog_, &message)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
      }
    }
  }
  // Each key is handled before the next, as a person types.
  void Key(uint32_t keysym, bool down) {
    display::headless::InjectKey(keysym, down);
    Pump();
  }
  void Press(uint32_t keysym, bool alt = false, bool shift = false) {
    if (alt) Key(display::keysym::kAltL, true);
    if (shift) Key(display::keysym::kShiftL, true);
    Key(keysym, true);
    Key(keysym, false);
    if (shift) Key(display::keysym::kShiftL, false);
    if (alt) Key(display::keysym::kAltL, false);
  }
  int FocusId() {
    HWND focus = GetFocus();
    // The combo box's edit child stands for the combo box.
    if (focus && GetDlgCtrlID(focus) == IDC_GROUPEDIT) focus = GetParent(focus);
    return focus ? GetDlgCtrlID(focus) : 0;
  }
  HWND dialog_ = nullptr;
};

TEST_F(MainKeyboardTest, StartsOnTheDirectoryEdit) { EXPECT_EQ(FocusId(), IDC_DIRECTORY); }

TEST_F(MainKeyboardTest, AltLetterGoesToTheLabelledControl) {
  struct Case {
    char letter;
    int id;
  } cases[] = {
      {'e', IDC_FILES}, {'v', IDC_DRIVES}, {'g', IDC_GROUP}, {'m', IDC_FILEMASK}, {'i', IDC_DIRECTORY},
  };
  for (const Case &c : cases) {
    Press(uint32_t(c.letter), true);
    EXPECT_EQ(FocusId(), c.id) << "Alt+" << c.letter;
  }
}

TEST_F(MainKeyboardTest, TabFollowsTheTemplateOrder) {
  const int order[] = {IDC_SUBDIRS, IDC_FILEMASK, IDC_DRIVES, IDC_GROUP, IDC_SEARCH, IDC_VIEWICONS, IDC_FILES};
  for (int id : order) {
    Press(display::keysym::kTab);
    EXPECT_EQ(FocusId(), id);
  }
  Press(display::keysym::kTab, false, true);
  EXPECT_EQ(FocusId(), IDC_VIEWICONS);
}

TEST_F(MainKeyboardTest, EscapeIsCommandTwo) {
  Press(display::keysym::kEscape);
  EXPECT_EQ(lastCommand, IDCANCEL);
}

// The item details: each label stands just before its edits, so its letter reaches them (two
// labels share N: Name, then Index), and Tab still goes through the edits in their order.
class DetailsKeyboardTest : public MainKeyboardTest {
 protected:
  int TemplateId() override { return IDD_ITEMDETAILS; }
};

TEST_F(DetailsKeyboardTest, AltLetterGoesToTheLabelledEdit) {
  EXPECT_EQ(FocusId(), IDC_CMDLINE);
  struct Case {
    char letter;
    int id;
  } cases[] = {
      {'n', IDC_ITEMNAME}, {'i', IDC_ICONFILE}, {'n', IDC_ICONINDEX}, {'l', IDC_XPOS},
      {'s', IDC_STARTDIR}, {'h', IDC_HOTKEY},   {'n', IDC_ITEMNAME},  {'m', IDC_MINIMIZED},
  };
  for (const Case &c : cases) {
    Press(uint32_t(c.letter), true);
    EXPECT_EQ(FocusId(), c.id) << "Alt+" << c.letter;
  }
  EXPECT_EQ(lastCommand, IDC_MINIMIZED) << "Alt+M ticks the check box; no other command came";
}

TEST_F(DetailsKeyboardTest, TabGoesThroughTheEditsInOrder) {
  const int order[] = {IDC_ITEMNAME, IDC_ICONFILE,  IDC_ICONINDEX, IDC_XPOS, IDC_YPOS,   IDC_STARTDIR,
                       IDC_HOTKEY,   IDC_MINIMIZED, IDOK,          IDCANCEL, IDC_CMDLINE};
  for (int id : order) {
    Press(display::keysym::kTab);
    EXPECT_EQ(FocusId(), id);
  }
}

TEST_F(MainKeyboardTest, EnterInAnEditIsCommandOne) {
  // No control of the main dialog is a default push button: Enter gives IDOK.
  Press(display::keysym::kReturn);
  EXPECT_EQ(lastCommand, IDOK);
}

}  // namespace
