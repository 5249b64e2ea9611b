// Painting: WM_PAINT only for windows with an update area, parents before children, erasing
// with the class brush, DCs clipped to the update area, the window and its siblings, and the
// presenting of changed pixels when the queue is idle.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "display/headless/headless.h"
#include "user32/dialog_internal.h"
#include "user32/user_internal.h"
#include "user32/window_internal.h"
#include "user_fixture.h"

using namespace usertest;
namespace hl = display::headless;

namespace {

class PaintTest : public UserTest {};

std::vector<HWND> PaintedWindows() {
  std::vector<HWND> out;
  for (const Rec &r : Log())
    if (r.msg == WM_PAINT) out.push_back(r.hwnd);
  return out;
}

TEST_F(PaintTest, OnlyInvalidWindowsArePaintedParentsFirst) {
  HWND a = MakeTop("a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = MakeTop("b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  HWND a1 = MakeChild(a, 1, WS_VISIBLE, 10, 10, 30, 30);
  HWND clipping = MakeTop("c", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 200, 100, 100);
  HWND c1 = MakeChild(clipping, 1, WS_VISIBLE, 10, 10, 30, 30);
  Pump();
  Log().clear();
  Pump();
  EXPECT_TRUE(PaintedWindows().empty());  // nothing invalid: no WM_PAINT at all

  struct Case {
    const char *name;
    HWND target;
    RECT rect;
    std::vector<HWND> painted;
  } cases[] = {
      {"a child overlapped by the area repaints after its parent", a, {0, 0, 50, 50}, {a, a1}},
      {"an area away from the child leaves it alone", a, {60, 60, 90, 90}, {a}},
      {"a WS_CLIPCHILDREN parent alone", clipping, {0, 0, 50, 50}, {clipping}},
      {"the other top-level", b, {0, 0, 10, 10}, {b}},
      {"a child by itself", c1, {0, 0, 5, 5}, {c1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    InvalidateRect(c.target, &c.rect, FALSE);
    Pump();
    EXPECT_EQ(PaintedWindows(), c.painted);
  }
  // UpdateWindow paints at once, and only when something is invalid.
  Log().clear();
  UpdateWindow(b);
  EXPECT_TRUE(PaintedWindows().empty());
  InvalidateRect(b, nullptr, FALSE);
  UpdateWindow(b);
  EXPECT_EQ(PaintedWindows(), std::vector<HWND>{b});
  RECT r;
  EXPECT_FALSE(GetUpdateRect(b, &r, FALSE));
}

TEST_F(PaintTest, SetRedrawFalseHoldsPaintingBack) {
  HWND h = MakeTop("redraw", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  SendMessage(h, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_TRUE(hl::SurfaceVisible(user::FromHandle(h)->surface));  // nothing was hidden
  Log().clear();
  InvalidateRect(h, nullptr, TRUE);
  Pump();
  EXPECT_TRUE(PaintedWindows().empty());
  SendMessage(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
  Pump();
  EXPECT_EQ(PaintedWindows(), std::vector<HWND>{h});
}

TEST_F(PaintTest, ValidationRemovesTheUpdateArea) {
  HWND h = MakeTop("v", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  RECT part{10, 10, 40, 30};
  InvalidateRect(h, &part, TRUE);
  RECT r;
  ASSERT_TRUE(GetUpdateRect(h, &r, FALSE));
  EXPECT_TRUE(EqualRect(&r, &part));
  RECT more{50, 50, 60, 60};
  InvalidateRect(h, &more, FALSE);
  GetUpdateRect(h, &r, FALSE);
  RECT both{10, 10, 60, 60};
  EXPECT_TRUE(EqualRect(&r, &both));
  ValidateRect(h, nullptr);
  EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
  Log().clear();
  Pump();
  EXPECT_TRUE(PaintedWindows().empty());
}

TEST_F(PaintTest, EraseFillsWithTheClassBrush) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  HBRUSH greenBrush = CreateSolidBrush(RGB(10, 200, 30));
  wc.hbrBackground = greenBrush;
  wc.lpszClassName = "GreenBack";
  ASSERT_NE(RegisterClass(&wc), 0);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "FaceBack";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND green = CreateWindowEx(0, "GreenBack", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  HWND face = CreateWindowEx(0, "FaceBack", "", WS_POPUP | WS_VISIBLE, 100, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  Pump();
  EXPECT_EQ(PixelAt(green, 5, 5), 0x0AC81Eu);
  EXPECT_EQ(PixelAt(green, 39, 39), 0x0AC81Eu);
  EXPECT_EQ(PixelAt(face, 20, 20), 0xC0C0C0u);
  // A background with no brush is left alone; the class brush can change.
  SetClassLongPtr(face, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_WINDOW)));
  InvalidateRect(face, nullptr, TRUE);
  Pump();
  EXPECT_EQ(PixelAt(face, 20, 20), 0xFFFFFFu);
  // The classes go again, so that the next run registers them afresh with their first brushes.
  DestroyWindow(green);
  DestroyWindow(face);
  EXPECT_TRUE(UnregisterClass("GreenBack", nullptr));
  EXPECT_TRUE(UnregisterClass("FaceBack", nullptr));
  DeleteObject(greenBrush);
}

// Paints its whole client area red, whatever the update area is.
LRESULT CALLBACK RedPainter(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT all{-50, -50, 1000, 1000};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hdc, &all, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

TEST_F(PaintTest, PaintingIsClippedToTheUpdateAreaAndTheWindow) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RedPainter;
  wc.lpszClassName = "RedPainter";
  RegisterClass(&wc);
  HWND top = MakeTop("top", WS_POPUP | WS_VISIBLE, 0, 0, 120, 100);
  Pump();
  HWND child = CreateWindowEx(0, "RedPainter", "", WS_CHILD, 20, 20, 40, 30, top, nullptr, nullptr, nullptr);
  ValidateRect(top, nullptr);
  ShowWindow(child, SW_SHOW);
  ValidateRect(child, nullptr);
  RECT part{0, 0, 10, 10};
  InvalidateRect(child, &part, FALSE);
  Pump();
  EXPECT_EQ(PixelAt(child, 5, 5), 0xFF0000u);
  EXPECT_EQ(PixelAt(child, 15, 15), 0xFFFFFFu);  // outside the update area: untouched
  InvalidateRect(child, nullptr, FALSE);
  Pump();
  EXPECT_EQ(PixelAt(child, 39, 29), 0xFF0000u);
  EXPECT_EQ(PixelAt(top, 19, 19), 0xFFFFFFu);  // the child cannot paint over its parent
  EXPECT_EQ(PixelAt(top, 60, 50), 0xFFFFFFu);
}

TEST_F(PaintTest, SiblingsAboveClipWithClipSiblings) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RedPainter;
  wc.lpszClassName = "RedPainter2";
  RegisterClass(&wc);
  HWND top = MakeTop("top", WS_POPUP | WS_VISIBLE, 0, 0, 120, 100);
  HWND above = MakeChild(top, 1, WS_VISIBLE, 10, 10, 30, 30);  // first made: on top
  HWND below = CreateWindowEx(0, "RedPainter2", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 60, 60, top,
                              nullptr, nullptr, nullptr);
  Pump();
  InvalidateRect(below, nullptr, FALSE);
  UpdateWindow(below);
  user::FlushSurfaces();
  EXPECT_EQ(PixelAt(top, 5, 5), 0xFF0000u);
  EXPECT_EQ(PixelAt(top, 20, 20), 0xFFFFFFu);  // the sibling above keeps its pixels
  EXPECT_EQ(PixelAt(top, 50, 50), 0xFF0000u);
  EXPECT_EQ(GetWindow(top, GW_CHILD), above);
}

TEST_F(PaintTest, ChangedPixelsArePresentedWhenTheQueueIsIdle) {
  HWND h = MakeTop("present", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  display::Surface *s = user::FromHandle(h)->surface;
  int before = hl::PresentCount(s);
  const DWORD frame = user::presentFrameMs;
  user::presentFrameMs = 0;  // the frame of the last present is over
  HDC hdc = GetDC(h);
  RECT r{0, 0, 10, 10};
  FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  ReleaseDC(h, hdc);
  EXPECT_EQ(hl::PresentCount(s), before);  // not after every drawing call
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(hl::PresentCount(s), before + 1);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(hl::PresentCount(s), before + 1);  // nothing new: nothing presented
  user::presentFrameMs = frame;
}

// A DC taken only to measure (text metrics and extents, as an owner-drawn list's WM_MEASUREITEM
// does on its dialog) changes nothing on the screen: the window is not presented again for it.
TEST_F(PaintTest, ADcThatOnlyMeasuredPresentsNothing) {
  HWND h = MakeTop("measured", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  display::Surface *s = user::FromHandle(h)->surface;
  const int before = hl::PresentCount(s);
  HDC hdc = GetDC(h);
  TEXTMETRIC tm;
  SIZE size;
  EXPECT_TRUE(GetTextMetrics(hdc, &tm));
  EXPECT_TRUE(GetTextExtentPoint32(hdc, "Found", 5, &size));
  ReleaseDC(h, hdc);
  UpdateWindow(h);
  EXPECT_EQ(hl::PresentCount(s), before) << "presented though nothing was drawn";
  hdc = GetDC(h);
  SetPixel(hdc, 3, 3, RGB(1, 2, 3));
  ReleaseDC(h, hdc);
  UpdateWindow(h);
  EXPECT_EQ(hl::PresentCount(s), before + 1) << "what was drawn was not presented";
}

// A program that pumps with PeekMessage between the small steps of a long task presents at most
// once a frame; what it held back goes out a frame later, when the queue or a modal loop waits,
// or at UpdateWindow.
TEST_F(PaintTest, PeekMessagePresentsAtMostOnceAFrame) {
  HWND h = MakeTop("paced", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  display::Surface *s = user::FromHandle(h)->surface;
  const DWORD frame = user::presentFrameMs;
  auto change = [&] {
    HDC hdc = GetDC(h);
    RECT r{0, 0, 10, 10};
    FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    ReleaseDC(h, hdc);
  };
  MSG m;
  user::presentFrameMs = 0;  // every frame is over: the first change goes out at once
  change();
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  int before = hl::PresentCount(s);
  user::presentFrameMs = 3600 * 1000;  // no frame is over
  for (int i = 0; i < 5; ++i) {
    change();
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  }
  EXPECT_EQ(hl::PresentCount(s), before) << "presented within the frame";
  user::presentFrameMs = 0;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(hl::PresentCount(s), before + 1) << "held back past the frame";
  user::presentFrameMs = 3600 * 1000;
  change();
  UpdateWindow(h);
  EXPECT_EQ(hl::PresentCount(s), before + 2) << "UpdateWindow did not present at once";
  change();
  SetTimer(h, 1, 1, nullptr);  // GetMessage sleeps until it is due
  EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
  KillTimer(h, 1);
  EXPECT_EQ(hl::PresentCount(s), before + 3) << "not presented before the queue slept";
  change();
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  display::Event ev;
  user::NextDisplayEvent(&ev, 1);  // a modal loop's wait
  EXPECT_EQ(hl::PresentCount(s), before + 4) << "not presented before a modal loop waited";
  user::presentFrameMs = frame;
}

// UpdateWindow puts what it painted on the screen at once, and a top-level that goes away has
// the windows it covered presented again: code that takes no messages still shows its window.
TEST_F(PaintTest, UpdateWindowPresentsAndAHiddenWindowUncoversWhatLiesBeneath) {
  HWND under = MakeTop("under", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND aside = MakeTop("aside", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50);
  HWND over = MakeTop("over", WS_POPUP | WS_VISIBLE, 20, 20, 40, 40);
  Pump();
  display::Surface *s = user::FromHandle(under)->surface;
  display::Surface *a = user::FromHandle(aside)->surface;
  int before = hl::PresentCount(s), asideBefore = hl::PresentCount(a);
  InvalidateRect(under, nullptr, TRUE);
  UpdateWindow(under);
  EXPECT_EQ(hl::PresentCount(s), before + 1) << "painted but not presented";
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "hidden");
    before = hl::PresentCount(s);
    if (destroy)
      DestroyWindow(over);
    else
      ShowWindow(over, SW_HIDE);
    UpdateWindow(under);  // nothing of its own to paint
    EXPECT_EQ(hl::PresentCount(s), before + 1) << "the uncovered part was not put back";
    if (!destroy) ShowWindow(over, SW_SHOWNA);
    Pump();
  }
  EXPECT_EQ(hl::PresentCount(a), asideBefore) << "a window that was not covered is left alone";
}

TEST_F(PaintTest, ChildFramesAreDrawnByTheLayer) {
  HWND top = MakeTop("frames", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND bordered = MakeChild(top, 1, WS_VISIBLE | WS_BORDER, 10, 10, 40, 30);
  HWND sunken = CreateWindowEx(WS_EX_CLIENTEDGE, "Rec", "", WS_CHILD | WS_VISIBLE, 100, 10, 40, 30, top, nullptr,
                               nullptr, nullptr);
  Pump();
  struct Case {
    const char *name;
    HWND hwnd;
    int x, y;
    uint32_t color;
  } cases[] = {
      {"thin border", bordered, 0, 0, 0x000000},        {"thin border, far corner", bordered, 39, 29, 0x000000},
      {"inside the border", bordered, 1, 1, 0xFFFFFF},  {"client edge, outer shadow", sunken, 0, 5, 0x808080},
      {"client edge, inner dark", sunken, 1, 5, 0x000000}, {"client edge, inner light", sunken, 38, 5, 0xC0C0C0},
      {"client edge, outer highlight", sunken, 39, 5, 0xFFFFFF}, {"inside the edge", sunken, 2, 2, 0xFFFFFF},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PixelAt(c.hwnd, c.x, c.y), c.color);
  }
}

// A captioned dialog-frame window with a system menu, written as PNG for a look, and a few of
// its frame pixels.
TEST_F(PaintTest, TheClassicDialogFrame) {
  HWND h = CreateWindowEx(WS_EX_DLGMODALFRAME, "Rec", "Tavrik frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                          30, 30, 240, 120, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  Pump();
  ASSERT_EQ(GetActiveWindow(), h);
  user::Window *w = user::FromHandle(h);
  EXPECT_TRUE(hl::WritePng(w->surface, "dialog_frame.png"));
  struct Case {
    const char *name;
    int x, y;
    uint32_t color;
  } cases[] = {
      {"outer light", 0, 0, 0xC0C0C0},
      {"outer dark shadow", 239, 119, 0x000000},
      {"inner highlight", 1, 1, 0xFFFFFF},
      {"inner shadow", 238, 118, 0x808080},
      {"face ring", 2, 60, 0xC0C0C0},
      {"active caption", 120, 3 + 3, 0x000080},
      {"caption bottom line", 120, 3 + 18, 0xC0C0C0},
      {"client", 120, 80, 0xFFFFFF},
      {"close box face", 240 - 3 - 2 - 3, 3 + 11, 0xC0C0C0},
      {"close box shadow", 240 - 3 - 2 - 2, 3 + 14, 0x808080},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PixelAt(h, c.x, c.y), c.color);
  }
  // The caption greys when another window takes activation.
  HWND other = MakeTop("other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 400, 30, 100, 60);
  Pump();
  ASSERT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(PixelAt(h, 120, 3 + 3), 0x808080u);
  EXPECT_TRUE(hl::WritePng(w->surface, "dialog_frame_inactive.png"));
}

}  // namespace

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// A bordered edit field in a dialog: the dialog's background is painted first, then the
// edit's frame and client area on top of it.
TEST_F(PaintTest, ChildFramesArePaintedAfterTheParentsBackground) {
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 60, "Frames", 8, "MS Sans Serif");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 10, 10, 60, 14, 10, 0, "Edit", "text");
  HWND dlg = CreateDialogIndirectParam(GetModuleHandle(nullptr), b.Template(), nullptr, PlainDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  Pump();
  HWND edit = GetDlgItem(dlg, 10);
  RECT r;
  GetWindowRect(edit, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  EXPECT_EQ(PixelAt(edit, 0, 0), 0x000000u);
  EXPECT_EQ(PixelAt(edit, w - 1, h - 1), 0x000000u);
  EXPECT_EQ(PixelAt(edit, w / 2, 0), 0x000000u);
  DestroyWindow(dlg);
}

// A window of one solid colour: its class erases it with a brush of that colour.
HWND MakeSolid(const char *cls, COLORREF color, HWND parent, DWORD style, int x, int y, int w, int h) {
  WNDCLASSA wc{};
  if (!GetClassInfo(nullptr, cls, &wc)) {
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = CreateSolidBrush(color);
    wc.lpszClassName = cls;
    RegisterClass(&wc);
  }
  return CreateWindowEx(0, cls, "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

// A window that paints without WS_CLIPCHILDREN paints over all of its descendants: those
// inside a child that clips its own children are painted again too, frames included, after it.
TEST_F(PaintTest, PaintingOverAClippingChildRepaintsItsChildren) {
  HWND top = MakeSolid("SolidBlue", RGB(0, 0, 255), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 200, 150);
  HWND middle = MakeSolid("SolidGreen", RGB(0, 255, 0), top, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 150, 100);
  HWND inner = MakeSolid("SolidRed", RGB(255, 0, 0), middle, WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 60, 40);
  struct Case {
    const char *name;
    HWND hwnd;
    int x, y;
    uint32_t color;
  } cases[] = {
      {"top", top, 2, 2, 0x0000FF},
      {"middle", middle, 5, 5, 0x00FF00},
      {"inner's border", inner, 0, 0, 0x000000},
      {"inner's border, far corner", inner, 59, 39, 0x000000},
      {"inner's client area", inner, 30, 20, 0xFF0000},
  };
  // The top's update area is one rectangle: two corners invalidated make it the whole window,
  // though nothing inside was invalidated.
  RECT corners[] = {{0, 0, 5, 5}, {195, 145, 200, 150}};
  struct Round {
    const char *name;
    std::vector<const RECT *> invalid;
  } rounds[] = {
      {"first paint", {}},
      {"the whole top again", {nullptr}},
      {"two corners of the top", {&corners[0], &corners[1]}},
  };
  for (const Round &round : rounds) {
    SCOPED_TRACE(round.name);
    for (const RECT *r : round.invalid) InvalidateRect(top, r, TRUE);
    Pump();
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(PixelAt(c.hwnd, c.x, c.y), c.color);
    }
  }
}

}  // namespace
