// The dialog item functions: numbers in controls, text, check and radio buttons, and the tab
// and group order over a template with groups, hidden and disabled controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "user32/dialog_internal.h"

namespace {

INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_INITDIALOG;
}

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

class DialogItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::RegisterDialogTestControls(); }
  void TearDown() override {
    if (dlg_) DestroyWindow(dlg_);
  }
  HWND Create(const user::DialogTemplateBuilder &b) {
    dlg_ = CreateDialogIndirectParam(GetModuleHandle(nullptr), b.Template(), nullptr, QuietProc, 0);
    return dlg_;
  }
  HWND dlg_ = nullptr;
};

TEST_F(DialogItemsTest, GetDlgItemIntReadsOnlyWholeNumbers) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 40, "Int");
  b.AddItem(kChild, 0, 0, 0, 50, 12, 10, 0, "TestEdit", "");
  ASSERT_NE(Create(b), nullptr);
  const struct {
    const char *text;
    BOOL isSigned;
    bool translated;
    UINT value;
  } cases[] = {
      {"123", FALSE, true, 123},
      {"  42  ", FALSE, true, 42},  // spaces before and after
      {"0", FALSE, true, 0},
      {"4294967295", FALSE, true, 4294967295u},
      {"4294967296", FALSE, false, 0},  // overflow
      {"99999999999999999999", FALSE, false, 0},
      {"-5", FALSE, false, 0},  // a sign is not read unsigned
      {"-5", TRUE, true, static_cast<UINT>(-5)},
      {"  -2147483648", TRUE, true, 0x80000000u},
      {"2147483647", TRUE, true, 2147483647u},
      {"2147483648", TRUE, false, 0},  // past INT_MAX
      {"-2147483649", TRUE, false, 0},
      {"12abc", FALSE, false, 0},  // garbage after the digits
      {"abc", FALSE, false, 0},
      {"", FALSE, false, 0},
      {"   ", TRUE, false, 0},
      {"- 5", TRUE, false, 0},
      {"+5", TRUE, false, 0},
      {"1 2", FALSE, false, 0},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(SetDlgItemText(dlg_, 10, c.text));
    BOOL translated = 2;
    UINT value = GetDlgItemInt(dlg_, 10, &translated, c.isSigned);
    EXPECT_EQ(translated, c.translated ? TRUE : FALSE) << '"' << c.text << "\" signed " << c.isSigned;
    EXPECT_EQ(value, c.value) << '"' << c.text << "\" signed " << c.isSigned;
  }
  // A missing control is not translated; the flag pointer may be null.
  BOOL translated = TRUE;
  EXPECT_EQ(GetDlgItemInt(dlg_, 999, &translated, FALSE), 0u);
  EXPECT_FALSE(translated);
  ASSERT_TRUE(SetDlgItemText(dlg_, 10, "7"));
  EXPECT_EQ(GetDlgItemInt(dlg_, 10, nullptr, FALSE), 7u);
}

TEST_F(DialogItemsTest, SetDlgItemIntWritesSignedAndUnsigned) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 40, "Int");
  b.AddItem(kChild, 0, 0, 0, 50, 12, 10, 0, "TestEdit", "");
  ASSERT_NE(Create(b), nullptr);
  const struct {
    UINT value;
    BOOL isSigned;
    const char *text;
  } cases[] = {{5, FALSE, "5"},
               {static_cast<UINT>(-5), TRUE, "-5"},
               {static_cast<UINT>(-5), FALSE, "4294967291"},
               {0, TRUE, "0"}};
  for (const auto &c : cases) {
    ASSERT_TRUE(SetDlgItemInt(dlg_, 10, c.value, c.isSigned));
    char text[32];
    EXPECT_EQ(GetDlgItemText(dlg_, 10, text, sizeof text), std::string(c.text).size());
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(DialogItemsTest, TextAndMessagesByIdAndMissingIds) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 40, "Text");
  b.AddItem(kChild, 0, 0, 0, 50, 12, 10, 0, "TestEdit", "first");
  b.AddItem(kChild, 0, 0, 20, 50, 12, 0xFFFF, 0, "TestLabel", "static");
  ASSERT_NE(Create(b), nullptr);
  char text[16];
  EXPECT_EQ(GetDlgItemText(dlg_, 10, text, sizeof text), 5u);
  EXPECT_STREQ(text, "first");
  EXPECT_EQ(GetDlgItemText(dlg_, 10, text, 3), 2u);  // truncated, terminated
  EXPECT_STREQ(text, "fi");
  EXPECT_EQ(SendDlgItemMessage(dlg_, 10, WM_GETTEXTLENGTH, 0, 0), 5);
  // -1 finds the control whose template id is 0xFFFF.
  EXPECT_NE(GetDlgItem(dlg_, -1), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetDlgItem(dlg_, 12345), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
  strcpy(text, "junk");
  EXPECT_EQ(GetDlgItemText(dlg_, 12345, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(SetDlgItemText(dlg_, 12345, "x"));
  EXPECT_EQ(SendDlgItemMessage(dlg_, 12345, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(DialogItemsTest, CheckButtonsAndRadioRanges) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 80, "Check");
  b.AddItem(kChild | BS_AUTOCHECKBOX, 0, 0, 0, 50, 10, 20, 0, "TestButton", "box");
  for (int id = 30; id <= 33; ++id)
    b.AddItem(kChild | BS_AUTORADIOBUTTON, 0, 0, static_cast<short>(10 * (id - 29)), 50, 10,
              static_cast<WORD>(id), 0, "TestButton", "radio");
  ASSERT_NE(Create(b), nullptr);
  EXPECT_TRUE(CheckDlgButton(dlg_, 20, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 20), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(CheckDlgButton(dlg_, 20, BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 20), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_FALSE(CheckDlgButton(dlg_, 999, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 999), 0u);

  CheckDlgButton(dlg_, 33, BST_CHECKED);  // outside the range: left alone
  EXPECT_TRUE(CheckRadioButton(dlg_, 30, 32, 31));
  const UINT expected[] = {BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED};
  for (int id = 30; id <= 33; ++id) EXPECT_EQ(IsDlgButtonChecked(dlg_, id), expected[id - 30]) << id;
}

// label(G) edit | radioA(G,T) radioB radioC(hidden) radioD(disabled) radioE | OK(G,T) hidden(T) Cancel(T)
class DialogOrderTest : public DialogItemsTest {
 protected:
  void SetUp() override {
    DialogItemsTest::SetUp();
    user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 200, 120, "Order");
    b.AddItem(kChild | WS_GROUP, 0, 0, 0, 40, 10, 1, 0, "TestLabel", "&Name");
    b.AddItem(kChild | WS_TABSTOP, 0, 40, 0, 60, 12, 2, 0, "TestEdit", "");
    b.AddItem(kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 0, 20, 40, 10, 3, 0, "TestButton", "A");
    b.AddItem(kChild | BS_AUTORADIOBUTTON, 0, 0, 30, 40, 10, 4, 0, "TestButton", "B");
    b.AddItem(WS_CHILD | BS_AUTORADIOBUTTON, 0, 0, 40, 40, 10, 5, 0, "TestButton", "C");
    b.AddItem(kChild | WS_DISABLED | BS_AUTORADIOBUTTON, 0, 0, 50, 40, 10, 6, 0, "TestButton", "D");
    b.AddItem(kChild | BS_AUTORADIOBUTTON, 0, 0, 60, 40, 10, 7, 0, "TestButton", "E");
    b.AddItem(kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 80, 40, 14, 8, 0, "TestButton", "OK");
    b.AddItem(WS_CHILD | WS_TABSTOP, 0, 50, 80, 40, 14, 9, 0, "TestButton", "Hidden");
    b.AddItem(kChild | WS_TABSTOP, 0, 100, 80, 40, 14, 10, 0, "TestButton", "Cancel");
    ASSERT_NE(Create(b), nullptr);
  }
  HWND Item(int id) { return id ? GetDlgItem(dlg_, id) : nullptr; }
  int Id(HWND hwnd) { return hwnd ? GetDlgCtrlID(hwnd) : 0; }
};

TEST_F(DialogOrderTest, TabOrderSkipsHiddenAndDisabledAndWraps) {
  const struct {
    int from;  // 0: none
    BOOL previous;
    int expected;
  } cases[] = {
      {0, FALSE, 2},                                                 // the first tab stop
      {0, TRUE, 10},                                                 // the last one
      {2, FALSE, 3},  {3, FALSE, 8}, {8, FALSE, 10},                 // the hidden tab stop is skipped
      {10, FALSE, 2},                                                // wraps
      {2, TRUE, 10},  {10, TRUE, 8}, {8, TRUE, 3},   {4, FALSE, 8},  // from a control without WS_TABSTOP
      {1, FALSE, 2},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Id(GetNextDlgTabItem(dlg_, Item(c.from), c.previous)), c.expected)
        << "from " << c.from << (c.previous ? " backwards" : " forwards");
}

TEST_F(DialogOrderTest, GroupOrderStaysInTheGroupAndWraps) {
  const struct {
    int from;
    BOOL previous;
    int expected;
  } cases[] = {
      {3, FALSE, 4},  {4, FALSE, 7},  // C hidden, D disabled
      {7, FALSE, 3},                  // wraps to the group's start
      {3, TRUE, 7},   {7, TRUE, 4},  {4, TRUE, 3},  {8, FALSE, 10},
      {10, FALSE, 8}, {8, TRUE, 10}, {1, FALSE, 2}, {2, FALSE, 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Id(GetNextDlgGroupItem(dlg_, Item(c.from), c.previous)), c.expected)
        << "from " << c.from << (c.previous ? " backwards" : " forwards");
}

TEST_F(DialogOrderTest, OrderOfAControlAloneIsItself) {
  // Hide all of the OK group but OK: nothing else qualifies, OK comes back.
  ShowWindow(Item(10), SW_HIDE);
  EXPECT_EQ(Id(GetNextDlgGroupItem(dlg_, Item(8), FALSE)), 8);
  EXPECT_EQ(GetNextDlgTabItem(nullptr, nullptr, FALSE), nullptr);
}

// A DS_CONTROL page inside a dialog: its controls join the dialog's tab order in its place.
TEST_F(DialogItemsTest, PageControlsJoinTheTabOrder) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 200, 100, "Outer");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 1, 0, "TestEdit", "");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 80, 40, 14, 2, 0, "TestButton", "After");
  ASSERT_NE(Create(b), nullptr);
  user::DialogTemplateBuilder page(WS_CHILD | WS_VISIBLE | WS_CAPTION | DS_CONTROL, 0, 5, 20, 150, 50,
                                   "Page");
  page.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 11, 0, "TestEdit", "");
  page.AddItem(kChild | WS_TABSTOP | WS_GROUP, 0, 5, 20, 60, 12, 12, 0, "TestEdit", "");
  HWND inner = CreateDialogIndirectParam(GetModuleHandle(nullptr), page.Template(), dlg_, QuietProc, 0);
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(GetWindowLong(inner, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  EXPECT_FALSE(GetWindowLong(inner, GWL_STYLE) & WS_CAPTION);  // a page has no caption
  // The page was made after "After": its controls come last.
  HWND a = GetDlgItem(dlg_, 1), after = GetDlgItem(dlg_, 2);
  HWND p1 = GetDlgItem(inner, 11), p2 = GetDlgItem(inner, 12);
  EXPECT_EQ(GetNextDlgTabItem(dlg_, a, FALSE), after);
  EXPECT_EQ(GetNextDlgTabItem(dlg_, after, FALSE), p1);
  EXPECT_EQ(GetNextDlgTabItem(dlg_, p1, FALSE), p2);
  EXPECT_EQ(GetNextDlgTabItem(dlg_, p2, FALSE), a);
  EXPECT_EQ(GetNextDlgTabItem(dlg_, a, TRUE), p2);
  // GetDlgItem still looks at direct children only.
  EXPECT_EQ(GetDlgItem(dlg_, 11), nullptr);
  // A hidden page drops out of the order.
  ShowWindow(inner, SW_HIDE);
  EXPECT_EQ(GetNextDlgTabItem(dlg_, after, FALSE), a);
}

TEST_F(DialogItemsTest, MapDialogRectUsesTheDialogsOwnFont) {
  user::DialogTemplateBuilder sys(kPopup, 0, 0, 0, 40, 40, "System");
  ASSERT_NE(Create(sys), nullptr);
  RECT rc{4, 8, 8, 16};
  ASSERT_TRUE(MapDialogRect(dlg_, &rc));
  EXPECT_EQ(rc.left, 8);
  EXPECT_EQ(rc.top, 16);
  EXPECT_EQ(rc.right, 16);
  EXPECT_EQ(rc.bottom, 32);
  EXPECT_FALSE(MapDialogRect(dlg_, nullptr));
}

}  // namespace
