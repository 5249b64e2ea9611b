// System colours as gdi32 sees them: "(HBRUSH)(COLOR_x + 1)" brushes fill in that colour.
#include <gtest/gtest.h>
#include <windows.h>
namespace {

TEST(SystemColourBrushes, FillRectTakesColourPlusOne) {
  HDC dc = CreateCompatibleDC(NULL);
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB};
  void *bits = nullptr;
  HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
  SelectObject(dc, bm);
  RECT r = {0, 0, 4, 4};
  EXPECT_TRUE(FillRect(dc, &r, (HBRUSH)(COLOR_BTNSHADOW + 1)));
  EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(COLOR_BTNSHADOW));
  DeleteDC(dc);
  DeleteObject(bm);
}

}  // namespace
