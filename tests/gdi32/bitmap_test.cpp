// Bitmaps and block transfers: raster operations, monochrome conversions, stretching.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "canvas.h"

TEST(BitBlt, RasterOperationsCombineSourcePatternAndDestination) {
  const COLORREF src = RGB(0xF0, 0x0F, 0xAA), dst = RGB(0x3C, 0x55, 0x0F), pat = RGB(0x81, 0x42, 0x24);
  struct Case {
    DWORD rop;
    COLORREF want;
  } cases[] = {
      {SRCCOPY, src},
      {SRCAND, RGB(0xF0 & 0x3C, 0x0F & 0x55, 0xAA & 0x0F)},
      {SRCPAINT, RGB(0xF0 | 0x3C, 0x0F | 0x55, 0xAA | 0x0F)},
      {SRCINVERT, RGB(0xF0 ^ 0x3C, 0x0F ^ 0x55, 0xAA ^ 0x0F)},
      {NOTSRCCOPY, RGB(0x0F, 0xF0, 0x55)},
      {PATCOPY, pat},
      {PATINVERT, RGB(0x81 ^ 0x3C, 0x42 ^ 0x55, 0x24 ^ 0x0F)},
      {DSTINVERT, RGB(0xC3, 0xAA, 0xF0)},
      {BLACKNESS, RGB(0, 0, 0)},
      {WHITENESS, RGB(255, 255, 255)},
      {0x00C000CA /* MERGECOPY: pattern AND source */, RGB(0x81 & 0xF0, 0x42 & 0x0F, 0x24 & 0xAA)},
  };
  Canvas from(4, 4, src);
  for (const Case &c : cases) {
    Canvas to(4, 4, dst);
    HBRUSH brush = CreateSolidBrush(pat);
    HGDIOBJ old = SelectObject(to.dc(), brush);
    EXPECT_TRUE(BitBlt(to.dc(), 1, 1, 2, 2, from.dc(), 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(to.At(1, 1), c.want) << std::hex << c.rop;
    EXPECT_EQ(to.At(2, 2), c.want) << std::hex << c.rop;
    EXPECT_EQ(to.At(0, 0), dst) << "outside the rectangle: " << std::hex << c.rop;
    EXPECT_EQ(to.At(3, 3), dst) << std::hex << c.rop;
    SelectObject(to.dc(), old);
    DeleteObject(brush);
  }
}

TEST(BitBlt, MonochromeSourceTakesTheDestinationsTextAndBackgroundColours) {
  // Bits 1 are white (background), 0 black (text colour) when copied to colour.
  const BYTE bits[] = {0xA0, 0x00};  // 1 0 1 0 in a row padded to 16 bits
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  Canvas to(4, 1);
  SetTextColor(to.dc(), RGB(200, 0, 0));
  SetBkColor(to.dc(), RGB(0, 0, 200));
  BitBlt(to.dc(), 0, 0, 4, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(to.At(0, 0), RGB(0, 0, 200));
  EXPECT_EQ(to.At(1, 0), RGB(200, 0, 0));
  EXPECT_EQ(to.At(2, 0), RGB(0, 0, 200));
  EXPECT_EQ(to.At(3, 0), RGB(200, 0, 0));

  // Colour to monochrome: the source's background colour becomes white, all else black.
  Canvas from(4, 1, RGB(10, 20, 30));
  SetPixel(from.dc(), 2, 0, RGB(99, 99, 99));
  SetBkColor(from.dc(), RGB(10, 20, 30));
  BitBlt(mdc, 0, 0, 4, 1, from.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mdc, 2, 0), RGB(0, 0, 0));
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapScrolls) {
  Canvas c(8, 1);
  for (int x = 0; x < 8; ++x) SetPixel(c.dc(), x, 0, RGB(x * 10, 0, 0));
  BitBlt(c.dc(), 2, 0, 6, 1, c.dc(), 0, 0, SRCCOPY);
  for (int x = 2; x < 8; ++x) EXPECT_EQ(c.At(x, 0), RGB((x - 2) * 10, 0, 0)) << x;
}

TEST(BitBlt, ScrollingWithinOneBitmapMovesEachPixelAsACopyWould) {
  // Every direction, within a clip of one rectangle and of two, against what copying from the
  // pixels as they were gives.
  constexpr int w = 16, h = 12;
  struct Case {
    int dx, dy;
    bool twoRects;
  } cases[] = {{0, 3, false}, {0, -3, false}, {2, 1, false}, {-2, -1, false},
               {5, 0, false}, {-5, 0, false}, {0, 3, true},  {1, -2, true}};
  for (const Case &c : cases) {
    Canvas canvas(w, h);
    for (int i = 0; i < w * h; ++i) canvas.bits()[i] = uint32_t(i) * 0x010101u;
    std::vector<uint32_t> before(canvas.bits(), canvas.bits() + w * h);
    RECT clip{1, 1, w - 1, h - 1};
    IntersectClipRect(canvas.dc(), clip.left, clip.top, clip.right, clip.bottom);
    if (c.twoRects) ExcludeClipRect(canvas.dc(), 6, 0, 8, h);
    EXPECT_TRUE(BitBlt(canvas.dc(), c.dx, c.dy, w, h, canvas.dc(), 0, 0, SRCCOPY));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sx = x - c.dx, sy = y - c.dy;
        bool drawn = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom &&
                     !(c.twoRects && x >= 6 && x < 8) && sx >= 0 && sx < w && sy >= 0 && sy < h;
        uint32_t want = drawn ? before[size_t(sy * w + sx)] : before[size_t(y * w + x)];
        ASSERT_EQ(canvas.bits()[y * w + x], want) << c.dx << "," << c.dy << " at " << x << "," << y;
      }
  }
}

TEST(StretchBlt, ScalesAndMirrors) {
  Canvas from(2, 2);
  SetPixel(from.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(from.dc(), 1, 0, RGB(0, 255, 0));
  SetPixel(from.dc(), 0, 1, RGB(0, 0, 255));
  SetPixel(from.dc(), 1, 1, RGB(0, 0, 0));
  Canvas to(4, 4);
  EXPECT_TRUE(StretchBlt(to.dc(), 0, 0, 4, 4, from.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(to.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(to.At(2, 1), RGB(0, 255, 0));
  EXPECT_EQ(to.At(1, 2), RGB(0, 0, 255));
  EXPECT_EQ(to.At(3, 3), RGB(0, 0, 0));
  // A negative destination width mirrors left to right.
  StretchBlt(to.dc(), 4, 0, -4, 4, from.dc(), 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(to.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(to.At(3, 0), RGB(255, 0, 0));
}

TEST(PatBlt, PaintsWithTheBrushAndRefusesSourceOperations) {
  Canvas c(6, 6);
  SelectObject(c.dc(), GetStockObject(DC_BRUSH));
  SetDCBrushColor(c.dc(), RGB(0, 128, 0));
  EXPECT_TRUE(PatBlt(c.dc(), 4, 4, -2, -2, PATCOPY));  // negative extents run left and up
  EXPECT_EQ(c.At(2, 2), RGB(0, 128, 0));
  EXPECT_EQ(c.At(3, 3), RGB(0, 128, 0));
  EXPECT_EQ(c.At(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(c.CountNot(RGB(255, 255, 255)), 4);
  SetLastError(0);
  EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(Bitmaps, DibSectionRowsAndDeviceBitmapBits) {
  // A bottom-up DIB section keeps the bottom row first in memory.
  BITMAPINFO bmi{};
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  SetPixel(dc, 0, 0, RGB(1, 2, 3));  // top-left
  auto *px = static_cast<uint32_t *>(bits);
  EXPECT_EQ(px[3], 0x010203u);  // row 1 in memory is the top row
  EXPECT_EQ(px[0], 0u);
  BITMAP info{};
  GetObject(dib, sizeof info, &info);
  EXPECT_EQ(info.bmBits, bits);
  EXPECT_EQ(info.bmWidthBytes, 12);
  SelectObject(dc, old);

  // CreateBitmap's 32-bit rows are blue, green, red, reserved bytes.
  const BYTE rgb[] = {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0};
  HBITMAP bm = CreateBitmap(2, 1, 1, 32, rgb);
  SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x40, 0x50, 0x60));
  EXPECT_EQ(GetPixel(dc, 2, 0), CLR_INVALID);  // outside the bitmap
  // A compatible bitmap of a DC holding a monochrome bitmap is monochrome too.
  SelectObject(dc, old);
  HBITMAP compat = CreateCompatibleBitmap(dc, 5, 5);
  GetObject(compat, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(compat);
  DeleteObject(bm);
  DeleteObject(dib);
  DeleteDC(dc);

  // Bit fields in the BI_RGB layout are the same thing; others are not offered.
  struct {
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } fields{{sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xFF0000, 0xFF00, 0xFF}};
  HBITMAP withFields =
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&fields), DIB_RGB_COLORS, &bits, nullptr, 0);
  EXPECT_NE(withFields, nullptr);
  DeleteObject(withFields);
  fields.masks[0] = 0xFF;
  fields.masks[2] = 0xFF0000;
  SetLastError(0);
  EXPECT_EQ(
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&fields), DIB_RGB_COLORS, &bits, nullptr, 0),
      nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));

  SetLastError(0);
  bmi.bmiHeader.biBitCount = 16;  // 16-bit DIB sections are not offered
  EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
}

TEST(Bitmaps, SetDIBitsToDevicePlacesBottomUpRowsWithTheirPalette) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } bmi{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 255, 0}, {255, 0, 0, 0}}};
  const BYTE rows[] = {1, 0, 0, 0,   // bottom row: blue, red
                       0, 0, 0, 0};  // top row: red, red
  Canvas c(4, 4);
  EXPECT_EQ(SetDIBitsToDevice(c.dc(), 1, 1, 2, 2, 0, 0, 0, 2, rows, reinterpret_cast<BITMAPINFO *>(&bmi),
                              DIB_RGB_COLORS),
            2);
  EXPECT_EQ(c.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(1, 2), RGB(0, 0, 255));
  EXPECT_EQ(c.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
}

namespace {

struct PaletteInfo {
  BITMAPINFOHEADER h;
  RGBQUAD colors[16];
};

}  // namespace

TEST(Bitmaps, DibSectionsBelow32BitsKeepTheirOwnFormat) {
  // 8 bits, bottom-up, four colours: what the program writes shows, what GDI draws is stored
  // as the nearest palette index.
  PaletteInfo info{{sizeof(BITMAPINFOHEADER), 4, 2, 1, 8, BI_RGB, 0, 0, 0, 4, 0},
                   {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}}};
  void *bits = nullptr;
  HBITMAP dib =
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  auto *mem = static_cast<BYTE *>(bits);
  mem[0] = 1;      // bottom row, first pixel: red
  mem[4 + 3] = 2;  // top row, last pixel: green
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 3, 0), RGB(0, 255, 0));
  EXPECT_EQ(SetPixel(dc, 1, 0, RGB(250, 240, 245)), RGB(250, 240, 245));
  EXPECT_EQ(mem[4 + 1], 3);  // nearest is white
  RECT r{0, 1, 4, 2};
  HBRUSH reddish = CreateSolidBrush(RGB(200, 30, 10));
  FillRect(dc, &r, reddish);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(mem[x], 1) << x;
  BITMAP bm{};
  GetObject(dib, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  EXPECT_EQ(bm.bmWidthBytes, 4);
  EXPECT_EQ(bm.bmBits, bits);
  // It is a source like any other.
  Canvas to(4, 2);
  BitBlt(to.dc(), 0, 0, 4, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(to.At(3, 0), RGB(0, 255, 0));
  EXPECT_EQ(to.At(2, 1), RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteObject(reddish);
  DeleteObject(dib);

  // 24 bits top-down: blue, green, red bytes, rows padded to 4 bytes.
  PaletteInfo rgb{{sizeof(BITMAPINFOHEADER), 3, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
  dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&rgb), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  mem = static_cast<BYTE *>(bits);
  SelectObject(dc, dib);
  SetPixel(dc, 2, 1, RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(mem[12 + 6], 0x33);
  EXPECT_EQ(mem[12 + 7], 0x22);
  EXPECT_EQ(mem[12 + 8], 0x11);
  GetObject(dib, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidthBytes, 12);
  SelectObject(dc, old);
  DeleteObject(dib);

  // 1 and 4 bits pack their pixels from the high bits down.
  PaletteInfo two{{sizeof(BITMAPINFOHEADER), 10, -1, 1, 1, BI_RGB, 0, 0, 0, 0, 0},
                  {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&two), DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(dc, dib);
  SetPixel(dc, 0, 0, RGB(255, 255, 255));
  SetPixel(dc, 9, 0, RGB(255, 255, 255));
  EXPECT_EQ(static_cast<BYTE *>(bits)[0], 0x80);
  EXPECT_EQ(static_cast<BYTE *>(bits)[1], 0x40);
  SelectObject(dc, old);
  DeleteObject(dib);
  PaletteInfo sixteen{{sizeof(BITMAPINFOHEADER), 3, -1, 1, 4, BI_RGB, 0, 0, 0, 0, 0}, {}};
  sixteen.colors[5] = {0, 0, 255, 0};
  dib =
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&sixteen), DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(dc, dib);
  SetPixel(dc, 1, 0, RGB(255, 0, 0));
  SetPixel(dc, 2, 0, RGB(255, 0, 0));
  EXPECT_EQ(static_cast<BYTE *>(bits)[0], 0x05);
  EXPECT_EQ(static_cast<BYTE *>(bits)[1], 0x50);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);

  // A colour table larger than the depth allows is refused.
  two.h.biClrUsed = 3;
  SetLastError(0);
  EXPECT_EQ(
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&two), DIB_RGB_COLORS, &bits, nullptr, 0),
      nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}
