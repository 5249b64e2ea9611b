// combobox_test.cpp: the drop-down combo box and the drop-down list: the edit child, the dropped
// list as a popup, the keys and clicks that open and close it, and the CB_ messages' rules.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "control_fixture.h"
#include "display/headless/headless.h"
#include "display/keymap.h"

namespace controltest {
namespace {

namespace ks = display::keysym;
constexpr int kId = 70;

Note N(int code) { return {kId, code}; }

class ComboBoxTest : public ControlTest {
 protected:
  HWND MakeCombo(DWORD style, const std::vector<const char *> &items = {"Red", "Green", "Blue"}) {
    HWND c = Create("ComboBox", "", style | WS_VSCROLL | WS_TABSTOP, 10, 10, 150, 120, kId);
    for (const char *s : items) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return c;
  }
  std::string Text(HWND c) {
    char buf[128] = {};
    SendMessage(c, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  HWND DroppedList() { return FindWindow("ComboLBox", nullptr); }
  // Notifications without the focus ones.
  std::vector<Note> Changes() {
    std::vector<Note> out;
    for (const Note &n : TakeNotes())
      if (n.code != CBN_SETFOCUS && n.code != CBN_KILLFOCUS) out.push_back(n);
    return out;
  }
  void WithKey(uint32_t modifier, uint32_t key) {
    KeyDown(modifier);
    Key(key);
    KeyUp(modifier);
  }
};

TEST_F(ComboBoxTest, DropDownHasTheEditChildAndTakesTheFieldHeight) {
  HWND c = MakeCombo(CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL);
  HWND edit = GetWindow(c, GW_CHILD);
  ASSERT_TRUE(edit);
  EXPECT_EQ(GetDlgCtrlID(edit), 1001);
  char cls[16];
  GetClassName(edit, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  RECT rc;
  GetWindowRect(c, &rc);
  EXPECT_LT(rc.bottom - rc.top, 40) << "the rest of the template height is the list's";
  // Sorted.
  char buf[32];
  SendMessage(c, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Blue");
  // The focus goes to the edit.
  SetFocus(c);
  Pump();
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{N(CBN_SETFOCUS)}));
  // A drop-down list has no edit.
  HWND list = Create("ComboBox", "", CBS_DROPDOWNLIST, 10, 50, 150, 100, kId + 1);
  EXPECT_EQ(GetWindow(list, GW_CHILD), nullptr);
}

TEST_F(ComboBoxTest, MessagesFollowTheDocumentedRules) {
  HWND c = MakeCombo(CBS_DROPDOWN);
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Text(c), "Green") << "the selection shows in the edit";
  EXPECT_EQ(SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  EXPECT_EQ(Text(c), "") << "-1 clears the edit";
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), (LPARAM) "bl"), 2);
  EXPECT_EQ(Text(c), "Blue");
  EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), (LPARAM) "GREEN"), 1);
  EXPECT_EQ(SendMessage(c, CB_FINDSTRING, static_cast<WPARAM>(-1), (LPARAM) "x"), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 0, 0), 3);
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 7, 0), CB_ERR);
  char buf[16];
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 7, reinterpret_cast<LPARAM>(buf)), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 1, 77), TRUE);
  EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), 77);
  EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 0, (LPARAM) "First"), 0);
  EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 5, 0), CB_ERR);
  // WM_SETTEXT/WM_GETTEXT are the edit's text; the limit and the edit selection reach the edit.
  SendMessage(c, WM_SETTEXT, 0, (LPARAM) "typed");
  EXPECT_EQ(SendMessage(c, WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_TRUE(SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)));
  DWORD s = 0, e = 0;
  SendMessage(c, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(e, 3u);
  EXPECT_TRUE(SendMessage(c, CB_LIMITTEXT, 4, 0));
  EXPECT_EQ(SendMessage(c, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Text(c), "") << "reset empties the edit too";
  EXPECT_TRUE(TakeNotes().empty()) << "messages notify nothing";
  // A drop-down list has no edit selection or limit; its text must be one of its items.
  HWND list = MakeCombo(CBS_DROPDOWNLIST);
  EXPECT_EQ(SendMessage(list, CB_GETEDITSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(list, CB_LIMITTEXT, 3, 0), CB_ERR);
  EXPECT_EQ(SendMessage(list, WM_SETTEXT, 0, (LPARAM) "Purple"), CB_ERR);
  EXPECT_TRUE(SendMessage(list, WM_SETTEXT, 0, (LPARAM) "blue"));
  EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(list), "Blue");
}

TEST_F(ComboBoxTest, DroppingAndChoosing) {
  HWND c = MakeCombo(CBS_DROPDOWN);
  SetFocus(c);
  Pump();
  TakeNotes();
  struct Step {
    const char *what;
    std::function<void()> act;
    bool dropped;
    const char *text;
    std::vector<Note> notes;
  } steps[] = {
      {"CB_SHOWDROPDOWN opens", [&] { EXPECT_EQ(SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0), TRUE); }, true, "",
       {N(CBN_DROPDOWN)}},
      {"Esc closes without a choice", [&] { Key(ks::kEscape); }, false, "", {N(CBN_SELENDCANCEL), N(CBN_CLOSEUP)}},
      {"F4 opens", [&] { Key(ks::kF1 + 3); }, true, "", {N(CBN_DROPDOWN)}},
      {"Down moves in the list and shows it", [&] { Key(ks::kDown); }, true, "Red", {N(CBN_SELCHANGE)}},
      {"Down again", [&] { Key(ks::kDown); }, true, "Green", {N(CBN_SELCHANGE)}},
      {"Enter chooses", [&] { Key(ks::kReturn); }, false, "Green", {N(CBN_SELENDOK), N(CBN_CLOSEUP)}},
      {"Alt+Down opens", [&] { WithKey(ks::kAltL, ks::kDown); }, true, "Green", {N(CBN_DROPDOWN)}},
      {"Alt+Up closes", [&] { WithKey(ks::kAltL, ks::kUp); }, false, "Green", {N(CBN_SELENDOK), N(CBN_CLOSEUP)}},
      {"Down when closed selects the next", [&] { Key(ks::kDown); }, false, "Blue", {N(CBN_SELCHANGE)}},
      {"typing is an edit change", [&] { Type("x"); }, false, "x", {N(CBN_EDITUPDATE), N(CBN_EDITCHANGE)}},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), s.dropped ? TRUE : FALSE);
    EXPECT_EQ(IsWindowVisible(DroppedList()) != FALSE, s.dropped);
    EXPECT_EQ(Text(c), s.text);
    EXPECT_EQ(Changes(), s.notes);
    if (std::string(s.what) == "Enter chooses") {
      DWORD from = 9, to = 9;
      SendMessage(c, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
      EXPECT_EQ(from, 0u) << "the chosen text is selected";
      EXPECT_EQ(to, 5u);
    }
  }
}

// SetFocus on a drop-down combo box whose edit has the focus keeps the focus inside the combo
// box: the list stays dropped, and the parent hears of no focus change; from outside, the combo
// box is told as usual. Each way, twice, so that the second time is as the first.
TEST_F(ComboBoxTest, FocusToTheComboFromItsOwnEditKeepsTheListDropped) {
  HWND c = MakeCombo(CBS_DROPDOWN);
  HWND other = Create("Button", "B", WS_TABSTOP | BS_PUSHBUTTON, 10, 200, 50, 20, 71);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    for (bool fromOutside : {true, false}) {
      SCOPED_TRACE(fromOutside ? "from a button" : "from the combo's edit");
      SetFocus(fromOutside ? other : c);
      Pump();
      TakeNotes();
      SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
      SetFocus(c);
      Pump();
      EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
      EXPECT_TRUE(IsWindowVisible(DroppedList()));
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1001);
      std::vector<Note> expected = {N(CBN_DROPDOWN)};
      if (fromOutside) expected.push_back(N(CBN_SETFOCUS));
      EXPECT_EQ(TakeNotes(), expected);
      Key(ks::kEscape);
      EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
      // The focus leaving for good still closes the list and tells the parent.
      SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
      SetFocus(other);
      Pump();
      EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
      std::vector<Note> notes = TakeNotes();
      EXPECT_EQ(std::count(notes.begin(), notes.end(), N(CBN_KILLFOCUS)), 1);
    }
  }
}

TEST_F(ComboBoxTest, TheDroppedListIsADesktopPopupDrivenByTheMouse) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  RECT rc;
  GetClientRect(c, &rc);
  // A click on the button drops the list below the field.
  Click(c, rc.right - 5, rc.bottom / 2);
  ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = DroppedList();
  ASSERT_TRUE(list);
  EXPECT_EQ(GetParent(list), nullptr) << "owned by the desktop, not a child of the combo";
  EXPECT_EQ(GetCapture(), list);
  RECT lr, cr;
  GetWindowRect(list, &lr);
  GetWindowRect(c, &cr);
  EXPECT_EQ(lr.top, cr.bottom);
  EXPECT_EQ(lr.left, cr.left);
  bool popup = false;
  for (display::Surface *s : display::headless::Surfaces())
    if (display::headless::SurfacePopup(s) && display::headless::SurfaceVisible(s)) popup = true;
  EXPECT_TRUE(popup);
  Screenshot("combobox_dropped");
  Changes();
  // Clicking the second item chooses it.
  RECT item{};
  SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  Click(list, 10, (item.top + item.bottom) / 2);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(c), "Green");
  EXPECT_EQ(Changes(), (std::vector<Note>{N(CBN_SELCHANGE), N(CBN_SELENDOK), N(CBN_CLOSEUP)}));
  EXPECT_NE(GetCapture(), list);
  // Dropped again, a click outside closes it with no choice.
  Click(c, rc.right - 5, rc.bottom / 2);
  ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  Changes();
  Click(parent_, 350, 250);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Changes(), (std::vector<Note>{N(CBN_SELENDCANCEL), N(CBN_CLOSEUP)}));
}

TEST_F(ComboBoxTest, TypingWhileDroppedHighlightsTheMatchingItem) {
  HWND c = MakeCombo(CBS_DROPDOWN, {"alpha", "beta", "gamma"});
  SetFocus(c);
  Key(ks::kF1 + 3);
  Type("g");
  EXPECT_EQ(Text(c), "g");
  Key(ks::kReturn);
  EXPECT_EQ(Text(c), "gamma");
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboBoxTest, DropDownListKeys) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  SetFocus(c);
  Pump();
  EXPECT_EQ(SendMessage(c, WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTCHARS), DLGC_WANTARROWS | DLGC_WANTCHARS);
  TakeNotes();
  Type("g");
  EXPECT_EQ(Text(c), "Green");
  Key(ks::kUp);
  EXPECT_EQ(Text(c), "Red");
  Key(ks::kEnd);
  EXPECT_EQ(Text(c), "Blue");
  EXPECT_EQ(Changes(), (std::vector<Note>{N(CBN_SELCHANGE), N(CBN_SELCHANGE), N(CBN_SELCHANGE)}));
  // While dropped, the combo wants every key, so that a dialog hands it Enter and Esc.
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
}

TEST_F(ComboBoxTest, Screenshots) {
  HWND dd = MakeCombo(CBS_DROPDOWN);
  HWND dl = Create("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 50, 150, 100, kId + 1);
  HWND off = Create("ComboBox", "", CBS_DROPDOWNLIST | WS_DISABLED, 10, 90, 150, 100, kId + 2);
  for (HWND h : {dl, off}) {
    SendMessage(h, CB_ADDSTRING, 0, (LPARAM) "Item one");
    SendMessage(h, CB_SETCURSEL, 0, 0);
  }
  SendMessage(dd, WM_SETTEXT, 0, (LPARAM) "Edit text");
  SetFocus(dl);
  Screenshot("combobox_states");
  RECT rc;
  GetClientRect(dd, &rc);
  EXPECT_EQ(PixelAt(dd, 110, rc.bottom / 2), 0xFFFFFFu) << "the field is white";
}

}  // namespace
}  // namespace controltest

#include "user32/dialog_internal.h"

namespace controltest {
namespace {

TEST_F(ComboBoxTest, InADialogEnterAndEscCloseTheListNotTheDialog) {
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 200, 100, "Combo", 8,
                                "MS Sans Serif");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 0, 10, 10, 100, 60, kId, 0x85, nullptr,
            "");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 120, 10, 50, 14, IDOK, 0x80, nullptr, "OK");
  HWND dlg = Dialog(b.Template());
  ASSERT_TRUE(dlg);
  HWND combo = GetDlgItem(dlg, kId);
  for (const char *s : {"One", "Two"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SetFocus(combo);
  Pump();
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1001);
  TakeNotes();
  Key(ks::kF1 + 3);
  Key(ks::kDown);
  Key(ks::kReturn);
  std::vector<Note> notes = TakeNotes();
  EXPECT_EQ(std::count(notes.begin(), notes.end(), Note{IDOK, BN_CLICKED}), 0) << "Enter went to the list";
  EXPECT_EQ(std::count(notes.begin(), notes.end(), N(CBN_SELENDOK)), 1);
  EXPECT_EQ(Text(combo), "One");
  Key(ks::kF1 + 3);
  Key(ks::kEscape);
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(IsWindow(dlg));
  notes = TakeNotes();
  EXPECT_EQ(std::count(notes.begin(), notes.end(), Note{IDCANCEL, BN_CLICKED}), 0) << "Esc went to the list";
  // Closed, Enter is the dialog's again.
  Key(ks::kReturn);
  notes = TakeNotes();
  EXPECT_EQ(std::count(notes.begin(), notes.end(), Note{IDOK, BN_CLICKED}), 1);
}

}  // namespace
}  // namespace controltest
