// The painter and the system tables: edges in the classic colours, the inverting focus
// rectangle, frame controls, and the colour and metric defaults.
#include <gtest/gtest.h>
#include <windows.h>

#include "user32/painter.h"
#include "user32/user_internal.h"

namespace {

// A small 32-bit memory DC filled with a colour that no system colour has.
class Canvas {
 public:
  Canvas(int w, int h) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bmp_);
    RECT all{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(kBack);
    FillRect(dc_, &all, b);
    DeleteObject(b);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  static constexpr COLORREF kBack = RGB(1, 2, 3);

 private:
  HDC dc_;
  HBITMAP bmp_;
  HGDIOBJ old_;
};

constexpr COLORREF kLight = RGB(192, 192, 192), kWhite = RGB(255, 255, 255), kShadow = RGB(128, 128, 128),
                   kBlack = RGB(0, 0, 0);

TEST(PainterTest, EdgesUseTheClassicColours) {
  struct Case {
    const char *name;
    UINT edge, flags;
    COLORREF outerTL, innerTL, innerBR, outerBR;
  } cases[] = {
      {"raised", EDGE_RAISED, BF_RECT, kLight, kWhite, kShadow, kBlack},
      {"sunken", EDGE_SUNKEN, BF_RECT, kShadow, kBlack, kLight, kWhite},
      {"etched", EDGE_ETCHED, BF_RECT, kShadow, kWhite, kShadow, kWhite},
      {"bump", EDGE_BUMP, BF_RECT, kLight, kBlack, kLight, kBlack},
      {"soft raised (buttons)", EDGE_RAISED, BF_RECT | BF_SOFT, kWhite, kLight, kShadow, kBlack},
      {"flat", EDGE_SUNKEN, BF_RECT | BF_FLAT, kShadow, kLight, kLight, kShadow},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Canvas cv(20, 20);
    RECT r{2, 2, 18, 18};
    ASSERT_TRUE(DrawEdge(cv.dc(), &r, c.edge, c.flags));
    EXPECT_EQ(cv.At(2, 10), c.outerTL);
    EXPECT_EQ(cv.At(10, 2), c.outerTL);
    EXPECT_EQ(cv.At(3, 10), c.innerTL);
    EXPECT_EQ(cv.At(16, 10), c.innerBR);
    EXPECT_EQ(cv.At(10, 17), c.outerBR);
    EXPECT_EQ(cv.At(10, 10), Canvas::kBack);  // no BF_MIDDLE: the inside is left alone
    EXPECT_EQ(cv.At(1, 1), Canvas::kBack);
  }
}

TEST(PainterTest, EdgeFlagsSelectSidesFillAndAdjust) {
  Canvas cv(20, 20);
  RECT r{0, 0, 20, 20};
  DrawEdge(cv.dc(), &r, EDGE_SUNKEN, BF_LEFT | BF_TOP | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 20);  // sides not drawn do not move
  EXPECT_EQ(cv.At(19, 10), kLight);  // the middle is the face colour
  EXPECT_EQ(cv.At(0, 10), kShadow);
  RECT bad{0, 0, 5, 5};
  EXPECT_FALSE(DrawEdge(cv.dc(), &bad, EDGE_RAISED, BF_RECT | 0x10));  // diagonals are not drawn
}

TEST(PainterTest, TheFocusRectangleInvertsAndASecondCallRemovesIt) {
  Canvas cv(12, 12);
  RECT all{0, 0, 12, 12};
  FillRect(cv.dc(), &all, GetSysColorBrush(COLOR_WINDOW));
  RECT r{1, 1, 11, 11};
  DrawFocusRect(cv.dc(), &r);
  EXPECT_EQ(cv.At(1, 1), kBlack);  // dots alternate along the outline
  EXPECT_EQ(cv.At(2, 1), kWhite);
  EXPECT_EQ(cv.At(3, 1), kBlack);
  EXPECT_EQ(cv.At(5, 5), kWhite);  // the inside is untouched
  DrawFocusRect(cv.dc(), &r);
  for (int i = 1; i < 11; ++i) {
    EXPECT_EQ(cv.At(i, 1), kWhite);
    EXPECT_EQ(cv.At(1, i), kWhite);
    EXPECT_EQ(cv.At(i, 10), kWhite);
    EXPECT_EQ(cv.At(10, i), kWhite);
  }
}

TEST(PainterTest, FrameControls) {
  {
    Canvas cv(13, 13);
    RECT r{0, 0, 13, 13};
    ASSERT_TRUE(DrawFrameControl(cv.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_EQ(cv.At(0, 0), kShadow);   // sunken box
    EXPECT_EQ(cv.At(1, 1), kBlack);
    EXPECT_EQ(cv.At(3, 3), kWhite);    // white inside
    EXPECT_EQ(cv.At(5, 8), kBlack);    // the lowest point of the check mark
  }
  {
    Canvas cv(13, 13);
    RECT r{0, 0, 13, 13};
    ASSERT_TRUE(DrawFrameControl(cv.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_EQ(cv.At(5, 8), kWhite);  // unchecked: no mark
  }
  {
    Canvas cv(16, 16);
    RECT r{0, 0, 16, 16};
    ASSERT_TRUE(DrawFrameControl(cv.dc(), &r, DFC_SCROLL, DFCS_SCROLLDOWN));
    EXPECT_EQ(cv.At(0, 0), kLight);
    EXPECT_EQ(cv.At(15, 15), kBlack);
    EXPECT_EQ(cv.At(7, 7), kBlack);  // the arrow in the middle
    EXPECT_EQ(cv.At(3, 3), kLight);
  }
  {
    Canvas cv(16, 14);
    RECT r{0, 0, 16, 14};
    ASSERT_TRUE(DrawFrameControl(cv.dc(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_PUSHED));
    EXPECT_EQ(cv.At(0, 0), kBlack);  // a pushed caption button is sunken
  }
  Canvas cv(4, 4);
  RECT r{0, 0, 4, 4};
  EXPECT_FALSE(DrawFrameControl(cv.dc(), &r, DFC_MENU, 0));
  EXPECT_FALSE(DrawFrameControl(cv.dc(), &r, 99, 0));
}

TEST(PainterTest, TheDefaultButtonHasADarkBorderOutsideItsBevel) {
  Canvas cv(40, 20);
  RECT r{0, 0, 40, 20};
  RECT content = user::painter::DrawButtonFace(cv.dc(), r, false, true);
  EXPECT_EQ(cv.At(0, 10), kBlack);
  EXPECT_EQ(cv.At(1, 10), kWhite);
  EXPECT_EQ(cv.At(20, 10), kLight);
  EXPECT_EQ(content.left, 3);
  Canvas plain(40, 20);
  user::painter::DrawButtonFace(plain.dc(), r, false, false);
  EXPECT_EQ(plain.At(0, 10), kWhite);
  EXPECT_EQ(plain.At(39, 10), kBlack);
}

TEST(PainterTest, GrayStringDrawsInTheGrayTextColour) {
  Canvas cv(60, 20);
  RECT all{0, 0, 60, 20};
  FillRect(cv.dc(), &all, GetSysColorBrush(COLOR_WINDOW));
  ASSERT_TRUE(GrayString(cv.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>("IIII"), 0, 2, 2, 0, 0));
  // The text is smoothed over the white: every pixel it touched is a gray no darker than the
  // gray-text colour.
  int inked = 0, wrong = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      COLORREF c = cv.At(x, y);
      if (c == kWhite) continue;
      ++inked;
      if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c) || GetRValue(c) < 128) ++wrong;
    }
  EXPECT_GT(inked, 10);
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(GrayString(cv.dc(), nullptr, reinterpret_cast<void *>(&DrawEdge), 0, 0, 0, 0, 0, 0));
}

TEST(SysColorsTest, TheClassicSchemeAndItsBrushes) {
  struct Case {
    int index;
    COLORREF color;
  } cases[] = {
      {COLOR_BTNFACE, RGB(192, 192, 192)},       {COLOR_BTNSHADOW, RGB(128, 128, 128)},
      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},  {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
      {COLOR_WINDOW, RGB(255, 255, 255)},        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},     {COLOR_INACTIVECAPTION, RGB(128, 128, 128)},
      {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},   {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
      {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_GRAYTEXT, RGB(128, 128, 128)},
      {COLOR_BACKGROUND, RGB(0, 128, 128)},      {COLOR_WINDOWFRAME, RGB(0, 0, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GetSysColor(c.index), c.color);
    HBRUSH b = GetSysColorBrush(c.index);
    ASSERT_TRUE(b);
    EXPECT_EQ(GetSysColorBrush(c.index), b);  // one stock brush per colour
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(b, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, c.color);
  }
  EXPECT_EQ(GetSysColorBrush(-1), nullptr);
  EXPECT_EQ(GetSysColorBrush(200), nullptr);
}

TEST(SysColorsTest, MetricsAtNinetySixDpi) {
  ASSERT_TRUE(user::Initialize());
  struct Case {
    int index, value;
  } cases[] = {{SM_CXBORDER, 1}, {SM_CXDLGFRAME, 3}, {SM_CYCAPTION, 19}, {SM_CXICON, 32},    {SM_CXSMICON, 16},
               {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16}, {SM_CXSIZE, 18}, {SM_CXFRAME, 4},     {SM_CXEDGE, 2},
               {SM_CXDOUBLECLK, 4}, {SM_CYMENU, 19}};
  for (const Case &c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(9999), 0);
}

}  // namespace
