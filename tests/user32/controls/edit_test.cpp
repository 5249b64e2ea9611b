// edit_test.cpp: the single-line edit: typing, selection by keys and mouse, the documented
// EM_ and WM_ text rules, limits, UTF-8, the clipboard and the primary selection.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control_fixture.h"
#include "display/headless/headless.h"
#include "display/keymap.h"

namespace controltest {
namespace {

namespace ks = display::keysym;

class EditTest : public ControlTest {
 protected:
  HWND MakeEdit(DWORD style = ES_AUTOHSCROLL, const char *text = "", int width = 150) {
    HWND e = Create("Edit", text, style | WS_BORDER | WS_TABSTOP, 10, 10, width, 20, 30);
    return e;
  }
  std::string Text(HWND e) {
    char buf[512] = {};
    GetWindowText(e, buf, sizeof buf);
    return buf;
  }
  std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD s = 0, t = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
    return {s, t};
  }
  // The key state is taken as each event arrives: the modifier's press is handled before the key.
  void WithKey(uint32_t modifier, uint32_t key) {
    KeyDown(modifier);
    Key(key);
    KeyUp(modifier);
  }
};

const Note kUpdate{30, EN_UPDATE}, kChange{30, EN_CHANGE};

// The notifications of n changes by the user: EN_UPDATE before the screen is updated, EN_CHANGE after.
std::vector<Note> Changes(int n) {
  std::vector<Note> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(kUpdate);
    out.push_back(kChange);
  }
  return out;
}

TEST_F(EditTest, KeyboardEditingSequence) {
  HWND e = MakeEdit();
  SetFocus(e);
  Pump();
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{30, EN_SETFOCUS}}));
  struct Step {
    const char *what;
    std::function<void()> act;
    const char *text;
    std::pair<DWORD, DWORD> sel;
    std::vector<Note> notes;
  } steps[] = {
      {"type", [&] { Type("hello world"); }, "hello world", {11, 11}, Changes(11)},
      {"Ctrl+Left to the word start", [&] { WithKey(ks::kControlL, ks::kLeft); }, "hello world", {6, 6}, {}},
      {"Shift+End selects to the end", [&] { WithKey(ks::kShiftL, ks::kEnd); }, "hello world", {6, 11}, {}},
      {"typing replaces the selection", [&] { Type("there"); }, "hello there", {11, 11}, Changes(5)},
      {"Home", [&] { Key(ks::kHome); }, "hello there", {0, 0}, {}},
      {"Delete", [&] { Key(ks::kDelete); }, "ello there", {0, 0}, {kUpdate, kChange}},
      {"Shift+Right twice", [&] { WithKey(ks::kShiftL, ks::kRight); WithKey(ks::kShiftL, ks::kRight); },
       "ello there", {0, 2}, {}},
      {"BackSpace deletes the selection", [&] { Key(ks::kBackSpace); }, "lo there", {0, 0}, {kUpdate, kChange}},
      {"BackSpace at the start does nothing", [&] { Key(ks::kBackSpace); }, "lo there", {0, 0}, {}},
      {"Right, Right, BackSpace", [&] { Key(ks::kRight); Key(ks::kRight); Key(ks::kBackSpace); }, "l there",
       {1, 1}, {kUpdate, kChange}},
      {"Ctrl+Right to the next word", [&] { WithKey(ks::kControlL, ks::kRight); }, "l there", {2, 2}, {}},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    TakeNotes();
    s.act();
    EXPECT_EQ(Text(e), s.text);
    EXPECT_EQ(Sel(e), s.sel);
    EXPECT_EQ(TakeNotes(), s.notes);
  }
  SetFocus(parent_);
  Pump();
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{30, EN_KILLFOCUS}}));
}

TEST_F(EditTest, SetSelFollowsTheDocumentedRules) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, "abcdef");
  struct Case {
    WPARAM start;
    LPARAM end;
    std::pair<DWORD, DWORD> sel;
  } cases[] = {
      {0, -1, {0, 6}},                   // everything
      {4, 1, {1, 4}},                    // start after end: swapped
      {2, 100, {2, 6}},                  // past the end: the end
      {static_cast<WPARAM>(-1), 3, {6, 6}},  // -1: no selection, the caret stays where it was
      {3, 3, {3, 3}},
  };
  for (const Case &c : cases) {
    SendMessage(e, EM_SETSEL, c.start, c.end);
    EXPECT_EQ(Sel(e), c.sel) << c.start << "," << c.end;
  }
  EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELRESULT(3, 3));
  EXPECT_TRUE(TakeNotes().empty()) << "selection changes notify nothing";
}

TEST_F(EditTest, TextMessagesAndBadBuffers) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, "caf\xC3\xA9");  // "café": 5 bytes
  EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 5);
  char buf[8];
  struct Case {
    WPARAM size;
    LRESULT copied;
    const char *text;
  } cases[] = {
      {8, 5, "caf\xC3\xA9"},
      {5, 3, "caf"},  // the two-byte character does not fit whole: not split
      {1, 0, ""},
  };
  for (const Case &c : cases) {
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(SendMessage(e, WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buf)), c.copied);
    EXPECT_STREQ(buf, c.text);
  }
  EXPECT_EQ(SendMessage(e, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 0);
  EXPECT_EQ(SendMessage(e, WM_GETTEXT, 10, 0), 0);
  TakeNotes();
  EXPECT_TRUE(SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("new")));
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{kUpdate, kChange}));
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
  SendMessage(e, WM_SETTEXT, 0, 0);
  EXPECT_EQ(Text(e), "");
}

TEST_F(EditTest, LimitStopsTheUserOnly) {
  HWND e = MakeEdit();
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 3);
  SetFocus(e);
  Type("abcd");
  EXPECT_EQ(Text(e), "abc");
  std::vector<Note> notes = TakeNotes();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), (Note{30, EN_MAXTEXT}));
  // Replacing the selection is cut to the limit too; WM_SETTEXT is not.
  SendMessage(e, EM_SETSEL, 1, 1);
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("xyz"));
  EXPECT_EQ(Text(e), "abc");
  SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("longer than three"));
  EXPECT_EQ(Text(e), "longer than three");
  SendMessage(e, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(EditTest, WithoutAutoScrollInputStopsAtTheRightEdge) {
  HWND e = MakeEdit(0, "", 40);
  SetFocus(e);
  Type("wwwwwwwwwwwwwwwwwwww");
  std::string text = Text(e);
  EXPECT_LT(text.size(), 20u);
  EXPECT_GT(text.size(), 0u);
  std::vector<Note> notes = TakeNotes();
  EXPECT_NE(std::find(notes.begin(), notes.end(), Note{30, EN_MAXTEXT}), notes.end());
  // With ES_AUTOHSCROLL the same text goes in whole.
  HWND scrolling = Create("Edit", "", ES_AUTOHSCROLL, 10, 40, 40, 20, 31);
  SetFocus(scrolling);
  Type("wwwwwwwwwwwwwwwwwwww");
  EXPECT_EQ(Text(scrolling), std::string(20, 'w'));
}

TEST_F(EditTest, Utf8CharactersStayWhole) {
  HWND e = MakeEdit();
  SetFocus(e);
  // A character arriving as its UTF-8 bytes, one WM_CHAR each, or as one code point.
  SendMessage(e, WM_CHAR, 0xC3, 0);
  EXPECT_EQ(Text(e), "") << "half a character is not inserted";
  SendMessage(e, WM_CHAR, 0xA9, 0);
  SendMessage(e, WM_CHAR, 0x20AC, 0);
  EXPECT_EQ(Text(e), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{5, 5}));
  Key(ks::kLeft);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{2, 2}));
  SendMessage(e, EM_SETSEL, 1, 4);  // both ends inside characters: moved to their starts
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 2}));
  Key(ks::kBackSpace);
  EXPECT_EQ(Text(e), "\xE2\x82\xAC");
}

TEST_F(EditTest, CaretAndSelectionGoByClusterInMixedDirectionText) {
  // "ab", e + U+0301, the Hebrew word shalom (four letters of two bytes), "cd".
  const std::string text = "ab" "e\xCC\x81" "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D" "cd";
  HWND e = MakeEdit(ES_AUTOHSCROLL, text.c_str(), 200);
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 0, 0);
  std::pair<DWORD, DWORD> stops[] = {{1, 1}, {2, 2}, {5, 5}, {7, 7}};  // the accent goes with its e
  for (auto stop : stops) {
    Key(ks::kRight);
    EXPECT_EQ(Sel(e), stop);
  }
  Key(ks::kLeft);
  Key(ks::kLeft);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{2, 2}));
  SendMessage(e, EM_SETSEL, 3, 4);  // inside the cluster: moved to its start
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{2, 2}));

  // Where the letters are drawn: the Hebrew word reads right to left after "abe\u0301".
  HDC hdc = GetDC(e);
  SelectObject(hdc, font_);
  auto width = [&](const std::string &s) {
    SIZE size{};
    GetTextExtentPoint32(hdc, s.data(), static_cast<int>(s.size()), &size);
    return static_cast<int>(size.cx);
  };
  int lead = width("ab" "e\xCC\x81"), word = width(text.substr(5, 8));
  int shin = width(text.substr(5, 2)), lamed = width(text.substr(7, 2));
  ReleaseDC(e, hdc);
  int wordLeft = 1 + lead, wordRight = 1 + lead + word;
  // A click just left of the first letter's left edge puts the caret after that letter.
  Click(e, wordRight - shin - 1, 8);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{7, 7}));

  // Selecting the first two letters highlights the word's right end, not its left.
  SendMessage(e, EM_SETSEL, 5, 9);
  uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
  highlight = ((highlight & 0xFF) << 16) | (highlight & 0xFF00) | ((highlight >> 16) & 0xFF);
  auto highlighted = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < 16; ++y) n += PixelAt(e, x, y) == highlight;
    return n;
  };
  EXPECT_GT(highlighted(wordRight - shin - lamed, wordRight), (shin + lamed) * 4);
  EXPECT_EQ(highlighted(wordLeft, wordRight - shin - lamed), 0);
  EXPECT_EQ(highlighted(1, wordLeft), 0);
}

TEST_F(EditTest, ReadOnlySelectsAndCopiesButDoesNotChange) {
  HWND e = MakeEdit(ES_AUTOHSCROLL | ES_READONLY, "fixed");
  SetFocus(e);
  TakeNotes();
  Type("x");
  Key(ks::kBackSpace);
  Key(ks::kDelete);
  SendMessage(e, WM_CUT, 0, 0);
  SendMessage(e, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(e), "fixed");
  Key(ks::kEnd);
  WithKey(ks::kShiftL, ks::kHome);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 5}));
  WithKey(ks::kControlL, 'c');
  EXPECT_EQ(display::headless::ClipboardText(false), "fixed");
  EXPECT_TRUE(TakeNotes().empty());
  ctlColorAsked_.clear();
  InvalidateRect(e, nullptr, TRUE);
  Pump();
  ASSERT_FALSE(ctlColorAsked_.empty());
  EXPECT_EQ(ctlColorAsked_.back(), static_cast<UINT>(WM_CTLCOLORSTATIC));
  SendMessage(e, EM_SETREADONLY, FALSE, 0);
  Type("!");
  EXPECT_EQ(Text(e), "!");
}

TEST_F(EditTest, ClipboardKeysAndThePrimarySelection) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, "one two");
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 4, 7);
  struct Step {
    const char *what;
    std::function<void()> act;
    const char *text;
    const char *clipboard;
  } steps[] = {
      {"Ctrl+X cuts", [&] { WithKey(ks::kControlL, 'x'); }, "one ", "two"},
      {"Ctrl+V pastes", [&] { WithKey(ks::kControlL, 'v'); }, "one two", "two"},
      {"Shift+Insert pastes", [&] { WithKey(ks::kShiftL, ks::kInsert); }, "one twotwo", "two"},
      {"Shift+Home then Ctrl+Insert copies",
       [&] { WithKey(ks::kShiftL, ks::kHome); WithKey(ks::kControlL, ks::kInsert); }, "one twotwo", "one twotwo"},
      {"Shift+Delete cuts", [&] { WithKey(ks::kShiftL, ks::kDelete); }, "", "one twotwo"},
      {"Ctrl+Z undoes", [&] { WithKey(ks::kControlL, 'z'); }, "one twotwo", "one twotwo"},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(Text(e), s.text);
    EXPECT_EQ(display::headless::ClipboardText(false), s.clipboard);
  }
  // Selecting offers the primary selection; a middle click pastes it where it is clicked.
  SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
  Key(ks::kHome);
  WithKey(ks::kShiftL, ks::kRight);
  EXPECT_EQ(display::headless::ClipboardText(true), "a");
  display::SetClipboardText(true, "P");
  Click(e, 140, 10, 2);
  EXPECT_EQ(Text(e), "abcP");
}

TEST_F(EditTest, MouseSelection) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, "alpha beta gamma");
  Click(e, 140, 10);
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{16, 16}));
  // Drag from the start to past the end of the text selects it all.
  Press(e, 1, 10);
  EXPECT_EQ(GetCapture(), e);
  MoveTo(e, 149, 10);
  Release();
  EXPECT_NE(GetCapture(), e);
  EXPECT_EQ(Sel(e).first, 0u);
  EXPECT_EQ(Sel(e).second, 16u);
  EXPECT_EQ(display::headless::ClipboardText(true), "alpha beta gamma");
  // A double click on "beta" selects the word.
  RECT rc;
  GetClientRect(e, &rc);
  HDC hdc = GetDC(e);
  SelectObject(hdc, font_);
  SIZE before{}, word{};
  GetTextExtentPoint32(hdc, "alpha ", 6, &before);
  GetTextExtentPoint32(hdc, "be", 2, &word);
  ReleaseDC(e, hdc);
  POINT p = {1 + before.cx + word.cx, 10};
  ClientToScreen(e, &p);
  display::headless::Click(p.x, p.y);
  display::headless::Click(p.x, p.y);
  Pump();
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{6, 10}));
}

TEST_F(EditTest, ModifyUndoAndDialogCode) {
  HWND e = MakeEdit();
  EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
  SetFocus(e);
  Type("ab");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  SendMessage(e, EM_SETMODIFY, FALSE, 0);
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "a");
  SendMessage(e, EM_UNDO, 0, 0);  // undoing again redoes
  EXPECT_EQ(Text(e), "ab");
  // Multi-line edits are not made here: creation fails clearly.
  SetLastError(0);
  EXPECT_FALSE(Create("Edit", "", ES_MULTILINE, 0, 0, 10, 10));
}

TEST_F(EditTest, AutoScrollKeepsTheCaretInView) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, "", 60);
  SetFocus(e);
  Type("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiWWWW");  // far wider than the edit, ends in wide letters
  // Scrolled to the end: the wide letters show; the narrow ones have gone off the left.
  auto darkIn = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 3; y < 15; ++y) n += (PixelAt(e, x, y) & 0xFFFFFF) == 0;
    return n;
  };
  int endView = darkIn(1, 57);
  Key(ks::kHome);
  int startView = darkIn(1, 57);
  EXPECT_NE(endView, startView) << "the view moved with the caret";
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 0}));
  Key(ks::kEnd);
  EXPECT_EQ(darkIn(1, 57), endView) << "and back";
}

TEST_F(EditTest, AlignmentWhileTheTextFits) {
  struct Case {
    DWORD style;
    bool left, right;
  } cases[] = {{ES_LEFT, true, false}, {ES_RIGHT, false, true}, {ES_CENTER, false, false}};
  for (const Case &c : cases) {
    HWND e = MakeEdit(c.style, "MM", 150);
    auto darkIn = [&](int x0, int x1) {
      int n = 0;
      for (int x = x0; x < x1; ++x)
        for (int y = 3; y < 15; ++y) n += (PixelAt(e, x, y) & 0xFFFFFF) == 0;
      return n;
    };
    EXPECT_EQ(darkIn(0, 30) > 0, c.left) << c.style;
    EXPECT_EQ(darkIn(118, 148) > 0, c.right) << c.style;
    // A click at the right end puts the caret after the text, wherever the text is drawn.
    Click(e, 146, 9);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{2, 2})) << c.style;
    DestroyWindow(e);
  }
}

TEST_F(EditTest, CaretShowsInTheFocusedEditOnlyAndBlinks) {
  HWND e = MakeEdit();
  HWND other = MakeEdit();
  MoveWindow(other, 10, 40, 150, 20, TRUE);
  struct Step {
    const char *what;
    std::function<void()> act;
    uint32_t caretPixel;
  } steps[] = {
      {"no focus, no caret", [] {}, 0xFFFFFF},
      {"focused", [&] { SetFocus(e); }, 0x000000},
      {"blink off", [&] { SendMessage(e, WM_TIMER, 1, 0); }, 0xFFFFFF},
      {"blink on", [&] { SendMessage(e, WM_TIMER, 1, 0); }, 0x000000},
      {"the focus moves away", [&] { SetFocus(other); }, 0xFFFFFF},
  };
  for (const Step &s : steps) {
    s.act();
    EXPECT_EQ(PixelAt(e, 1, 9), s.caretPixel) << s.what;
  }
  EXPECT_EQ(PixelAt(other, 1, 9), 0x000000u) << "the caret went with the focus";
}

TEST_F(EditTest, Screenshots) {
  HWND normal = Create("Edit", "Normal text", ES_AUTOHSCROLL, 10, 10, 150, 20, 40, WS_EX_CLIENTEDGE);
  HWND sel = Create("Edit", "Focused, selected", ES_AUTOHSCROLL, 10, 40, 150, 20, 41, WS_EX_CLIENTEDGE);
  HWND off = Create("Edit", "Disabled", ES_AUTOHSCROLL | WS_DISABLED, 10, 70, 150, 20, 42, WS_EX_CLIENTEDGE);
  HWND ro = Create("Edit", "Read-only", ES_AUTOHSCROLL | ES_READONLY, 10, 100, 150, 20, 43, WS_EX_CLIENTEDGE);
  HWND pw = Create("Edit", "secret", ES_AUTOHSCROLL | ES_PASSWORD, 10, 130, 150, 20, 44, WS_EX_CLIENTEDGE);
  (void)off;
  (void)pw;
  SetFocus(sel);
  SendMessage(sel, EM_SETSEL, 9, 17);
  Screenshot("edit_states");
  EXPECT_EQ(PixelAt(normal, 100, 10), 0xFFFFFFu) << "an edit is white";
  EXPECT_EQ(PixelAt(ro, 100, 10), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF) << "a read-only edit is grey";
}

}  // namespace
}  // namespace controltest

#include "user32/dialog_internal.h"

namespace controltest {
namespace {

// The focused edit's caret tells the display where an input method puts its composition window:
// in the top-level's surface coordinates (here a dialog's, below its caption), following the caret
// as it moves and the focus as it goes to another edit.
TEST_F(EditTest, TheTextInputSpotFollowsTheCaretOfTheFocusedEdit) {
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 200, 60, "Edit", 8, "MS Sans Serif");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 10, 10, 100, 12, 10, 0x81, nullptr,
            "");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 10, 30, 100, 12, 11, 0x81, nullptr,
            "");
  HWND dlg = Dialog(b.Template());
  ASSERT_TRUE(dlg);
  RECT wr;
  GetWindowRect(dlg, &wr);
  display::Surface *surface = nullptr;
  for (display::Surface *s : display::headless::Surfaces()) {
    display::Rect f = display::headless::SurfaceFrame(s);
    if (display::headless::SurfaceVisible(s) && f.x == wr.left && f.y == wr.top) surface = s;
  }
  ASSERT_TRUE(surface);
  // The spot's column on the surface is the caret's: the caret inverts it while it blinks on.
  auto caretInk = [&](const display::Rect &spot) {
    Pump();
    display::Pixels px = display::SurfacePixels(surface);
    return px.bits[(spot.y + spot.height / 2) * px.stride + spot.x];
  };
  struct Step {
    const char *what;
    std::function<void()> act;
    HWND edit;
  } steps[] = {
      {"the first edit takes the focus", [&] { SetFocus(GetDlgItem(dlg, 10)); }, GetDlgItem(dlg, 10)},
      {"typing moves the caret right", [&] { Type("abc"); }, GetDlgItem(dlg, 10)},
      {"Home moves it back", [&] { Key(ks::kHome); }, GetDlgItem(dlg, 10)},
      {"the focus goes to the second edit", [&] { Key(ks::kTab); Type("x"); }, GetDlgItem(dlg, 11)},
  };
  std::vector<display::Rect> spots;
  for (const Step &s : steps) {
    s.act();
    Pump();
    ASSERT_EQ(GetFocus(), s.edit) << s.what;
    display::Rect spot = display::headless::TextInputSpot(surface);
    spots.push_back(spot);
    // Inside the edit's client area on the surface.
    RECT client;
    GetClientRect(s.edit, &client);
    POINT origin = {0, 0};
    ClientToScreen(s.edit, &origin);
    EXPECT_GE(spot.x, origin.x - wr.left) << s.what;
    EXPECT_LT(spot.x, origin.x - wr.left + client.right) << s.what;
    EXPECT_GE(spot.y, origin.y - wr.top) << s.what;
    EXPECT_LE(spot.y + spot.height, origin.y - wr.top + client.bottom) << s.what;
    EXPECT_GT(spot.height, 0) << s.what;
    uint32_t on = caretInk(spot);
    SendMessage(s.edit, WM_TIMER, 1, 0);  // blink off
    EXPECT_EQ(on, caretInk(spot) ^ 0xFFFFFFu) << s.what;
    SendMessage(s.edit, WM_TIMER, 1, 0);
  }
  EXPECT_GT(spots[1].x, spots[0].x);
  EXPECT_EQ(spots[2].x, spots[0].x);
  EXPECT_EQ(spots[2].y, spots[0].y);
  EXPECT_GT(spots[3].y, spots[0].y);
}

TEST_F(EditTest, TabbingIntoAnEditSelectsItsText) {
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 200, 60, "Edit", 8, "MS Sans Serif");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 10, 30, 50, 14, IDOK, 0x80, nullptr, "OK");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 10, 10, 100, 12, 10, 0x81, nullptr,
            "some text");
  HWND dlg = Dialog(b.Template());
  ASSERT_TRUE(dlg);
  HWND edit = GetDlgItem(dlg, 10);
  SetFocus(GetDlgItem(dlg, IDOK));
  Pump();
  Key(ks::kTab);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(Sel(edit), (std::pair<DWORD, DWORD>{0, 9}));
  // Arrows and characters stay in the edit.
  Key(ks::kLeft);
  EXPECT_EQ(GetFocus(), edit);
  Type("x");
  EXPECT_EQ(Text(edit), "xsome text");
}

}  // namespace
}  // namespace controltest
