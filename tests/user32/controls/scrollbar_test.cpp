// scrollbar_test.cpp: the scroll bar control and window scroll bars: the documented position
// rules, and the WM_xSCROLL sequences that clicks and drags produce.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "control_fixture.h"
#include "display/headless/headless.h"

namespace controltest {
namespace {

std::vector<std::pair<UINT, WPARAM>> gWindowScrolls;

LRESULT CALLBACK ScrollTargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
    gWindowScrolls.push_back({msg, wParam});
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ScrollBarTest : public ControlTest {
 protected:
  // A child window of the ScrollTarget class, which records its WM_xSCROLL messages.
  HWND ScrollTarget(DWORD style) {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = ScrollTargetProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = "ScrollTarget";
      registered = RegisterClass(&wc) != 0;
    }
    return CreateWindowEx(0, "ScrollTarget", nullptr, WS_CHILD | style, 10, 10, 200, 150, parent_, nullptr,
                          nullptr, nullptr);
  }
  std::vector<int> Codes(const std::vector<std::pair<UINT, WPARAM>> &list) {
    std::vector<int> out;
    for (const auto &s : list) out.push_back(LOWORD(s.second));
    return out;
  }
};

TEST_F(ScrollBarTest, PositionRules) {
  HWND sb = Create("ScrollBar", nullptr, SBS_VERT, 10, 10, 17, 150);
  EXPECT_EQ(SendMessage(sb, SBM_SETRANGE, 0, 100), 0);
  struct Case {
    int set, got;
  } cases[] = {{50, 50}, {-5, 0}, {500, 100}};
  for (const Case &c : cases) {
    SendMessage(sb, SBM_SETPOS, c.set, TRUE);
    EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), c.got) << c.set;
  }
  // With a page, the highest position is max - page + 1.
  SCROLLINFO si{sizeof(si), SIF_PAGE | SIF_POS, 0, 0, 20, 100, 0};
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 81);
  SCROLLINFO got{sizeof(got), SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(sb, SB_CTL, &got));
  EXPECT_EQ(got.nMin, 0);
  EXPECT_EQ(got.nMax, 100);
  EXPECT_EQ(got.nPage, 20u);
  EXPECT_EQ(got.nPos, 81);
  int lo = -1, hi = -1;
  EXPECT_TRUE(GetScrollRange(sb, SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 10, TRUE), 81);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 10);
  // Bad arguments fail clearly.
  SCROLLINFO bad{0, SIF_ALL};
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &bad, TRUE), 0);
  EXPECT_FALSE(GetScrollInfo(sb, SB_CTL, &bad));
  EXPECT_FALSE(GetScrollInfo(sb, SB_CTL, nullptr));
  EXPECT_FALSE(GetScrollRange(sb, SB_CTL, nullptr, &hi));
  EXPECT_FALSE(GetScrollInfo(parent_, SB_CTL, &got)) << "not a scroll bar control";
  EXPECT_FALSE(GetScrollInfo(reinterpret_cast<HWND>(0x1234), SB_VERT, &got));
}

TEST_F(ScrollBarTest, ClicksAndDragsSendTheirSequences) {
  HWND sb = Create("ScrollBar", nullptr, SBS_VERT, 10, 10, 17, 150);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  int arrow = GetSystemMetrics(SM_CYVSCROLL);
  struct Case {
    const char *what;
    int y;
    std::vector<int> codes;
  } cases[] = {
      {"down arrow", 150 - arrow / 2, {SB_LINEDOWN, SB_ENDSCROLL}},
      {"up arrow", arrow / 2, {SB_LINEUP, SB_ENDSCROLL}},
      {"below the thumb", 120, {SB_PAGEDOWN, SB_ENDSCROLL}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    scrolls_.clear();
    Click(sb, 8, c.y);
    EXPECT_EQ(Codes(scrolls_), c.codes);
    for (const auto &s : scrolls_) EXPECT_EQ(s.first, static_cast<UINT>(WM_VSCROLL));
  }
  // The thumb (at the top, position 0) dragged down: tracking positions, then the final one.
  scrolls_.clear();
  Press(sb, 8, arrow + 3);
  MoveTo(sb, 8, 75);
  MoveTo(sb, 8, 100);
  Release();
  ASSERT_GE(scrolls_.size(), 3u);
  EXPECT_EQ(LOWORD(scrolls_.front().second), SB_THUMBTRACK);
  EXPECT_EQ(LOWORD(scrolls_[scrolls_.size() - 2].second), SB_THUMBPOSITION);
  EXPECT_EQ(LOWORD(scrolls_.back().second), SB_ENDSCROLL);
  int final = HIWORD(scrolls_[scrolls_.size() - 2].second);
  EXPECT_GT(final, 40);
  EXPECT_LE(final, 90);
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 0) << "the owner moves the position, not the bar";
}

TEST_F(ScrollBarTest, WindowBarsShowWhenNeededAndSendToTheWindow) {
  HWND w = ScrollTarget(WS_VISIBLE | WS_VSCROLL | WS_BORDER);
  ASSERT_TRUE(w);
  RECT before;
  GetClientRect(w, &before);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 9, 20, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL) << "a page larger than the range hides the bar";
  RECT wide;
  GetClientRect(w, &wide);
  EXPECT_EQ(wide.right, before.right + GetSystemMetrics(SM_CXVSCROLL));
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL) << "SIF_DISABLENOSCROLL keeps it, disabled";
  si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 5, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 5);
  Screenshot("scrollbar_window");
  // A click on the bar's down arrow: the window gets SB_LINEDOWN then SB_ENDSCROLL.
  RECT wr;
  GetWindowRect(w, &wr);
  gWindowScrolls.clear();
  display::headless::Click(wr.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2,
                           wr.bottom - 1 - GetSystemMetrics(SM_CYVSCROLL) / 2);
  Pump();
  EXPECT_EQ(Codes(gWindowScrolls), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  // A window that never had bars reports none.
  HWND plain = ScrollTarget(0);
  SCROLLINFO got{sizeof(got), SIF_ALL};
  SetLastError(0);
  EXPECT_FALSE(GetScrollInfo(plain, SB_VERT, &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SCROLLBARS));
}

TEST_F(ScrollBarTest, WindowBarsShowEveryChangeAsAFreshFrameWould) {
  // Positions that move the thumb and ones too small to, a change made without redrawing and
  // then redrawn, and a disabled window: each time the bars look as the frame painted afresh.
  HWND w = ScrollTarget(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_BORDER);
  ASSERT_TRUE(w);
  SCROLLINFO range{sizeof(range), SIF_RANGE | SIF_PAGE, 0, 3999, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &range, TRUE);
  SetScrollInfo(w, SB_HORZ, &range, TRUE);
  Pump();
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  auto frame = [&] {  // the window's pixels outside its client area, from its client origin
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    std::vector<uint32_t> out;
    for (int y = wr.top; y < wr.bottom; ++y)
      for (int x = wr.left; x < wr.right; ++x) {
        int cx = x - origin.x, cy = y - origin.y;
        if (cx < 0 || cy < 0 || cx >= cr.right || cy >= cr.bottom) out.push_back(PixelAt(w, cx, cy));
      }
    return out;
  };
  auto setPos = [&](int bar, int pos, BOOL redraw) {
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(w, bar, &si, redraw);
  };
  struct Case {
    const char *what;
    std::function<void()> act;
  } cases[] = {
      {"one position down", [&] { setPos(SB_VERT, 1, TRUE); }},
      {"to the middle", [&] { setPos(SB_VERT, 2000, TRUE); }},
      {"one position on", [&] { setPos(SB_VERT, 2001, TRUE); }},
      {"set without redrawing, then redrawn",
       [&] {
         setPos(SB_VERT, 3500, FALSE);
         setPos(SB_VERT, 3500, TRUE);
       }},
      {"the other bar set without redrawing, then this one redrawn",
       [&] {
         setPos(SB_HORZ, 3000, FALSE);
         setPos(SB_VERT, 3500, TRUE);
       }},
      {"the window disabled",
       [&] {
         EnableWindow(w, FALSE);
         setPos(SB_VERT, 3501, TRUE);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    Pump();
    std::vector<uint32_t> shown = frame();
    RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    Pump();
    EXPECT_EQ(shown, frame());
  }
}

TEST_F(ScrollBarTest, Screenshots) {
  HWND v = Create("ScrollBar", nullptr, SBS_VERT, 10, 10, 17, 150);
  HWND h = Create("ScrollBar", nullptr, SBS_HORZ, 40, 10, 200, 17);
  HWND off = Create("ScrollBar", nullptr, SBS_HORZ | WS_DISABLED, 40, 40, 200, 17);
  for (HWND b : {v, h, off}) {
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 99, 25, 40, 0};
    SetScrollInfo(b, SB_CTL, &si, TRUE);
  }
  Screenshot("scrollbar_states");
}

}  // namespace
}  // namespace controltest
