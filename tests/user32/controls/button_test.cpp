// button_test.cpp: push buttons, check boxes, radio buttons and group boxes, driven by injected
// input and by their messages, with the notifications they send compared against tables.
#include <windows.h>

#include <gtest/gtest.h>

#include "control_fixture.h"
#include "display/keymap.h"

namespace controltest {
namespace {

namespace ks = display::keysym;

class ButtonTest : public ControlTest {};

TEST_F(ButtonTest, ClickByMouseNeedsPressAndReleaseInside) {
  HWND b = Create("Button", "&OK", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 75, 23, 7);
  ASSERT_TRUE(b);
  struct Case {
    const char *what;
    POINT press, release;
    bool clicked;
  } cases[] = {
      {"inside, inside", {20, 10}, {30, 12}, true},
      {"inside, released outside", {20, 10}, {200, 100}, false},
      {"outside then back inside", {20, 10}, {5, 5}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TakeNotes();
    Press(b, c.press.x, c.press.y);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    MoveTo(b, 200, 100);
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "shown pushed only while inside";
    MoveTo(b, c.release.x, c.release.y);
    Release();
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_NE(GetCapture(), b);
    std::vector<Note> expected;
    if (c.clicked) expected.push_back({7, BN_CLICKED});
    EXPECT_EQ(TakeNotes(), expected);
  }
}

TEST_F(ButtonTest, SpacePushesOnDownAndClicksOnUp) {
  HWND b = Create("Button", "Push", BS_PUSHBUTTON, 10, 10, 75, 23, 8);
  SetFocus(b);
  Pump();
  TakeNotes();
  KeyDown(ks::kSpace);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(TakeNotes().empty());
  KeyUp(ks::kSpace);
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{8, BN_CLICKED}}));
}

TEST_F(ButtonTest, CheckBoxesToggleAsTheirStyleSays) {
  struct Case {
    DWORD style;
    UINT afterClick;
  } cases[] = {{BS_AUTOCHECKBOX, BST_CHECKED}, {BS_CHECKBOX, BST_UNCHECKED}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.style);
    HWND b = Create("Button", "Check", c.style, 10, 50, 100, 16, 9);
    TakeNotes();
    Click(b, 5, 8);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.afterClick));
    EXPECT_EQ(TakeNotes(), (std::vector<Note>{{9, BN_CLICKED}}));
    // Space toggles too (the button has the focus from the click).
    Key(ks::kSpace);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(TakeNotes(), (std::vector<Note>{{9, BN_CLICKED}}));
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, AutoRadioButtonsClearTheirGroup) {
  HWND r1 = Create("Button", "One", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 100, 16, 21);
  HWND r2 = Create("Button", "Two", BS_AUTORADIOBUTTON, 10, 30, 100, 16, 22);
  HWND r3 = Create("Button", "Three", BS_AUTORADIOBUTTON, 10, 50, 100, 16, 23);
  HWND other = Create("Button", "Other", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 100, 16, 24);
  SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
  Click(r1, 5, 8);
  Click(r3, 5, 8);
  EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group is left alone";
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{21, BN_CLICKED}, {23, BN_CLICKED}}));
}

TEST_F(ButtonTest, DialogCodesFollowTheStyle) {
  struct Case {
    DWORD style;
    LRESULT code;
  } cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_CHECKBOX, DLGC_BUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
  };
  for (const Case &c : cases) {
    HWND b = Create("Button", "x", c.style, 0, 0, 50, 20);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, SetStyleSwitchesTheDefaultBorder) {
  HWND b = Create("Button", "OK", BS_PUSHBUTTON, 10, 10, 75, 23);
  // The default border is a 1-pixel frame outside the bevel: the corner pixel turns dark.
  uint32_t plain = PixelAt(b, 0, 11);
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  uint32_t def = PixelAt(b, 0, 11);
  EXPECT_NE(plain, def);
  EXPECT_EQ(def, 0u) << "the window-frame colour, black";
  SendMessage(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_EQ(PixelAt(b, 0, 11), plain);
}

TEST_F(ButtonTest, DisabledButtonIgnoresInput) {
  HWND b = Create("Button", "Off", BS_AUTOCHECKBOX, 10, 10, 100, 16, 5);
  EnableWindow(b, FALSE);
  TakeNotes();
  Click(b, 5, 8);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(ButtonTest, ClickMessageClicksAndStatesAreReported) {
  HWND b = Create("Button", "Auto", BS_AUTOCHECKBOX, 10, 10, 100, 16, 6);
  TakeNotes();
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{6, BN_CLICKED}}));
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), BST_CHECKED | BST_PUSHED | BST_FOCUS);
  SendMessage(b, BM_SETSTATE, FALSE, 0);
  SendMessage(b, BM_SETCHECK, BST_UNCHECKED, 0);
  SetFocus(parent_);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 0);
  // Push buttons have no check state.
  HWND p = Create("Button", "P", BS_PUSHBUTTON, 10, 40, 50, 20);
  SendMessage(p, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessage(p, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonTest, FontAndColoursAskedOfTheParent) {
  HWND p = Create("Button", "P", BS_PUSHBUTTON, 10, 10, 50, 20);
  HWND c = Create("Button", "C", BS_AUTOCHECKBOX, 10, 40, 80, 16);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(p, WM_GETFONT, 0, 0)), font_);
  ctlColorAsked_.clear();
  InvalidateRect(p, nullptr, TRUE);
  InvalidateRect(c, nullptr, TRUE);
  Pump();
  EXPECT_NE(std::find(ctlColorAsked_.begin(), ctlColorAsked_.end(), WM_CTLCOLORBTN), ctlColorAsked_.end());
  EXPECT_NE(std::find(ctlColorAsked_.begin(), ctlColorAsked_.end(), WM_CTLCOLORSTATIC), ctlColorAsked_.end());
}

TEST_F(ButtonTest, LabelPlacementAndUnsupportedKinds) {
  // The check box's white box sits at the left, or at the right with BS_LEFTTEXT.
  HWND left = Create("Button", "Box", BS_AUTOCHECKBOX, 10, 10, 100, 16);
  HWND right = Create("Button", "Box", BS_AUTOCHECKBOX | BS_LEFTTEXT, 10, 30, 100, 16);
  EXPECT_EQ(PixelAt(left, 6, 8), 0xFFFFFFu);
  EXPECT_NE(PixelAt(left, 94, 8), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(right, 94, 8), 0xFFFFFFu);
  EXPECT_NE(PixelAt(right, 6, 8), 0xFFFFFFu);
  // Kinds this class does not draw fail to be created.
  for (DWORD style : {static_cast<DWORD>(BS_3STATE), static_cast<DWORD>(BS_OWNERDRAW),
                      static_cast<DWORD>(BS_PUSHBUTTON | BS_ICON), static_cast<DWORD>(BS_AUTOCHECKBOX | BS_PUSHLIKE)})
    EXPECT_FALSE(Create("Button", "x", style, 0, 0, 20, 20)) << style;
}

TEST_F(ButtonTest, Screenshots) {
  HWND def = Create("Button", "&Default", BS_DEFPUSHBUTTON, 10, 10, 75, 23);
  HWND push = Create("Button", "&Pushed", BS_PUSHBUTTON, 95, 10, 75, 23);
  HWND off = Create("Button", "Disabled", BS_PUSHBUTTON | WS_DISABLED, 180, 10, 75, 23);
  HWND foc = Create("Button", "&Focused", BS_PUSHBUTTON, 265, 10, 75, 23);
  HWND chk = Create("Button", "&Checked", BS_AUTOCHECKBOX, 10, 45, 100, 16);
  HWND unc = Create("Button", "Unchecked", BS_AUTOCHECKBOX, 120, 45, 100, 16);
  HWND dchk = Create("Button", "Disabled", BS_AUTOCHECKBOX | WS_DISABLED, 230, 45, 100, 16);
  HWND r1 = Create("Button", "&Radio on", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 100, 16);
  HWND r2 = Create("Button", "Radio off", BS_AUTORADIOBUTTON, 120, 70, 100, 16);
  HWND grp = Create("Button", "&Group", BS_GROUPBOX | WS_GROUP, 10, 95, 330, 60);
  Create("Button", "Left text", BS_AUTOCHECKBOX | BS_LEFTTEXT, 20, 115, 100, 16);
  Create("Button", "A label on two lines", BS_PUSHBUTTON | BS_MULTILINE, 140, 112, 75, 36);
  Create("Button", "Right", BS_PUSHBUTTON | BS_RIGHT, 230, 115, 90, 23);
  (void)def;
  (void)off;
  (void)unc;
  (void)r2;
  (void)grp;
  SendMessage(chk, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(dchk, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(push, BM_SETSTATE, TRUE, 0);
  SetFocus(foc);
  Screenshot("button_states");
  // A raised button is lit at its top left; a pushed one is not.
  EXPECT_EQ(PixelAt(foc, 0, 0), 0xFFFFFFu);
  EXPECT_NE(PixelAt(push, 0, 0), 0xFFFFFFu);
}

}  // namespace
}  // namespace controltest

// In a dialog: Enter presses the default button, or the push button that has the focus, and the
// default border follows the focus among push buttons (the dialog manager's BM_SETSTYLE).
#include "user32/dialog_internal.h"

namespace controltest {
namespace {

TEST_F(ButtonTest, InADialogEnterAndTheDefaultBorder) {
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 200, 80, "Buttons", 8,
                                "MS Sans Serif");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 10, 10, 100, 12, 10, 0x81, nullptr, "");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 40, 50, 14, IDOK, 0x80, nullptr, "OK");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 70, 40, 50, 14, IDCANCEL, 0x80, nullptr, "Cancel");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 130, 40, 60, 14, 11, 0x80, nullptr, "&Check");
  HWND dlg = Dialog(b.Template());
  ASSERT_TRUE(dlg);
  HWND edit = GetDlgItem(dlg, 10), ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL),
       check = GetDlgItem(dlg, 11);
  SetFocus(edit);
  Pump();
  TakeNotes();
  struct Step {
    const char *what;
    uint32_t key;
    HWND focus;
    bool okDefault, cancelDefault;
    std::vector<Note> notes;
  } steps[] = {
      {"Enter in the edit presses the default button", ks::kReturn, edit, true, false, {{IDOK, BN_CLICKED}}},
      {"Tab to OK", ks::kTab, ok, true, false, {}},
      {"Tab to Cancel: the border moves", ks::kTab, cancel, false, true, {}},
      {"Enter presses the focused button", ks::kReturn, cancel, false, true, {{IDCANCEL, BN_CLICKED}}},
      {"Tab to the check box: the border returns", ks::kTab, check, true, false, {}},
      {"Space checks it", ks::kSpace, check, true, false, {{11, BN_CLICKED}}},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    Key(s.key);
    EXPECT_EQ(GetFocus(), s.focus);
    EXPECT_EQ((GetWindowLong(ok, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON, s.okDefault);
    EXPECT_EQ((GetWindowLong(cancel, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON, s.cancelDefault);
    std::vector<Note> notes;
    for (const Note &n : TakeNotes())
      if (n.code == BN_CLICKED) notes.push_back(n);
    EXPECT_EQ(notes, s.notes);
  }
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  Screenshot("button_dialog");
}

}  // namespace
}  // namespace controltest
