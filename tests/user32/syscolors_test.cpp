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

// The system colour brushes belong to the system: DeleteObject leaves them working, and the
// same handle comes back.
TEST(SystemColourBrushes, SurviveDeleteObject) {
  for (int index : {COLOR_WINDOW, COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_WINDOWTEXT}) {
    SCOPED_TRACE(index);
    HBRUSH brush = GetSysColorBrush(index);
    ASSERT_NE(brush, nullptr);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, GetSysColor(index));
    EXPECT_EQ(GetSysColorBrush(index), brush);
  }
}

}  // namespace
