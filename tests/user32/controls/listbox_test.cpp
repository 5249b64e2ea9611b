// listbox_test.cpp: the list box: selection by the user and by messages (with the notifications
// each sends, or does not), sorting, owner drawing, bad indexes, LB_DIR and the DlgDir functions,
// scrolling, and an owner-drawn list of 4000 items drawing only what shows.
#include <windows.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "display/headless/headless.h"
#include "display/keymap.h"

namespace controltest {
namespace {

namespace ks = display::keysym;

constexpr int kId = 50;
const Note kSelChange{kId, LBN_SELCHANGE}, kDblClk{kId, LBN_DBLCLK};

class ListBoxTest : public ControlTest {
 protected:
  HWND MakeList(DWORD style, int height = 100, const std::vector<const char *> &items = {}) {
    HWND lb = Create("ListBox", nullptr, style | WS_BORDER, 10, 10, 150, height, kId);
    for (const char *s : items) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return lb;
  }
  std::string ItemText(HWND lb, int i) {
    char buf[256] = {};
    if (SendMessage(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf)) == LB_ERR) return "<err>";
    return buf;
  }
  std::vector<std::string> Items(HWND lb) {
    std::vector<std::string> out;
    int n = static_cast<int>(SendMessage(lb, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(ItemText(lb, i));
    return out;
  }
  std::vector<int> Selected(HWND lb) {
    int items[64];
    LRESULT n = SendMessage(lb, LB_GETSELITEMS, 64, reinterpret_cast<LPARAM>(items));
    if (n == LB_ERR) return {-1};
    return std::vector<int>(items, items + n);
  }
  // The middle of item i, in the list's client coordinates.
  POINT ItemPoint(HWND lb, int i) {
    RECT rc{};
    SendMessage(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc));
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  void ClickItem(HWND lb, int i) {
    POINT p = ItemPoint(lb, i);
    Click(lb, p.x, p.y);
  }
  size_t CountOwner(UINT message) {
    return std::count_if(owner_.begin(), owner_.end(), [&](const OwnerMessage &m) { return m.message == message; });
  }
};

TEST_F(ListBoxTest, SingleSelectionByTheUserNotifiesOnlyWithNotify) {
  for (DWORD notify : {static_cast<DWORD>(LBS_NOTIFY), static_cast<DWORD>(0)}) {
    SCOPED_TRACE(notify ? "LBS_NOTIFY" : "no LBS_NOTIFY");
    HWND lb = MakeList(notify, 100, {"zero", "one", "two", "three"});
    struct Step {
      const char *what;
      std::function<void()> act;
      int cursel;
      std::vector<Note> notes;  // with LBS_NOTIFY
    } steps[] = {
        {"click an item", [&] { ClickItem(lb, 1); }, 1, {kSelChange}},
        {"Down", [&] { Key(ks::kDown); }, 2, {kSelChange}},
        {"End", [&] { Key(ks::kEnd); }, 3, {kSelChange}},
        {"Down at the end changes nothing", [&] { Key(ks::kDown); }, 3, {}},
        {"Home", [&] { Key(ks::kHome); }, 0, {kSelChange}},
        {"a letter selects the next item starting with it", [&] { Type("t"); }, 2, {kSelChange}},
        {"again: the one after", [&] { Type("t"); }, 3, {kSelChange}},
        {"LB_SETCURSEL is silent", [&] { SendMessage(lb, LB_SETCURSEL, 1, 0); }, 1, {}},
        {"LB_SELECTSTRING is silent", [&] { SendMessage(lb, LB_SELECTSTRING, -1, (LPARAM) "TH"); }, 3, {}},
        {"double click", [&] { POINT p = ItemPoint(lb, 0); POINT s = p; ClientToScreen(lb, &s);
                               display::headless::Click(s.x, s.y); display::headless::Click(s.x, s.y); Pump(); },
         0, {kSelChange, kSelChange, kDblClk}},
    };
    for (const Step &s : steps) {
      SCOPED_TRACE(s.what);
      TakeNotes();
      s.act();
      EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), s.cursel);
      std::vector<Note> notes = TakeNotes();
      notes.erase(std::remove_if(notes.begin(), notes.end(),
                                 [](const Note &n) { return n.code == LBN_SETFOCUS || n.code == LBN_KILLFOCUS; }),
                  notes.end());
      EXPECT_EQ(notes, notify ? s.notes : std::vector<Note>{});
    }
    DestroyWindow(lb);
  }
}

TEST_F(ListBoxTest, MultipleSelection) {
  HWND lb = MakeList(LBS_NOTIFY | LBS_MULTIPLESEL, 100, {"a", "b", "c", "d", "e"});
  ClickItem(lb, 1);
  ClickItem(lb, 3);
  EXPECT_EQ(Selected(lb), (std::vector<int>{1, 3}));
  ClickItem(lb, 1);  // a click toggles
  EXPECT_EQ(Selected(lb), (std::vector<int>{3}));
  Key(ks::kUp);  // arrows move the caret only, and notify
  EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 0);
  Key(ks::kSpace);
  EXPECT_EQ(Selected(lb), (std::vector<int>{0, 3}));
  std::vector<Note> notes = TakeNotes();
  notes.erase(std::remove_if(notes.begin(), notes.end(), [](const Note &n) { return n.code != LBN_SELCHANGE; }),
              notes.end());
  EXPECT_EQ(notes.size(), 5u) << "three clicks, an arrow and Space";

  // Messages: silent, as documented.
  EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, -1), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessage(lb, LB_SELITEMRANGEEX, 3, 1), 0);  // first > last deselects
  EXPECT_EQ(Selected(lb), (std::vector<int>{0, 4}));
  EXPECT_EQ(SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 2)), 0);
  EXPECT_EQ(Selected(lb), (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(SendMessage(lb, LB_SELITEMRANGE, FALSE, MAKELPARAM(0, 100)), 0);  // clipped to the items
  EXPECT_EQ(Selected(lb), (std::vector<int>{}));
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), LB_ERR) << "single-selection lists only";
  EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(ListBoxTest, ExtendedSelectionWithShiftAndControl) {
  HWND lb = MakeList(LBS_EXTENDEDSEL, 100, {"a", "b", "c", "d", "e"});
  ClickItem(lb, 1);
  POINT p = ItemPoint(lb, 3);
  KeyDown(ks::kShiftL);
  Click(lb, p.x, p.y);
  KeyUp(ks::kShiftL);
  EXPECT_EQ(Selected(lb), (std::vector<int>{1, 2, 3}));
  p = ItemPoint(lb, 2);
  KeyDown(ks::kControlL);
  Click(lb, p.x, p.y);
  KeyUp(ks::kControlL);
  EXPECT_EQ(Selected(lb), (std::vector<int>{1, 3}));
  ClickItem(lb, 4);
  EXPECT_EQ(Selected(lb), (std::vector<int>{4}));
}

TEST_F(ListBoxTest, BadIndexesAndBuffersAnswerAsDocumented) {
  HWND single = MakeList(0, 100, {"x", "y"});
  char buf[16];
  struct Case {
    const char *what;
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT result;
  } cases[] = {
      {"GETTEXT past the end", LB_GETTEXT, 2, (LPARAM)buf, LB_ERR},
      {"GETTEXT negative", LB_GETTEXT, static_cast<WPARAM>(-1), (LPARAM)buf, LB_ERR},
      {"GETTEXT null buffer", LB_GETTEXT, 0, 0, LB_ERR},
      {"GETTEXTLEN past the end", LB_GETTEXTLEN, 5, 0, LB_ERR},
      {"DELETESTRING past the end", LB_DELETESTRING, 2, 0, LB_ERR},
      {"INSERTSTRING past the end", LB_INSERTSTRING, 3, (LPARAM) "z", LB_ERR},
      {"GETITEMDATA past the end", LB_GETITEMDATA, 9, 0, LB_ERR},
      {"SETITEMDATA past the end", LB_SETITEMDATA, 9, 1, LB_ERR},
      {"SETSEL on a single-selection list", LB_SETSEL, TRUE, 0, LB_ERR},
      {"GETSELCOUNT on a single-selection list", LB_GETSELCOUNT, 0, 0, LB_ERR},
      {"GETSELITEMS on a single-selection list", LB_GETSELITEMS, 4, (LPARAM)buf, LB_ERR},
      {"GETSEL past the end", LB_GETSEL, 7, 0, LB_ERR},
      {"SETCURSEL -1 clears and says LB_ERR", LB_SETCURSEL, static_cast<WPARAM>(-1), 0, LB_ERR},
      {"SETTOPINDEX past the end", LB_SETTOPINDEX, 5, 0, LB_ERR},
      {"SETITEMHEIGHT over 255", LB_SETITEMHEIGHT, 0, MAKELPARAM(256, 0), LB_ERR},
      {"GETITEMRECT null", LB_GETITEMRECT, 0, 0, LB_ERR},
      {"FINDSTRING not there", LB_FINDSTRING, static_cast<WPARAM>(-1), (LPARAM) "q", LB_ERR},
      {"FINDSTRING null", LB_FINDSTRING, static_cast<WPARAM>(-1), 0, LB_ERR},
      {"SELECTSTRING not there", LB_SELECTSTRING, static_cast<WPARAM>(-1), (LPARAM) "q", LB_ERR},
      {"GETCURSEL with none", LB_GETCURSEL, 0, 0, LB_ERR},
  };
  for (const Case &c : cases) EXPECT_EQ(SendMessage(single, c.msg, c.w, c.l), c.result) << c.what;
  EXPECT_EQ(Items(single), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(SendMessage(single, LB_INSERTSTRING, 2, (LPARAM) "end"), 2) << "the count itself appends";
  EXPECT_EQ(SendMessage(single, LB_INSERTSTRING, static_cast<WPARAM>(-1), (LPARAM) "last"), 3);
  EXPECT_EQ(SendMessage(single, LB_DELETESTRING, 0, 0), 3) << "answers the count left";
}

TEST_F(ListBoxTest, SortingFindingAndItemData) {
  HWND lb = MakeList(LBS_SORT, 100, {"pear", "Apple", "banana", "apple"});
  EXPECT_EQ(Items(lb), (std::vector<std::string>{"Apple", "apple", "banana", "pear"})) << "equal ones keep their order";
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, (LPARAM) "zzz"), 0) << "inserting does not sort";
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), (LPARAM) "AP"), 1);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 1, (LPARAM) "ap"), 2) << "starts after the index";
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 2, (LPARAM) "ap"), 1) << "and wraps round";
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), (LPARAM) "BANANA"), 3);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), (LPARAM) "ban"), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, 3, 0x1234), TRUE);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 3, 0), 0x1234);
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 3, 0), 6);
}

TEST_F(ListBoxTest, OwnerDrawnFixedMeasuresOnceAtCreation) {
  measureHeight_ = 18;
  HWND lb = MakeList(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
  ASSERT_EQ(CountOwner(WM_MEASUREITEM), 1u);
  EXPECT_EQ(owner_[0].measure.CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(owner_[0].measure.CtlID, static_cast<UINT>(kId));
  SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "one");
  SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "two");
  EXPECT_EQ(CountOwner(WM_MEASUREITEM), 1u) << "not again per item";
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 18);
  EXPECT_EQ(ItemText(lb, 1), "two") << "strings kept with LBS_HASSTRINGS";
}

TEST_F(ListBoxTest, OwnerDrawnVariableMeasuresEachItemUpTo255) {
  HWND lb = MakeList(LBS_OWNERDRAWVARIABLE);
  owner_.clear();
  struct Case {
    int answer, height;
  } cases[] = {{12, 12}, {40, 40}, {300, 255}};
  for (const Case &c : cases) {
    measureHeight_ = c.answer;
    LRESULT i = SendMessage(lb, LB_ADDSTRING, 0, 0x5000 + c.answer);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, i, 0), c.height);
  }
  ASSERT_EQ(CountOwner(WM_MEASUREITEM), 3u);
  EXPECT_EQ(owner_[1].measure.itemID, 1u);
  EXPECT_EQ(owner_[1].measure.itemData, 0x5000u + 40);
  // Without strings, the item data is what LB_GETTEXT gives.
  ULONG_PTR data = 0;
  EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&data)), static_cast<LRESULT>(sizeof data));
  EXPECT_EQ(data, 0x5000u + 40);
  RECT r{};
  SendMessage(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 52);
  EXPECT_EQ(r.bottom, 52 + 255);
}

TEST_F(ListBoxTest, SortedOwnerDrawnWithoutStringsAsksTheOwner) {
  // An owner that does not answer WM_COMPAREITEM returns 0: every item is kept, in insertion order.
  HWND lb = MakeList(LBS_OWNERDRAWFIXED | LBS_SORT);
  for (ULONG_PTR d : {30, 10, 20}) SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
  EXPECT_GT(CountOwner(WM_COMPAREITEM), 0u);
  ASSERT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 0, 0), 30);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 1, 0), 10);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 20);
  for (const OwnerMessage &m : owner_)
    if (m.message == WM_COMPAREITEM) {
      EXPECT_EQ(m.compare.hwndItem, lb);
      EXPECT_EQ(m.compare.CtlType, static_cast<UINT>(ODT_LISTBOX));
    }
  // An owner that answers "goes after everything" gets the same; "goes before" reverses.
  answerCompare_ = true;
  compareAnswer_ = -1;
  HWND rev = MakeList(LBS_OWNERDRAWFIXED | LBS_SORT);
  for (ULONG_PTR d : {1, 2, 3}) SendMessage(rev, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
  EXPECT_EQ(SendMessage(rev, LB_GETITEMDATA, 0, 0), 3);
  EXPECT_EQ(SendMessage(rev, LB_GETITEMDATA, 2, 0), 1);
}

TEST_F(ListBoxTest, DeleteItemForOwnerDrawnItems) {
  HWND lb = MakeList(LBS_OWNERDRAWFIXED);
  for (ULONG_PTR d : {7, 8, 9, 10}) SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
  owner_.clear();
  SendMessage(lb, LB_DELETESTRING, 1, 0);
  ASSERT_EQ(CountOwner(WM_DELETEITEM), 1u);
  EXPECT_EQ(owner_.back().del.itemID, 1u);
  EXPECT_EQ(owner_.back().del.itemData, 8u);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(CountOwner(WM_DELETEITEM), 4u);
  SendMessage(lb, LB_ADDSTRING, 0, 11);
  DestroyWindow(lb);
  EXPECT_EQ(CountOwner(WM_DELETEITEM), 5u) << "destroying the list deletes its items";
  // A list with strings that is not owner-drawn sends none.
  owner_.clear();
  HWND plain = MakeList(0, 100, {"a"});
  SendMessage(plain, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(CountOwner(WM_DELETEITEM), 0u);
}

TEST_F(ListBoxTest, DrawItemActionsAndStates) {
  measureHeight_ = 16;
  HWND lb = MakeList(LBS_OWNERDRAWFIXED | LBS_NOTIFY);
  Pump();
  // An empty list with the focus draws the focus only, with itemID -1.
  owner_.clear();
  SetFocus(lb);
  Pump();
  ASSERT_GE(CountOwner(WM_DRAWITEM), 1u);
  EXPECT_EQ(owner_.back().draw.itemID, static_cast<UINT>(-1));
  EXPECT_EQ(owner_.back().draw.itemAction, static_cast<UINT>(ODA_FOCUS));
  for (ULONG_PTR d : {1, 2, 3}) SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
  Pump();
  owner_.clear();
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  std::vector<OwnerMessage> draws;
  for (const OwnerMessage &m : owner_)
    if (m.message == WM_DRAWITEM) draws.push_back(m);
  // The new selection drawn selected, the focus moved: ODA_SELECT and ODA_FOCUS, not the whole list.
  bool selectDrawn = false, focusDrawn = false;
  for (const OwnerMessage &m : draws) {
    EXPECT_NE(m.draw.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    if (m.draw.itemID == 1 && m.draw.itemAction == ODA_SELECT && (m.draw.itemState & ODS_SELECTED)) selectDrawn = true;
    if (m.draw.itemID == 1 && m.draw.itemAction == ODA_FOCUS && (m.draw.itemState & ODS_FOCUS)) focusDrawn = true;
    EXPECT_EQ(m.draw.hwndItem, lb);
  }
  EXPECT_TRUE(selectDrawn);
  EXPECT_TRUE(focusDrawn);
  owner_.clear();
  EnableWindow(lb, FALSE);
  Pump();
  // Disabling repaints every item disabled (and takes the focus away: an ODA_FOCUS may come too).
  int entire = 0;
  for (const OwnerMessage &m : owner_)
    if (m.message == WM_DRAWITEM && m.draw.itemAction == ODA_DRAWENTIRE) {
      ++entire;
      EXPECT_TRUE(m.draw.itemState & ODS_DISABLED);
    }
  EXPECT_EQ(entire, 3);
}

TEST_F(ListBoxTest, FourThousandVariableItemsDrawOnlyWhatShows) {
  HWND lb = MakeList(LBS_OWNERDRAWVARIABLE | WS_VSCROLL, 200);
  SendMessage(lb, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < 4000; ++i) {
    measureHeight_ = 16 + i % 5;
    SendMessage(lb, LB_ADDSTRING, 0, i);
  }
  SendMessage(lb, WM_SETREDRAW, TRUE, 0);
  Pump();
  RECT rc;
  GetClientRect(lb, &rc);
  int visible = (rc.bottom - rc.top) / 16 + 2;
  struct Case {
    const char *what;
    std::function<void()> act;
  } cases[] = {
      {"a full repaint", [&] { InvalidateRect(lb, nullptr, TRUE); }},
      {"scrolled to the middle", [&] { SendMessage(lb, LB_SETTOPINDEX, 2000, 0); }},
      {"a page down", [&] { SendMessage(lb, WM_VSCROLL, SB_PAGEDOWN, 0); }},
      {"to the end", [&] { SendMessage(lb, WM_VSCROLL, SB_BOTTOM, 0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    owner_.clear();
    c.act();
    Pump();
    size_t drawn = CountOwner(WM_DRAWITEM);
    EXPECT_GT(drawn, 0u);
    EXPECT_LE(drawn, static_cast<size_t>(visible));
    int top = static_cast<int>(SendMessage(lb, LB_GETTOPINDEX, 0, 0));
    for (const OwnerMessage &m : owner_)
      if (m.message == WM_DRAWITEM) EXPECT_GE(static_cast<int>(m.draw.itemID), top);
  }
  SCROLLINFO si{sizeof(si), SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(lb, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 3999);
  EXPECT_EQ(si.nPos, static_cast<int>(SendMessage(lb, LB_GETTOPINDEX, 0, 0)));
}

TEST_F(ListBoxTest, ScrollingShowsWhatAFullRepaintShowsAndDrawsOnlyWhatItUncovers) {
  // Strings scrolled each way, the caret's item deselected below the last shown, and pixels
  // waiting to be painted when the list scrolls: each time as the whole list drawn again.
  HWND lb = MakeList(WS_VSCROLL | LBS_MULTIPLESEL, 100);
  for (int i = 0; i < 60; ++i)
    SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)("item " + std::to_string(i)).c_str());
  SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 59));
  SetFocus(lb);
  Pump();
  RECT rc;
  GetClientRect(lb, &rc);
  auto pixels = [&] {
    std::vector<uint32_t> out;
    for (int y = 0; y < rc.bottom; ++y)
      for (int x = 0; x < rc.right; ++x) out.push_back(PixelAt(lb, x, y));
    return out;
  };
  auto top = [&] { return static_cast<int>(SendMessage(lb, LB_GETTOPINDEX, 0, 0)); };
  int shown = rc.bottom / static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
  struct Case {
    const char *what;
    std::function<void()> act;
  } cases[] = {
      {"a line down", [&] { SendMessage(lb, WM_VSCROLL, SB_LINEDOWN, 0); }},
      {"three lines down", [&] { SendMessage(lb, LB_SETTOPINDEX, top() + 3, 0); }},
      {"a line up", [&] { SendMessage(lb, WM_VSCROLL, SB_LINEUP, 0); }},
      {"a page down", [&] { SendMessage(lb, WM_VSCROLL, SB_PAGEDOWN, 0); }},
      {"the item below the last shown deselected", [&] { SendMessage(lb, LB_SETSEL, FALSE, top() + shown); }},
      {"pixels waiting to be painted",
       [&] {
         RECT stale{0, 20, 60, 30};
         HDC dc = GetDC(lb);
         FillRect(dc, &stale, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         ReleaseDC(lb, dc);
         InvalidateRect(lb, &stale, TRUE);
         SendMessage(lb, WM_VSCROLL, SB_LINEDOWN, 0);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int before = top();
    c.act();
    Pump();
    EXPECT_NE(top(), before);
    std::vector<uint32_t> scrolled = pixels();
    InvalidateRect(lb, nullptr, TRUE);
    Pump();
    EXPECT_EQ(scrolled, pixels());
  }
  // An owner-drawn list scrolled by a line draws the item that comes into view, not the others.
  measureHeight_ = 16;
  HWND drawn =
      Create("ListBox", nullptr, LBS_OWNERDRAWFIXED | WS_VSCROLL | WS_BORDER, 170, 10, 150, 100, kId + 1);
  for (ULONG_PTR i = 0; i < 60; ++i) SendMessage(drawn, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
  Pump();
  owner_.clear();
  SendMessage(drawn, WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  ASSERT_EQ(SendMessage(drawn, LB_GETTOPINDEX, 0, 0), 1);
  RECT client;
  GetClientRect(drawn, &client);
  size_t draws = 0;
  for (const OwnerMessage &m : owner_) {
    if (m.message != WM_DRAWITEM) continue;
    ++draws;
    EXPECT_GE(m.draw.rcItem.bottom, client.bottom - 16) << "item " << m.draw.itemID;
  }
  EXPECT_GE(draws, 1u);
  EXPECT_LE(draws, 2u);
}

TEST_F(ListBoxTest, SelectedCountFollowsEveryChange) {
  // The count against the selected items listed, after each way the selection or the items
  // change, in a multiple and an extended list.
  for (DWORD style : {DWORD(LBS_MULTIPLESEL), DWORD(LBS_EXTENDEDSEL)}) {
    HWND lb = MakeList(style, 100, {"a", "b", "c", "d", "e", "f"});
    struct Case {
      const char *what;
      std::function<void()> act;
    } cases[] = {
        {"a range selected", [&] { SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 4)); }},
        {"one deselected", [&] { SendMessage(lb, LB_SETSEL, FALSE, 2); }},
        {"one selected twice",
         [&] {
           SendMessage(lb, LB_SETSEL, TRUE, 0);
           SendMessage(lb, LB_SETSEL, TRUE, 0);
         }},
        {"a selected item deleted", [&] { SendMessage(lb, LB_DELETESTRING, 1, 0); }},
        {"an item not selected deleted", [&] { SendMessage(lb, LB_DELETESTRING, 1, 0); }},
        {"an item inserted", [&] { SendMessage(lb, LB_INSERTSTRING, 0, (LPARAM) "g"); }},
        {"all selected", [&] { SendMessage(lb, LB_SETSEL, TRUE, -1); }},
        {"a click on an item", [&] { ClickItem(lb, 2); }},
        {"the items removed", [&] { SendMessage(lb, LB_RESETCONTENT, 0, 0); }},
        {"items added after", [&] { SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "h"); }},
    };
    for (const Case &c : cases) {
      c.act();
      Pump();
      EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), static_cast<LRESULT>(Selected(lb).size()))
          << c.what << " (style " << std::hex << style << ")";
    }
    DestroyWindow(lb);
  }
}

TEST_F(ListBoxTest, ScrollBarsWheelAndHorizontalExtent) {
  HWND lb = MakeList(WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, 100);
  for (int i = 0; i < 30; ++i) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "item");
  EXPECT_TRUE(GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLong(lb, GWL_STYLE) & WS_HSCROLL) << "no extent yet: no horizontal bar";
  int perPage = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
  RECT client;
  GetClientRect(lb, &client);
  perPage = (client.bottom - client.top) / perPage;
  SCROLLINFO si{sizeof(si), SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(lb, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 29);
  EXPECT_EQ(static_cast<int>(si.nPage), perPage);
  // The wheel scrolls three lines a notch.
  POINT p = ItemPoint(lb, 0);
  MoveTo(lb, p.x, p.y);
  SetFocus(lb);
  display::headless::InjectWheel(-WHEEL_DELTA);
  Pump();
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 3);
  // A click on the bar's down arrow scrolls one line; in the page area below the thumb, a page.
  RECT wr;
  GetWindowRect(lb, &wr);
  int arrowX = wr.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  display::headless::Click(arrowX, wr.bottom - 1 - 1 - GetSystemMetrics(SM_CYVSCROLL) / 2);
  Pump();
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 4);
  display::headless::Click(arrowX, wr.bottom - 1 - GetSystemMetrics(SM_CYVSCROLL) - 3);
  Pump();
  EXPECT_GT(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 4);
  // The horizontal bar shows for an extent wider than the box and hides once the box is as wide.
  SendMessage(lb, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETHORIZONTALEXTENT, 0, 0), 400);
  EXPECT_TRUE(GetWindowLong(lb, GWL_STYLE) & WS_HSCROLL);
  MoveWindow(lb, 10, 10, 420, 100, TRUE);
  SendMessage(lb, WM_SIZE, 0, 0);
  EXPECT_FALSE(GetWindowLong(lb, GWL_STYLE) & WS_HSCROLL);
}

// An owner-drawn list scrolled horizontally hands its owner item rectangles moved by the
// scroll position and as wide as the extent, and repaints every item that scrolled.
TEST_F(ListBoxTest, OwnerDrawnItemsScrollHorizontally) {
  measureHeight_ = 16;
  HWND lb = MakeList(LBS_OWNERDRAWFIXED | WS_HSCROLL, 100);
  for (ULONG_PTR d : {1, 2, 3}) SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
  SendMessage(lb, LB_SETHORIZONTALEXTENT, 400, 0);
  Pump();
  RECT client;
  GetClientRect(lb, &client);
  auto entireDraws = [&] {
    std::vector<DRAWITEMSTRUCT> draws;
    for (const OwnerMessage &m : owner_)
      if (m.message == WM_DRAWITEM && m.draw.itemAction == ODA_DRAWENTIRE) draws.push_back(m.draw);
    return draws;
  };
  owner_.clear();
  InvalidateRect(lb, nullptr, TRUE);
  Pump();
  ASSERT_EQ(entireDraws().size(), 3u);
  for (const DRAWITEMSTRUCT &d : entireDraws()) {
    EXPECT_EQ(d.rcItem.left, 0);
    EXPECT_EQ(d.rcItem.right, 400);
  }
  // A click on the bar's right arrow scrolls one step; a page-right further; SB_LEFT back.
  struct Step {
    UINT code;
    int expectedLeft;
  };
  int page = static_cast<int>(client.right - client.left);
  const Step steps[] = {
      {SB_LINERIGHT, -8}, {SB_PAGERIGHT, -8 - page}, {SB_RIGHT, -(400 - page)}, {SB_LEFT, 0}};
  for (const Step &step : steps) {
    owner_.clear();
    SendMessage(lb, WM_HSCROLL, MAKEWPARAM(step.code, 0), 0);
    Pump();
    std::vector<DRAWITEMSTRUCT> draws = entireDraws();
    ASSERT_EQ(draws.size(), 3u) << "code " << step.code;
    for (const DRAWITEMSTRUCT &d : draws) {
      EXPECT_EQ(d.rcItem.left, step.expectedLeft) << "code " << step.code;
      EXPECT_EQ(d.rcItem.right - d.rcItem.left, 400);
    }
  }
  // Real input: the arrow at the bar's right end.
  RECT wr;
  GetWindowRect(lb, &wr);
  owner_.clear();
  display::headless::Click(wr.right - 1 - 1 - GetSystemMetrics(SM_CXHSCROLL) / 2,
                           wr.bottom - 1 - GetSystemMetrics(SM_CYHSCROLL) / 2);
  Pump();
  ASSERT_FALSE(entireDraws().empty());
  EXPECT_EQ(entireDraws().front().rcItem.left, -8);
}

TEST_F(ListBoxTest, ItemFromPointAndCaretIndex) {
  HWND lb = MakeList(LBS_MULTIPLESEL, 100, {"a", "b", "c"});
  int h = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, h + 1)), MAKELRESULT(1, 0));
  EXPECT_EQ(HIWORD(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 3 * h + 5))), 1) << "below the last item";
  EXPECT_EQ(SendMessage(lb, LB_SETCARETINDEX, 2, FALSE), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 2);
  EXPECT_EQ(SendMessage(lb, LB_SETCARETINDEX, 3, FALSE), LB_ERR);
  HWND single = MakeList(0, 100, {"a", "b"});
  SendMessage(single, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessage(single, LB_GETCARETINDEX, 0, 0), 1);
  EXPECT_EQ(SendMessage(lb, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListBoxTest, WantKeyboardInputAsksTheOwnerFirst) {
  HWND lb = MakeList(LBS_WANTKEYBOARDINPUT, 100, {"a", "b", "c", "d"});
  SetFocus(lb);
  struct Case {
    LRESULT answer;
    int selAfterDown;
  } cases[] = {{-2, -1}, {-1, 0}, {2, 2}};  // handled; the list's own; act on item 2 (nothing was selected)
  for (const Case &c : cases) {
    SendMessage(lb, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    keyToItemAnswer_ = c.answer;
    keyToItem_.clear();
    Key(ks::kDown);
    ASSERT_EQ(keyToItem_.size(), 1u);
    EXPECT_EQ(LOWORD(keyToItem_[0]), VK_DOWN);
    EXPECT_EQ(static_cast<int>(SendMessage(lb, LB_GETCURSEL, 0, 0)), c.selAfterDown) << c.answer;
  }
  // A list without strings asks with WM_CHARTOITEM for typed characters.
  HWND od = MakeList(LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT);
  for (ULONG_PTR d : {1, 2, 3}) SendMessage(od, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
  SetFocus(od);
  keyToItemAnswer_ = 1;
  keyToItem_.clear();
  Type("z");
  EXPECT_FALSE(keyToItem_.empty());
  EXPECT_EQ(SendMessage(od, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(ListBoxTest, IntegralHeightShowsWholeItems) {
  HWND whole = MakeList(0, 100);
  HWND exact = MakeList(LBS_NOINTEGRALHEIGHT, 100);
  int h = static_cast<int>(SendMessage(whole, LB_GETITEMHEIGHT, 0, 0));
  RECT rc;
  GetClientRect(whole, &rc);
  EXPECT_EQ(rc.bottom % h, 0) << "client height " << rc.bottom << ", items " << h;
  EXPECT_GT(rc.bottom, 98 - h);
  GetClientRect(exact, &rc);
  EXPECT_EQ(rc.bottom, 98);
}

// A folder in the working folder, filled for LB_DIR; named per test and process, since tests
// run in parallel in one working folder.
struct DirFixture {
  std::string name;
  explicit DirFixture(const char *test) : name(std::string("lbdir_") + test + "_" + std::to_string(getpid())) {
    Clean();
    mkdir(name.c_str(), 0755);
    mkdir((name + "/sub").c_str(), 0755);
    for (const char *f : {"b.txt", "a.TXT", "c.doc"}) fclose(fopen((name + "/" + f).c_str(), "w"));
  }
  ~DirFixture() { Clean(); }
  void Clean() {
    for (const char *f : {"b.txt", "a.TXT", "c.doc"}) unlink((name + "/" + f).c_str());
    rmdir((name + "/sub").c_str());
    rmdir(name.c_str());
  }
};

TEST_F(ListBoxTest, DirListsFilesDirectoriesAndDrives) {
  DirFixture dir("list");
  auto inFolder = [&](const char *pattern) { return dir.name + "\\" + pattern; };
  HWND lb = MakeList(LBS_SORT);
  LRESULT last = SendMessage(lb, LB_DIR, DDL_READWRITE, (LPARAM)inFolder("*.txt").c_str());
  EXPECT_EQ(Items(lb), (std::vector<std::string>{"a.TXT", "b.txt"}));
  EXPECT_EQ(last, 1);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  SendMessage(lb, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, (LPARAM)inFolder("*.*").c_str());
  EXPECT_EQ(Items(lb), (std::vector<std::string>{"[..]", "[sub]"}));
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  SendMessage(lb, LB_DIR, DDL_DRIVES, (LPARAM) "*.*");
  std::vector<std::string> drives = Items(lb);
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0], "[-c-]");
  // Drives alone, however many files the pattern matches.
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  SendMessage(lb, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, (LPARAM)inFolder("*.txt").c_str());
  EXPECT_EQ(Items(lb), drives);
  EXPECT_EQ(SendMessage(lb, LB_DIR, DDL_READWRITE, (LPARAM)inFolder("*.none").c_str()), LB_ERR) << "nothing matched";
}

TEST_F(ListBoxTest, DlgDirListAndSelect) {
  DirFixture dir("dlgdir");
  char saved[MAX_PATH];
  GetCurrentDirectory(MAX_PATH, saved);
  HWND lb = MakeList(LBS_SORT);
  HWND path = Create("Static", "", SS_LEFT, 200, 10, 200, 20, 60);
  char inFolder[MAX_PATH];
  snprintf(inFolder, sizeof inFolder, "%s\\*.txt", dir.name.c_str());
  ASSERT_TRUE(DlgDirList(parent_, inFolder, kId, 60, DDL_DIRECTORY));
  EXPECT_STREQ(inFolder, "*.txt") << "the buffer keeps the pattern";
  char cwd[MAX_PATH], shown[MAX_PATH];
  GetCurrentDirectory(MAX_PATH, cwd);
  GetWindowText(path, shown, MAX_PATH);
  EXPECT_STREQ(shown, cwd);
  EXPECT_NE(std::string(cwd).find(dir.name), std::string::npos);
  // Directories are listed whatever the file pattern.
  EXPECT_EQ(Items(lb), (std::vector<std::string>{"[..]", "[sub]", "a.TXT", "b.txt"}));
  char out[MAX_PATH] = "unchanged";
  EXPECT_FALSE(DlgDirSelectEx(parent_, out, MAX_PATH, kId)) << "no selection";
  EXPECT_STREQ(out, "unchanged");
  SendMessage(lb, LB_SETCURSEL, 0, 0);
  EXPECT_TRUE(DlgDirSelectEx(parent_, out, MAX_PATH, kId));
  EXPECT_STREQ(out, "..\\");
  SendMessage(lb, LB_SETCURSEL, 3, 0);
  EXPECT_FALSE(DlgDirSelectEx(parent_, out, MAX_PATH, kId));
  EXPECT_STREQ(out, "b.txt");
  SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "[-d-]");
  SendMessage(lb, LB_SELECTSTRING, -1, (LPARAM) "[-d");
  EXPECT_TRUE(DlgDirSelectEx(parent_, out, 3, kId));
  EXPECT_STREQ(out, "d:") << "fits a buffer of three";
  char bad[MAX_PATH] = "no_such_folder\\*.*";
  EXPECT_FALSE(DlgDirList(parent_, bad, kId, 60, 0));
  SetCurrentDirectory(saved);
}

TEST_F(ListBoxTest, Screenshots) {
  HWND single = MakeList(LBS_NOTIFY | WS_VSCROLL, 80, {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"});
  HWND multi = Create("ListBox", nullptr, LBS_MULTIPLESEL | WS_BORDER, 170, 10, 110, 80, 51);
  HWND off = Create("ListBox", nullptr, WS_BORDER | WS_DISABLED, 290, 10, 110, 80, 52);
  for (const char *s : {"One", "Two", "Three", "Four"}) {
    SendMessage(multi, LB_ADDSTRING, 0, (LPARAM)s);
    SendMessage(off, LB_ADDSTRING, 0, (LPARAM)s);
  }
  SendMessage(single, LB_SETCURSEL, 1, 0);
  SendMessage(multi, LB_SETSEL, TRUE, 0);
  SendMessage(multi, LB_SETSEL, TRUE, 2);
  SendMessage(off, LB_SETCURSEL, 1, 0);
  SetFocus(single);
  Screenshot("listbox_states");
  POINT sel = ItemPoint(single, 1);
  EXPECT_EQ(PixelAt(single, 4, sel.y), GetSysColor(COLOR_HIGHLIGHT) == RGB(0, 0, 128) ? 0x000080u : 0u);
  EXPECT_EQ(PixelAt(single, 60, ItemPoint(single, 3).y), 0xFFFFFFu) << "a list is white";
}

}  // namespace
}  // namespace controltest
