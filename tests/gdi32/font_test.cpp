// Fonts: the platform's face names give its dialog base units; metrics and styles.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// The height of a font of `points` at 96 DPI, as a dialog template's font is made.
int PointsToHeight(int points) {
  return -((points * 96 + 36) / 72);
}

struct Measured {
  TEXTMETRIC tm;
  int baseX;  // the dialog manager's average width of the 52 letters
  std::string face;
};

Measured Measure(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  Measured m{};
  GetTextMetrics(dc, &m.tm);
  SIZE size{};
  const char *letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32(dc, letters, 52, &size);
  m.baseX = (size.cx / 26 + 1) / 2;
  char face[LF_FACESIZE] = {};
  GetTextFace(dc, sizeof face, face);
  m.face = face;
  SelectObject(dc, old);
  DeleteDC(dc);
  return m;
}

HFONT Make(int height, const char *face, int weight = FW_NORMAL, BYTE pitchAndFamily = 0) {
  return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, pitchAndFamily, face);
}

}  // namespace

TEST(DialogFonts, EightPointFacesGiveTheDialogBaseUnits) {
  EXPECT_EQ(PointsToHeight(8), -11);
  for (const char *face : {"Helv", "MS Sans Serif", "MS Shell Dlg", "Arial", ""}) {
    HFONT f = Make(PointsToHeight(8), face, FW_NORMAL, *face ? 0 : (VARIABLE_PITCH | FF_SWISS));
    Measured m = Measure(f);
    EXPECT_EQ(m.tm.tmHeight, 13) << face;
    EXPECT_EQ(m.baseX, 6) << face;
    DeleteObject(f);
  }
}

TEST(DialogFonts, SystemFontIsEightBySixteen) {
  Measured m = Measure(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  EXPECT_EQ(m.tm.tmHeight, 16);
  EXPECT_EQ(m.baseX, 8);
  // A DC that has no font selected uses the system font too.
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  DeleteDC(dc);
}

TEST(FontMetrics, HeightSignChoosesEmOrCellHeight) {
  for (int h : {8, 11, 14, 20, 33}) {
    HFONT em = Make(-h, "Arial");
    Measured m = Measure(em);
    EXPECT_EQ(m.tm.tmHeight - m.tm.tmInternalLeading, h) << "em height " << h;
    EXPECT_EQ(m.tm.tmHeight, m.tm.tmAscent + m.tm.tmDescent);
    DeleteObject(em);
    HFONT cell = Make(h, "Arial");
    m = Measure(cell);
    EXPECT_LE(m.tm.tmHeight, h) << "cell height " << h;
    EXPECT_GE(m.tm.tmHeight, h - 2) << "cell height " << h;
    DeleteObject(cell);
  }
  // The height-14 swiss font with no face name, as the program's list boxes ask for it.
  HFONT f = Make(14, "", FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  Measured m = Measure(f);
  EXPECT_LE(m.tm.tmHeight, 14);
  EXPECT_GE(m.tm.tmHeight, 13);
  DeleteObject(f);
}

TEST(FontMetrics, PitchAndFamilyFollowThePlatformsBits) {
  HFONT sans = Make(-11, "MS Sans Serif");
  Measured s = Measure(sans);
  // Set TMPF_FIXED_PITCH means variable pitch.
  EXPECT_TRUE(s.tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_TRUE(s.tm.tmPitchAndFamily & TMPF_TRUETYPE);
  EXPECT_EQ(s.tm.tmPitchAndFamily & 0xF0, FF_SWISS);
  EXPECT_EQ(s.face, "Liberation Sans");
  HFONT mono = Make(-13, "", FW_NORMAL, FIXED_PITCH | FF_MODERN);
  Measured m = Measure(mono);
  EXPECT_FALSE(m.tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_EQ(m.tm.tmPitchAndFamily & 0xF0, FF_MODERN);
  EXPECT_EQ(m.tm.tmAveCharWidth, m.tm.tmMaxCharWidth);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, mono);
  SIZE narrow, wide;
  GetTextExtentPoint32(dc, "iiii", 4, &narrow);
  GetTextExtentPoint32(dc, "WWWW", 4, &wide);
  EXPECT_EQ(narrow.cx, wide.cx);
  SelectObject(dc, sans);
  GetTextExtentPoint32(dc, "iiii", 4, &narrow);
  GetTextExtentPoint32(dc, "WWWW", 4, &wide);
  EXPECT_LT(narrow.cx, wide.cx);
  DeleteDC(dc);
  DeleteObject(sans);
  DeleteObject(mono);
}

TEST(FontMetrics, BoldIsHeavierAndWider) {
  HFONT regular = Make(-11, "Arial"), bold = Make(-11, "Arial", FW_BOLD);
  Measured r = Measure(regular), b = Measure(bold);
  EXPECT_EQ(r.tm.tmWeight, FW_NORMAL);
  EXPECT_EQ(b.tm.tmWeight, FW_BOLD);
  EXPECT_EQ(r.tm.tmHeight, b.tm.tmHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE rs, bs;
  SelectObject(dc, regular);
  GetTextExtentPoint32(dc, "Program Manager", 15, &rs);
  SelectObject(dc, bold);
  GetTextExtentPoint32(dc, "Program Manager", 15, &bs);
  EXPECT_GT(bs.cx, rs.cx);
  DeleteDC(dc);
  DeleteObject(regular);
  DeleteObject(bold);
}

TEST(FontMetrics, TextFaceFitsTheBuffer) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT f = Make(-11, "Helv");
  SelectObject(dc, f);
  int need = GetTextFace(dc, 0, nullptr);
  EXPECT_EQ(need, int(std::strlen("Liberation Sans")) + 1);
  char small[5];
  EXPECT_EQ(GetTextFace(dc, sizeof small, small), 5);
  EXPECT_STREQ(small, "Libe");
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteDC(dc);
  DeleteObject(f);
}

TEST(FontMetrics, ExtremeLogFontsAreSafe) {
  LOGFONTA lf{};
  std::memset(lf.lfFaceName, 'A', LF_FACESIZE);  // no terminating NUL
  for (LONG height : {LONG(INT32_MIN), LONG(-1), LONG(0), LONG(1), LONG(INT32_MAX)}) {
    lf.lfHeight = height;
    lf.lfWidth = height;
    HFONT f = CreateFontIndirect(&lf);
    ASSERT_NE(f, nullptr);
    Measured m = Measure(f);
    EXPECT_GT(m.tm.tmHeight, 0) << height;
    EXPECT_LE(m.tm.tmHeight, 6000) << height;
    // Drawing works too; huge glyphs are drawn without being kept.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
    SelectObject(dc, bm);
    SelectObject(dc, f);
    EXPECT_TRUE(TextOut(dc, -100, -100, "Wm", 2));
    DeleteDC(dc);
    DeleteObject(bm);
    DeleteObject(f);
  }
}
