// Lines, shapes, pixels and brush fills.
#include <gtest/gtest.h>
#include <windows.h>

#include "canvas.h"
#include "gdi32/gdi_internal.h"

namespace {
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
               kBlue = RGB(0, 0, 255);
}

TEST(Lines, LineToLeavesOutItsLastPointAndMovesTheCurrentPosition) {
  Canvas c(10, 10);
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 6, 1);
  EXPECT_EQ(c.At(1, 1), kBlack);
  EXPECT_EQ(c.At(5, 1), kBlack);
  EXPECT_EQ(c.At(6, 1), kWhite);
  LineTo(c.dc(), 6, 6);  // continues from (6,1)
  EXPECT_EQ(c.At(6, 1), kBlack);
  EXPECT_EQ(c.At(6, 5), kBlack);
  EXPECT_EQ(c.At(6, 6), kWhite);
  EXPECT_EQ(c.CountNot(kWhite), 10);
  POINT p;
  MoveToEx(c.dc(), 0, 0, &p);
  EXPECT_EQ(p.x, 6);
  EXPECT_EQ(p.y, 6);
  // A diagonal goes through each row once.
  Canvas d(10, 10);
  MoveToEx(d.dc(), 0, 0, nullptr);
  LineTo(d.dc(), 5, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.At(i, i), kBlack) << i;
  EXPECT_EQ(d.CountNot(kWhite), 5);
}

TEST(Lines, PenWidthRop2AndNullPen) {
  Canvas c(12, 12);
  HPEN wide = CreatePen(PS_SOLID, 3, kRed);
  HGDIOBJ old = SelectObject(c.dc(), wide);
  MoveToEx(c.dc(), 2, 5, nullptr);
  LineTo(c.dc(), 10, 5);
  EXPECT_EQ(c.At(5, 4), kRed);
  EXPECT_EQ(c.At(5, 5), kRed);
  EXPECT_EQ(c.At(5, 6), kRed);
  EXPECT_EQ(c.At(5, 3), kWhite);
  EXPECT_EQ(c.At(5, 7), kWhite);
  // XOR paints each pixel of a wide line once: twice over restores the pixels.
  SetROP2(c.dc(), R2_XORPEN);
  MoveToEx(c.dc(), 2, 5, nullptr);
  LineTo(c.dc(), 10, 5);
  EXPECT_EQ(c.At(5, 5), kBlack);  // red XOR red
  EXPECT_EQ(c.At(5, 4), kBlack);
  MoveToEx(c.dc(), 2, 5, nullptr);
  LineTo(c.dc(), 10, 5);
  EXPECT_EQ(c.At(5, 5), kRed);
  MoveToEx(c.dc(), 1, 9, nullptr);
  LineTo(c.dc(), 9, 1);                     // a wide diagonal over white
  EXPECT_EQ(c.At(8, 2), RGB(0, 255, 255));  // white XOR red, never XORed twice
  SetROP2(c.dc(), R2_NOT);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  MoveToEx(c.dc(), 0, 0, nullptr);
  LineTo(c.dc(), 1, 0);
  EXPECT_EQ(c.At(0, 0), kBlack);  // white inverted
  SetROP2(c.dc(), R2_COPYPEN);
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  MoveToEx(c.dc(), 0, 11, nullptr);
  LineTo(c.dc(), 11, 11);
  EXPECT_EQ(c.CountNot(kWhite, RECT{0, 11, 12, 12}), 0);
  SelectObject(c.dc(), old);
  DeleteObject(wide);
}

TEST(Shapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  Canvas c(10, 10);
  HBRUSH brush = CreateSolidBrush(kBlue);
  SelectObject(c.dc(), brush);
  Rectangle(c.dc(), 1, 1, 6, 5);
  EXPECT_EQ(c.At(1, 1), kBlack);
  EXPECT_EQ(c.At(5, 4), kBlack);  // right and bottom edges are right - 1 and bottom - 1
  EXPECT_EQ(c.At(6, 4), kWhite);
  EXPECT_EQ(c.At(5, 5), kWhite);
  EXPECT_EQ(c.At(3, 2), kBlue);
  EXPECT_EQ(c.CountNot(kWhite), 20);
  // With a null pen the filled area is a pixel smaller each way.
  c.Fill(kWhite);
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  Rectangle(c.dc(), 1, 1, 6, 5);
  EXPECT_EQ(c.InkBox(kWhite).right, 5);
  EXPECT_EQ(c.InkBox(kWhite).bottom, 4);
  EXPECT_EQ(c.CountNot(kBlue, RECT{1, 1, 5, 4}), 0);
  // A hollow brush leaves the inside alone.
  c.Fill(kWhite);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
  Rectangle(c.dc(), 0, 0, 5, 5);
  EXPECT_EQ(c.At(2, 2), kWhite);
  EXPECT_EQ(c.CountNot(kWhite), 16);
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST(Shapes, EllipseIsSymmetricAndInsideItsBox) {
  Canvas c(21, 21);
  SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  Ellipse(c.dc(), 2, 2, 19, 19);
  RECT box = c.InkBox(kWhite);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.right, 19);
  EXPECT_EQ(box.bottom, 19);
  EXPECT_EQ(c.At(10, 10), kBlack);
  EXPECT_EQ(c.At(2, 2), kWhite);  // corners stay clear
  EXPECT_EQ(c.At(18, 18), kWhite);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) ASSERT_EQ(c.At(x, y), c.At(20 - x, y)) << x << "," << y;
}

TEST(Shapes, PolygonFillsByTheAlternateRuleAndPolylineStrokes) {
  Canvas c(12, 12);
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  const POINT square[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
  Polygon(c.dc(), square, 4);
  EXPECT_EQ(c.CountNot(kBlack, RECT{2, 2, 10, 10}), 0);
  EXPECT_EQ(c.CountNot(kWhite), 64);
  c.Fill(kWhite);
  const POINT triangle[] = {{0, 0}, {8, 0}, {0, 8}};
  Polygon(c.dc(), triangle, 3);
  EXPECT_EQ(c.At(1, 1), kBlack);
  EXPECT_EQ(c.At(7, 7), kWhite);
  c.Fill(kWhite);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  const POINT zig[] = {{0, 0}, {4, 0}, {4, 4}};
  Polyline(c.dc(), zig, 3);
  EXPECT_EQ(c.At(3, 0), kBlack);
  EXPECT_EQ(c.At(4, 3), kBlack);
  EXPECT_EQ(c.At(4, 4), kWhite);
  EXPECT_EQ(c.CountNot(kWhite), 8);
}

TEST(Pixels, SetPixelReturnsTheColourSetAndRespectsTheClip) {
  Canvas c(4, 4);
  EXPECT_EQ(SetPixel(c.dc(), 1, 1, RGB(10, 20, 30)), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(c.dc(), 1, 1), RGB(10, 20, 30));
  EXPECT_EQ(c.At(1, 1), RGB(10, 20, 30));
  ExcludeClipRect(c.dc(), 2, 2, 3, 3);
  EXPECT_EQ(SetPixel(c.dc(), 2, 2, kRed), CLR_INVALID);
  EXPECT_EQ(c.At(2, 2), kWhite);
  EXPECT_EQ(GetPixel(c.dc(), -1, 0), CLR_INVALID);
  // A monochrome bitmap keeps only black and white.
  HDC mdc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(2, 2, 1, 1, nullptr);
  SelectObject(mdc, mono);
  EXPECT_EQ(SetPixel(mdc, 0, 0, RGB(200, 200, 200)), kWhite);
  EXPECT_EQ(SetPixel(mdc, 1, 0, RGB(50, 60, 70)), kBlack);
  DeleteDC(mdc);
  DeleteObject(mono);
}

TEST(Pixels, HalftoneFillSetsThePixelsThatSetPixelWould) {
  // Rectangles and origins of either parity, within a clip, and a monochrome bitmap: against
  // SetPixel on every pixel whose x + y is even.
  struct Case {
    POINT viewport;
    RECT rect;
    bool mono;
  } cases[] = {{{0, 0}, {1, 1, 9, 7}, false},
               {{1, 0}, {2, 3, 10, 8}, false},
               {{0, 3}, {0, 0, 12, 10}, false},
               {{-1, -2}, {3, 2, 7, 9}, false},
               {{1, 1}, {0, 1, 11, 9}, true}};
  for (const Case &c : cases) {
    HDC dcs[2];
    HBITMAP bitmaps[2];
    for (int k = 0; k < 2; ++k) {
      dcs[k] = CreateCompatibleDC(nullptr);
      bitmaps[k] = c.mono ? CreateBitmap(12, 10, 1, 1, nullptr) : CreateCompatibleBitmap(dcs[k], 12, 10);
      SelectObject(dcs[k], bitmaps[k]);
      RECT all{0, 0, 12, 10};
      FillRect(dcs[k], &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      SetViewportOrgEx(dcs[k], c.viewport.x, c.viewport.y, nullptr);
      IntersectClipRect(dcs[k], 2, 1, 10, 8);
    }
    COLORREF color = c.mono ? RGB(40, 40, 40) : RGB(200, 30, 60);
    gdi::FillHalftone(dcs[0], c.rect, color);
    for (int y = c.rect.top; y < c.rect.bottom; ++y)
      for (int x = c.rect.left + ((c.rect.left + y) & 1); x < c.rect.right; x += 2)
        SetPixel(dcs[1], x, y, color);
    for (HDC dc : dcs) {
      SetViewportOrgEx(dc, 0, 0, nullptr);
      SelectClipRgn(dc, nullptr);
    }
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(GetPixel(dcs[0], x, y), GetPixel(dcs[1], x, y))
            << c.viewport.x << "," << c.viewport.y << " at " << x << "," << y;
    for (int k = 0; k < 2; ++k) {
      DeleteDC(dcs[k]);
      DeleteObject(bitmaps[k]);
    }
  }
}

TEST(BrushFills, FillFrameAndInvert) {
  Canvas c(10, 10);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r{2, 2, 8, 7};
  EXPECT_TRUE(FillRect(c.dc(), &r, red));
  EXPECT_EQ(c.CountNot(kRed, r), 0);
  EXPECT_EQ(c.CountNot(kWhite), 30);
  c.Fill(kWhite);
  EXPECT_TRUE(FrameRect(c.dc(), &r, red));
  EXPECT_EQ(c.At(2, 2), kRed);
  EXPECT_EQ(c.At(7, 6), kRed);
  EXPECT_EQ(c.At(4, 4), kWhite);
  EXPECT_EQ(c.CountNot(kWhite), 2 * 6 + 2 * 3);
  EXPECT_TRUE(InvertRect(c.dc(), &r));
  EXPECT_EQ(c.At(2, 2), RGB(0, 255, 255));
  EXPECT_EQ(c.At(4, 4), kBlack);
  // The DC brush paints in the DC's brush colour.
  SetDCBrushColor(c.dc(), kBlue);
  FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  EXPECT_EQ(c.At(4, 4), kBlue);
  // A deleted brush is refused.
  DeleteObject(red);
  SetLastError(0);
  EXPECT_FALSE(FillRect(c.dc(), &r, red));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Shapes, WidePensAreCentredOnTheOutlineUnlessInsideFrame) {
  struct Case {
    int style, width;
    RECT outer, inner;  // the pen's band lies between them; the brush fills the inner one
  } cases[] = {
      {PS_SOLID, 1, {2, 2, 10, 10}, {3, 3, 9, 9}},
      {PS_SOLID, 3, {1, 1, 11, 11}, {4, 4, 8, 8}},
      {PS_SOLID, 4, {0, 0, 11, 11}, {4, 4, 7, 7}},
      {PS_INSIDEFRAME, 3, {2, 2, 10, 10}, {5, 5, 7, 7}},
  };
  for (const Case &k : cases) {
    Canvas c(12, 12);
    HPEN pen = CreatePen(k.style, k.width, kRed);
    SelectObject(c.dc(), pen);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    Rectangle(c.dc(), 2, 2, 10, 10);
    RECT ink = c.InkBox(kWhite);
    EXPECT_TRUE(EqualRect(&ink, &k.outer)) << k.style << "/" << k.width << ": " << ink.left << "," << ink.top
                                           << "," << ink.right << "," << ink.bottom;
    EXPECT_EQ(c.CountNot(kBlack, k.inner), 0) << k.width;
    int band = (k.outer.right - k.outer.left) * (k.outer.bottom - k.outer.top) -
               (k.inner.right - k.inner.left) * (k.inner.bottom - k.inner.top);
    EXPECT_EQ(c.CountNot(kWhite) - c.CountNot(kWhite, k.inner), band) << k.width;
    EXPECT_EQ(c.At(k.outer.left, k.outer.top), kRed) << k.width;
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
}

TEST(Shapes, EllipseRingHasThePensWidth) {
  Canvas c(30, 30);
  HPEN pen = CreatePen(PS_INSIDEFRAME, 3, kRed);
  SelectObject(c.dc(), pen);
  SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  Ellipse(c.dc(), 0, 0, 30, 30);
  // Along the middle row: three pen pixels at each end, then the brush.
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(c.At(x, 15), kRed) << x;
    EXPECT_EQ(c.At(29 - x, 15), kRed) << x;
  }
  EXPECT_EQ(c.At(3, 15), kBlack);
  EXPECT_EQ(c.At(15, 15), kBlack);
  EXPECT_EQ(c.At(15, 1), kRed);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Shapes, FarCoordinatesCostOnlyWhatIsVisible) {
  // Each of these would take minutes or gigabytes if drawn in full.
  Canvas c(16, 16);
  MoveToEx(c.dc(), -1000000000, 5, nullptr);
  LineTo(c.dc(), 1000000000, 5);
  EXPECT_EQ(c.CountNot(kBlack, RECT{0, 5, 16, 6}), 0);
  MoveToEx(c.dc(), -100000000, -100000000, nullptr);
  LineTo(c.dc(), 100000000, 100000000);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(c.At(i, i), kBlack) << i;
  EXPECT_EQ(c.CountNot(kWhite), 16 + 15);
  c.Fill(kWhite);
  SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  Ellipse(c.dc(), -1000000000, -1000000000, 1000000000, 1000000000);
  EXPECT_EQ(c.CountNot(kBlack), 0);
  c.Fill(kWhite);
  Canvas source(4, 4, kRed);
  EXPECT_TRUE(BitBlt(c.dc(), 0, 0, 1000000000, 1000000000, source.dc(), -2, -2, SRCCOPY));
  EXPECT_EQ(c.At(1, 1), kWhite);  // no source there
  EXPECT_EQ(c.At(2, 2), kRed);
  EXPECT_EQ(c.At(5, 5), kRed);
  EXPECT_EQ(c.At(6, 6), kWhite);
  EXPECT_TRUE(StretchBlt(c.dc(), 0, 0, 16, 16, source.dc(), 0, 0, 1000000000, 1000000000, SRCCOPY));
  EXPECT_EQ(c.At(0, 0), kRed);
}
