// IsDialogMessage: Tab and Shift+Tab, arrows in a group, Enter and Esc, mnemonics, and the
// default-button border that follows the focus. Keys are typed on the headless display and
// go through the same translation as X11 input.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialog_fixture.h"
#include "display/headless/headless.h"
#include "display/keymap.h"
#include "user32/dialog_internal.h"

namespace {

using display::headless::InjectKey;
using display::headless::TypeKey;
namespace keysym = display::keysym;
using testsupport::ControlLog;
using testsupport::LoggedMessage;

std::vector<LoggedMessage> commands;
std::vector<UINT> userMessages;

INT_PTR CALLBACK KeysProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Button clicks (what the keys produce); an edit field's change notifications are not wanted here.
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) commands.push_back({hDlg, msg, wParam, lParam});
  if (msg >= WM_USER + 100 && msg < WM_USER + 200) userMessages.push_back(msg);
  return msg == WM_INITDIALOG;
}

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_VISIBLE;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

class DialogKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::RegisterDialogTestControls();
    ControlLog().clear();
    commands.clear();
    userMessages.clear();
  }
  void TearDown() override {
    if (dlg_) DestroyWindow(dlg_);
  }
  HWND Create(const user::DialogTemplateBuilder &b) {
    dlg_ = CreateDialogIndirectParam(GetModuleHandle(nullptr), b.Template(), nullptr, KeysProc, 0);
    testsupport::PumpDialog(dlg_);
    return dlg_;
  }
  void Pump() { testsupport::PumpDialog(dlg_); }
  void Type(uint32_t key) {
    TypeKey(key);
    Pump();
  }
  // The modifier goes down and up around the key, each step handled before the next, as when typed.
  void TypeWith(uint32_t modifier, uint32_t key) {
    InjectKey(modifier, true);
    Pump();
    TypeKey(key);
    Pump();
    InjectKey(modifier, false);
    Pump();
  }
  int FocusId() {
    HWND f = GetFocus();
    return f && IsChild(dlg_, f) ? GetDlgCtrlID(f) : 0;
  }
  DWORD ButtonType(int id) {
    return static_cast<DWORD>(GetWindowLong(GetDlgItem(dlg_, id), GWL_STYLE)) & BS_TYPEMASK;
  }
  int LastCommandId() { return commands.empty() ? -1 : LOWORD(commands.back().wParam); }
  HWND dlg_ = nullptr;
};

TEST_F(DialogKeysTest, TabAndShiftTabWalkTheTabStops) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 120, 60, "Tab", 8, "MS Sans Serif");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 10, 0, "TestEdit", "one");
  b.AddItem(kChild, 0, 5, 20, 60, 10, 11, 0, "TestLabel", "no stop");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 30, 60, 12, 12, 0, "TestEdit", "two");
  b.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 70, 5, 40, 14, IDOK, 0, "TestButton", "OK");
  ASSERT_NE(Create(b), nullptr);
  ASSERT_EQ(FocusId(), 10);
  ControlLog().clear();
  Type(keysym::kTab);
  EXPECT_EQ(FocusId(), 12);
  // Tabbing into an edit field selects all of its text.
  bool selected = false;
  for (const auto &m : ControlLog())
    if (m.hwnd == GetDlgItem(dlg_, 12) && m.message == EM_SETSEL && m.wParam == 0 && m.lParam == -1)
      selected = true;
  EXPECT_TRUE(selected);
  Type(keysym::kTab);
  EXPECT_EQ(FocusId(), IDOK);
  Type(keysym::kTab);
  EXPECT_EQ(FocusId(), 10);
  TypeWith(keysym::kShiftL, keysym::kTab);
  EXPECT_EQ(FocusId(), IDOK);
  TypeWith(keysym::kShiftL, keysym::kTab);
  EXPECT_EQ(FocusId(), 12);
  // The keys were used by the dialog: the controls never saw them.
  for (const auto &m : ControlLog()) EXPECT_NE(m.message, static_cast<UINT>(WM_CHAR));
}

// Shift down, Tab and Shift up queued together: the dialog manager sees Shift held while it
// handles the Tab, and moves backwards.
SHORT shiftAtTab = 0;
bool sawTab = false;
WNDPROC editProc = nullptr;
LRESULT CALLBACK WatchTab(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const MSG *m = reinterpret_cast<const MSG *>(lParam);
  if (msg == WM_GETDLGCODE && m && m->message == WM_KEYDOWN && m->wParam == VK_TAB) {
    sawTab = true;
    shiftAtTab = GetKeyState(VK_SHIFT);
  }
  return CallWindowProc(editProc, hwnd, msg, wParam, lParam);
}

TEST_F(DialogKeysTest, ShiftTabQueuedTogetherMovesBackwards) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 120, 60, "Tab", 8, "MS Sans Serif");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 10, 0, "TestEdit", "one");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 30, 60, 12, 12, 0, "TestEdit", "two");
  b.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 70, 5, 40, 14, IDOK, 0, "TestButton", "OK");
  ASSERT_NE(Create(b), nullptr);
  ASSERT_EQ(FocusId(), 10);
  HWND first = GetDlgItem(dlg_, 10);
  editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchTab)));
  sawTab = false;
  InjectKey(keysym::kShiftL, true);
  TypeKey(keysym::kTab);
  InjectKey(keysym::kShiftL, false);
  // A look for mouse messages reads every waiting display event: all three keys are queued.
  MSG peeked;
  EXPECT_FALSE(PeekMessage(&peeked, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
  Pump();
  SetWindowLongPtr(first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
  EXPECT_TRUE(sawTab);
  EXPECT_LT(shiftAtTab, 0);
  EXPECT_EQ(FocusId(), IDOK);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(DialogKeysTest, EscapeSendsCancel) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 120, 60, "Esc");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 10, 0, "TestEdit", "");
  b.AddItem(kChild | WS_TABSTOP, 0, 70, 5, 40, 14, IDCANCEL, 0, "TestButton", "Cancel");
  ASSERT_NE(Create(b), nullptr);
  Type(keysym::kEscape);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(GetDlgItem(dlg_, IDCANCEL)));
}

TEST_F(DialogKeysTest, EnterPressesTheFocusedOrDefaultButtonElseOk) {
  const struct {
    const char *what;
    bool okIsDefault;  // template: OK (id 1) with BS_DEFPUSHBUTTON
    bool hasOk;
    int setDefId;  // DM_SETDEFID after creation (0: none)
    int focus;     // control focused before Enter
    int expected;
  } cases[] = {
      {"default button, focus in the edit", true, true, 0, 10, IDOK},
      {"no default button", false, false, 0, 10, IDOK},
      {"default moved to Other", true, true, 3, 10, 3},
      {"focus on another push button", true, true, 0, 3, 3},
  };
  for (const auto &c : cases) {
    SetUp();
    user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 150, 60, "Enter");
    b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 10, 0, "TestEdit", "");
    if (c.hasOk)
      b.AddItem(kChild | WS_TABSTOP | (c.okIsDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, 70, 5, 40, 14,
                IDOK, 0, "TestButton", "OK");
    b.AddItem(kChild | WS_TABSTOP, 0, 70, 25, 40, 14, 3, 0, "TestButton", "Other");
    ASSERT_NE(Create(b), nullptr) << c.what;
    if (c.setDefId) SendMessage(dlg_, DM_SETDEFID, c.setDefId, 0);
    SendMessage(dlg_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg_, c.focus)), TRUE);
    Pump();
    Type(keysym::kReturn);
    ASSERT_EQ(commands.size(), 1u) << c.what;
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(c.expected, BN_CLICKED)) << c.what;
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(GetDlgItem(dlg_, c.expected))) << c.what;
    TearDown();
    dlg_ = nullptr;
  }
}

TEST_F(DialogKeysTest, EnterOnADisabledDefaultOnlyBeeps) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 150, 60, "Enter");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 10, 0, "TestEdit", "");
  b.AddItem(kChild | WS_DISABLED | BS_DEFPUSHBUTTON, 0, 70, 5, 40, 14, IDOK, 0, "TestButton", "OK");
  ASSERT_NE(Create(b), nullptr);
  int bells = display::headless::BellCount();
  Type(keysym::kReturn);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(display::headless::BellCount(), bells + 1);
}

// "&Name" label, edit, "&Go" push button, "&Check" box, OK.
class MnemonicTest : public DialogKeysTest {
 protected:
  void SetUp() override {
    DialogKeysTest::SetUp();
    user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 200, 80, "Mnemonics");
    b.AddItem(kChild | WS_GROUP, 0, 5, 5, 40, 10, 1000, 0, "TestLabel", "&Name:");
    b.AddItem(kChild | WS_TABSTOP, 0, 50, 5, 60, 12, 10, 0, "TestEdit", "text");
    b.AddItem(kChild | WS_TABSTOP, 0, 5, 25, 40, 14, 5, 0, "TestButton", "&Go");
    b.AddItem(kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 5, 45, 60, 10, 6, 0, "TestButton", "&Check");
    b.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 120, 5, 40, 14, IDOK, 0, "TestButton", "OK");
    ASSERT_NE(Create(b), nullptr);
  }
};

TEST_F(MnemonicTest, AltLetterOfALabelFocusesTheControlAfterIt) {
  SendMessage(dlg_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg_, IDOK)), TRUE);
  Pump();
  ControlLog().clear();
  TypeWith(keysym::kAltL, 'n');
  EXPECT_EQ(FocusId(), 10);
  bool selected = false;
  for (const auto &m : ControlLog())
    if (m.message == EM_SETSEL && m.hwnd == GetDlgItem(dlg_, 10)) selected = true;
  EXPECT_TRUE(selected);
  EXPECT_TRUE(commands.empty());
}

TEST_F(MnemonicTest, PlainLetterWorksWhereTheFocusTakesNoCharacters) {
  SendMessage(dlg_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg_, IDOK)), TRUE);
  Pump();
  Type('g');  // the focused OK button takes no characters: "&Go" is pressed
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, MAKEWPARAM(5, BN_CLICKED));
  EXPECT_EQ(FocusId(), IDOK);

  // In the edit field the letter is text.
  SendMessage(dlg_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg_, 10)), TRUE);
  Pump();
  ControlLog().clear();
  commands.clear();
  Type('g');
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(FocusId(), 10);
  bool typed = false;
  for (const auto &m : ControlLog())
    if (m.message == WM_CHAR && m.wParam == 'g') typed = true;
  EXPECT_TRUE(typed);
}

TEST_F(MnemonicTest, AltLetterPressesPushButtonsAndClicksCheckBoxes) {
  TypeWith(keysym::kAltL, 'g');
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, MAKEWPARAM(5, BN_CLICKED));
  commands.clear();
  TypeWith(keysym::kAltL, 'c');
  EXPECT_EQ(FocusId(), 6);
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 6), static_cast<UINT>(BST_CHECKED));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, MAKEWPARAM(6, BN_CLICKED));
}

TEST_F(DialogKeysTest, ArrowsMoveThroughARadioGroupAndCheck) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 120, 80, "Radio");
  b.AddItem(kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 5, 5, 60, 10, 20, 0, "TestButton", "A");
  b.AddItem(kChild | BS_AUTORADIOBUTTON, 0, 5, 15, 60, 10, 21, 0, "TestButton", "B");
  b.AddItem(kChild | WS_DISABLED | BS_AUTORADIOBUTTON, 0, 5, 25, 60, 10, 22, 0, "TestButton", "C");
  b.AddItem(kChild | WS_GROUP | WS_TABSTOP, 0, 70, 5, 40, 14, IDOK, 0, "TestButton", "OK");
  ASSERT_NE(Create(b), nullptr);
  ASSERT_EQ(FocusId(), 20);
  Type(keysym::kDown);
  EXPECT_EQ(FocusId(), 21);
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 21), static_cast<UINT>(BST_CHECKED));
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back().wParam, MAKEWPARAM(21, BN_CLICKED));
  Type(keysym::kDown);  // C is disabled: wraps to A, still in the group
  EXPECT_EQ(FocusId(), 20);
  Type(keysym::kUp);
  EXPECT_EQ(FocusId(), 21);
}

TEST_F(DialogKeysTest, TabIntoARadioGroupLandsOnTheCheckedButton) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 120, 80, "Radio");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 10, 0, "TestEdit", "");
  b.AddItem(kChild | WS_GROUP, 0, 5, 15, 60, 10, 19, 0, "TestLabel", "&Colour");
  b.AddItem(kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 5, 20, 60, 10, 20, 0, "TestButton", "A");
  b.AddItem(kChild | BS_AUTORADIOBUTTON, 0, 5, 30, 60, 10, 21, 0, "TestButton", "B");
  b.AddItem(kChild | BS_AUTORADIOBUTTON, 0, 5, 40, 60, 10, 22, 0, "TestButton", "C");
  b.AddItem(kChild | WS_GROUP | WS_TABSTOP, 0, 70, 5, 40, 14, IDOK, 0, "TestButton", "OK");
  ASSERT_NE(Create(b), nullptr);
  CheckRadioButton(dlg_, 20, 22, 21);
  ASSERT_EQ(FocusId(), 10);
  Type(keysym::kTab);
  EXPECT_EQ(FocusId(), 21);
  Type(keysym::kTab);
  EXPECT_EQ(FocusId(), IDOK);
  TypeWith(keysym::kShiftL, keysym::kTab);
  EXPECT_EQ(FocusId(), 21);
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 21), static_cast<UINT>(BST_CHECKED));  // tabbing checks nothing new
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 20), static_cast<UINT>(BST_UNCHECKED));
  // The label's letter goes to the checked button too.
  SendMessage(dlg_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg_, IDOK)), TRUE);
  Pump();
  TypeWith(keysym::kAltL, 'c');
  EXPECT_EQ(FocusId(), 21);
}

TEST_F(DialogKeysTest, ArrowsPassOverStaticControls) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 120, 80, "Arrows");
  b.AddItem(kChild | WS_GROUP | WS_TABSTOP, 0, 5, 5, 40, 14, 30, 0, "TestButton", "One");
  b.AddItem(kChild, 0, 5, 20, 40, 10, 31, 0, "TestLabel", "label");
  b.AddItem(kChild, 0, 5, 30, 40, 14, 32, 0, "TestButton", "Two");
  b.AddItem(kChild | WS_GROUP, 0, 60, 5, 40, 10, 33, 0, "TestLabel", "alone");
  b.AddItem(kChild | WS_GROUP | WS_TABSTOP, 0, 60, 20, 40, 14, 34, 0, "TestButton", "Three");
  b.AddItem(kChild, 0, 60, 40, 40, 10, 35, 0, "TestLabel", "after");
  ASSERT_NE(Create(b), nullptr);
  ASSERT_EQ(FocusId(), 30);
  Type(keysym::kDown);
  EXPECT_EQ(FocusId(), 32);
  Type(keysym::kDown);  // wraps to One, over nothing but itself
  EXPECT_EQ(FocusId(), 30);
  Type(keysym::kUp);
  EXPECT_EQ(FocusId(), 32);
  // A group whose other member is a static: the focus stays.
  SendMessage(dlg_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg_, 34)), TRUE);
  Pump();
  Type(keysym::kDown);
  EXPECT_EQ(FocusId(), 34);
}

TEST_F(DialogKeysTest, DefaultBorderFollowsTheFocusAmongPushButtons) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 150, 60, "Border");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 10, 0, "TestEdit", "");
  b.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 70, 5, 40, 14, IDOK, 0, "TestButton", "OK");
  b.AddItem(kChild | WS_TABSTOP, 0, 70, 25, 40, 14, 3, 0, "TestButton", "Other");
  ASSERT_NE(Create(b), nullptr);
  ASSERT_EQ(FocusId(), 10);
  Type(keysym::kTab);
  Type(keysym::kTab);
  ASSERT_EQ(FocusId(), 3);
  EXPECT_EQ(ButtonType(3), static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(IDOK), static_cast<DWORD>(BS_PUSHBUTTON));
  Type(keysym::kReturn);
  EXPECT_EQ(LastCommandId(), 3);
  // Leaving the push buttons gives the border back to the default button.
  Type(keysym::kTab);
  ASSERT_EQ(FocusId(), 10);
  EXPECT_EQ(ButtonType(IDOK), static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(3), static_cast<DWORD>(BS_PUSHBUTTON));
  Type(keysym::kReturn);
  EXPECT_EQ(LastCommandId(), IDOK);
}

// The same keyboard interface over the standard controls, as the program's dialogs use them.
TEST_F(DialogKeysTest, StandardControlsFollowTheKeyboardInterface) {
  constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82;
  user::DialogTemplateBuilder b(kPopup | DS_SETFONT, 0, 0, 0, 200, 90, "Standard", 8, "Helv");
  b.AddItem(kChild | WS_GROUP | SS_LEFT, 0, 6, 8, 60, 9, 0xFFFF, kStatic, nullptr, "D&irectory:");
  b.AddItem(kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 6, 17, 115, 12, 10, kEdit, nullptr, "C:\\");
  b.AddItem(kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 130, 7, 47, 10, 11, kButton, nullptr, "and &Below");
  b.AddItem(kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 15, 68, 50, 14, 12, kButton, nullptr, "&Start");
  b.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 80, 68, 50, 14, IDOK, kButton, nullptr, "OK");
  b.AddItem(kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 140, 68, 50, 14, IDCANCEL, kButton, nullptr, "Cancel");
  ASSERT_NE(Create(b), nullptr);
  EXPECT_EQ(FocusId(), 10);
  EXPECT_EQ(SendMessage(dlg_, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));

  // The edit field keeps letters; Enter there presses the default button.
  Type('x');
  EXPECT_TRUE(commands.empty());
  Type(keysym::kReturn);
  EXPECT_EQ(LastCommandId(), IDOK);

  // Alt+B clicks and focuses the check box.
  TypeWith(keysym::kAltL, 'b');
  EXPECT_EQ(FocusId(), 11);
  EXPECT_EQ(IsDlgButtonChecked(dlg_, 11), static_cast<UINT>(BST_CHECKED));

  // Tab onto "Start": it takes the default border from OK, and Enter presses it.
  Type(keysym::kTab);
  ASSERT_EQ(FocusId(), 12);
  EXPECT_EQ(ButtonType(12), static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(IDOK), static_cast<DWORD>(BS_PUSHBUTTON));
  Type(keysym::kReturn);
  EXPECT_EQ(LastCommandId(), 12);

  // Alt+I goes to the field after the label; the border returns to OK.
  TypeWith(keysym::kAltL, 'i');
  EXPECT_EQ(FocusId(), 10);
  EXPECT_EQ(ButtonType(IDOK), static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(12), static_cast<DWORD>(BS_PUSHBUTTON));
  // ... with its whole text selected.
  DWORD start = 1, end = 0;
  SendDlgItemMessage(dlg_, 10, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLength(GetDlgItem(dlg_, 10))));

  Type(keysym::kEscape);
  EXPECT_EQ(LastCommandId(), IDCANCEL);

  // A click that focuses a push button moves the border to it as well.
  RECT button;
  GetWindowRect(GetDlgItem(dlg_, 12), &button);
  display::headless::Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  Pump();
  EXPECT_EQ(FocusId(), 12);
  EXPECT_EQ(LastCommandId(), 12);
  EXPECT_EQ(ButtonType(12), static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(IDOK), static_cast<DWORD>(BS_PUSHBUTTON));
}

TEST_F(DialogKeysTest, OnlyTheDialogsMessagesAreTakenAndTheyAreDispatched) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 40, "Own");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 60, 12, 10, 0, "TestEdit", "");
  ASSERT_NE(Create(b), nullptr);
  HWND other = CreateWindowEx(0, "TestLabel", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandle(nullptr), nullptr);
  MSG foreign{other, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessage(dlg_, &foreign));
  MSG thread{nullptr, WM_USER + 100, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessage(dlg_, &thread));
  // A message of the dialog that is no key: dispatched by IsDialogMessage, which says TRUE.
  MSG own{dlg_, WM_USER + 101, 0, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessage(dlg_, &own));
  ASSERT_EQ(userMessages.size(), 1u);
  EXPECT_EQ(userMessages[0], static_cast<UINT>(WM_USER + 101));
  // A key for a control of the dialog.
  MSG key{GetDlgItem(dlg_, 10), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  ControlLog().clear();
  EXPECT_TRUE(IsDialogMessage(dlg_, &key));
  ASSERT_FALSE(ControlLog().empty());
  EXPECT_EQ(ControlLog().front().message, static_cast<UINT>(WM_KEYDOWN));
  DestroyWindow(other);
}

}  // namespace
