// Text output: where text lands, its colours, alignment, clipping, advances and UTF-8.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kText = RGB(0, 0, 160), kBack = RGB(255, 255, 0);

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    old_ = SelectObject(c_.dc(), font_);
    SetTextColor(c_.dc(), kText);
    SetBkColor(c_.dc(), kBack);
    SetBkMode(c_.dc(), TRANSPARENT);
    GetTextMetrics(c_.dc(), &tm_);
  }
  void TearDown() override {
    SelectObject(c_.dc(), old_);
    DeleteObject(font_);
  }
  SIZE Extent(const char *s) {
    SIZE size{};
    GetTextExtentPoint32(c_.dc(), s, int(std::strlen(s)), &size);
    return size;
  }
  bool HasColour(COLORREF color) const {
    for (int y = 0; y < c_.height(); ++y)
      for (int x = 0; x < c_.width(); ++x)
        if (c_.At(x, y) == color) return true;
    return false;
  }
  Canvas c_{120, 40};
  HFONT font_;
  HGDIOBJ old_;
  TEXTMETRIC tm_;
};

bool Inside(const RECT &inner, const RECT &outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

TEST_F(TextTest, TextLandsInItsCellInTheTextColour) {
  SIZE size = Extent("Hello");
  EXPECT_EQ(size.cy, tm_.tmHeight);
  ASSERT_TRUE(TextOut(c_.dc(), 10, 5, "Hello", 5));
  RECT ink = c_.InkBox(kWhite);
  EXPECT_TRUE(Inside(ink, RECT{10, 5, 10 + size.cx + 1, 5 + tm_.tmHeight}))
      << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
  EXPECT_LE(ink.left, 12);                 // "H" starts at the left of its cell
  EXPECT_GE(ink.right, 10 + size.cx - 2);  // "o" ends near the advance
  EXPECT_GE(ink.top, 5 + tm_.tmInternalLeading - 1);
  EXPECT_TRUE(HasColour(kText));   // fully covered pixels have exactly the colour
  EXPECT_FALSE(HasColour(kBack));  // transparent mode paints no background
}

TEST_F(TextTest, OpaqueModeFillsTheCellWithTheBackground) {
  SetBkMode(c_.dc(), OPAQUE);
  SIZE size = Extent("Hi");
  TextOut(c_.dc(), 4, 3, "Hi", 2);
  RECT ink = c_.InkBox(kWhite);
  EXPECT_EQ(ink.left, 4);
  EXPECT_EQ(ink.top, 3);
  EXPECT_EQ(ink.right, 4 + size.cx);
  EXPECT_EQ(ink.bottom, 3 + tm_.tmHeight);
  EXPECT_EQ(c_.At(4, 3), kBack);
}

TEST_F(TextTest, AlignmentMovesTheReferencePoint) {
  SIZE size = Extent("Wide");
  struct Case {
    UINT align;
    RECT cell;  // where the text's cell lies for a reference point at (60, 20)
  } cases[] = {
      {TA_LEFT | TA_TOP, {60, 20, 60 + size.cx, 20 + tm_.tmHeight}},
      {TA_RIGHT | TA_TOP, {60 - size.cx, 20, 60, 20 + tm_.tmHeight}},
      {TA_CENTER | TA_TOP, {60 - size.cx / 2, 20, 60 - size.cx / 2 + size.cx, 20 + tm_.tmHeight}},
      {TA_LEFT | TA_BASELINE, {60, 20 - tm_.tmAscent, 60 + size.cx, 20 + tm_.tmDescent}},
      {TA_LEFT | TA_BOTTOM, {60, 20 - tm_.tmHeight, 60 + size.cx, 20}},
  };
  SetBkMode(c_.dc(), OPAQUE);
  for (const Case &k : cases) {
    c_.Fill(kWhite);
    SetTextAlign(c_.dc(), k.align);
    TextOut(c_.dc(), 60, 20, "Wide", 4);
    RECT ink = c_.InkBox(kWhite);
    EXPECT_TRUE(EqualRect(&ink, &k.cell))
        << "align " << k.align << ": " << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
  }
}

TEST_F(TextTest, UpdateCpDrawsAtAndAdvancesTheCurrentPosition) {
  SetTextAlign(c_.dc(), TA_UPDATECP);
  MoveToEx(c_.dc(), 7, 2, nullptr);
  TextOut(c_.dc(), 100, 100, "ab", 2);
  POINT p;
  MoveToEx(c_.dc(), 0, 0, &p);
  EXPECT_EQ(p.x, 7 + Extent("ab").cx);
  EXPECT_EQ(p.y, 2);
  EXPECT_LT(c_.InkBox(kWhite).left, 10);
}

TEST_F(TextTest, ExtTextOutClipsAndFillsItsRectangle) {
  RECT r{10, 5, 30, 15};
  ExtTextOut(c_.dc(), 5, 2, ETO_CLIPPED, &r, "MMMMMMMM", 8, nullptr);
  RECT ink = c_.InkBox(kWhite);
  EXPECT_TRUE(Inside(ink, r));
  EXPECT_GT(c_.CountNot(kWhite), 0);
  c_.Fill(kWhite);
  ExtTextOut(c_.dc(), 12, 6, ETO_OPAQUE, &r, "", 0, nullptr);
  EXPECT_EQ(c_.CountNot(kBack, r), 0);
  EXPECT_EQ(c_.CountNot(kWhite), 200);
  // Flags that are not offered fail.
  SetLastError(0);
  EXPECT_FALSE(ExtTextOut(c_.dc(), 0, 0, 0x10 /* ETO_GLYPH_INDEX */, nullptr, "a", 1, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
}

TEST_F(TextTest, TheDcClipBoundsText) {
  ExcludeClipRect(c_.dc(), 0, 0, 30, 40);
  TextOut(c_.dc(), 5, 5, "MMMMMMMMMM", 10);
  RECT ink = c_.InkBox(kWhite);
  EXPECT_GE(ink.left, 30);
  EXPECT_GT(c_.CountNot(kWhite), 0);
}

TEST_F(TextTest, AdvancesFromLpDxReplaceTheFonts) {
  const INT dx[] = {40, 0};
  ExtTextOut(c_.dc(), 0, 0, 0, nullptr, "ll", 2, dx);
  // Two separate strokes 40 pixels apart.
  RECT left = {0, 0, 20, 40}, right = {40, 0, 60, 40};
  EXPECT_GT(c_.CountNot(kWhite, left), 0);
  EXPECT_GT(c_.CountNot(kWhite, right), 0);
  EXPECT_EQ(c_.CountNot(kWhite, RECT{20, 0, 40, 40}), 0);
}

TEST_F(TextTest, Utf8IsDecodedAndBadBytesAreBoxes) {
  SIZE a = Extent("a"), e = Extent("\xC3\xA9"), ae = Extent("a\xC3\xA9");
  EXPECT_EQ(ae.cx, a.cx + e.cx);
  int box = Extent("\xFF").cx;
  EXPECT_GT(box, 0);
  struct Case {
    const char *bytes;
    int boxes;
  } cases[] = {
      {"\xC3", 1},              // cut short
      {"\x80\x80", 2},          // stray continuation bytes
      {"\xE0\x80\x80", 3},      // overlong
      {"\xED\xA0\x80", 3},      // a surrogate
      {"\xF4\x90\x80\x80", 4},  // beyond U+10FFFF
  };
  for (const Case &k : cases) {
    EXPECT_EQ(Extent(k.bytes).cx, k.boxes * box) << k.bytes;
    EXPECT_TRUE(TextOut(c_.dc(), 0, 0, k.bytes, int(std::strlen(k.bytes))));
  }
  EXPECT_GT(c_.CountNot(kWhite), 0);  // the boxes are drawn
}

TEST_F(TextTest, UnderlineAndStrikeOutAddLines) {
  HFONT plain = CreateFont(-14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT styled = CreateFont(-14, 0, 0, 0, 0, 0, TRUE, TRUE, 0, 0, 0, 0, 0, "Arial");
  SelectObject(c_.dc(), plain);
  TextOut(c_.dc(), 5, 5, "oo", 2);
  int plainInk = c_.CountNot(kWhite);
  RECT plainBox = c_.InkBox(kWhite);
  c_.Fill(kWhite);
  SelectObject(c_.dc(), styled);
  TextOut(c_.dc(), 5, 5, "oo", 2);
  RECT styledBox = c_.InkBox(kWhite);
  EXPECT_GT(c_.CountNot(kWhite), plainInk);
  EXPECT_GT(styledBox.bottom, plainBox.bottom);  // the underline lies below the letters
  SelectObject(c_.dc(), font_);
  DeleteObject(plain);
  DeleteObject(styled);
}

TEST_F(TextTest, ItalicLeansAndNonAntialiasedUsesOnlyTheTextColour) {
  // The column of ink in the top and bottom rows of an "l".
  auto stroke = [&](HFONT f, int *topX, int *bottomX) {
    c_.Fill(kWhite);
    SelectObject(c_.dc(), f);
    TextOut(c_.dc(), 10, 0, "l", 1);
    RECT ink = c_.InkBox(kWhite);
    auto firstInk = [&](int y) {
      for (int x = 0; x < c_.width(); ++x)
        if (c_.At(x, y) != kWhite) return x;
      return -1;
    };
    *topX = firstInk(ink.top);
    *bottomX = firstInk(ink.bottom - 1);
  };
  HFONT upright = CreateFont(-30, 0, 0, 0, 0, FALSE, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT italic = CreateFont(-30, 0, 0, 0, 0, TRUE, 0, 0, 0, 0, 0, 0, 0, "Arial");
  int top, bottom;
  stroke(upright, &top, &bottom);
  EXPECT_EQ(top, bottom);
  stroke(italic, &top, &bottom);
  EXPECT_GT(top, bottom + 2);
  TEXTMETRIC tm;
  GetTextMetrics(c_.dc(), &tm);
  EXPECT_TRUE(tm.tmItalic);

  HFONT sharp = CreateFont(-13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
  c_.Fill(kWhite);
  SelectObject(c_.dc(), sharp);
  TextOut(c_.dc(), 2, 2, "Sharp edges", 11);
  int ink = 0;
  for (int y = 0; y < c_.height(); ++y)
    for (int x = 0; x < c_.width(); ++x) {
      COLORREF p = c_.At(x, y);
      ASSERT_TRUE(p == kWhite || p == kText) << x << "," << y;
      ink += p == kText;
    }
  EXPECT_GT(ink, 20);
  SelectObject(c_.dc(), font_);
  DeleteObject(upright);
  DeleteObject(italic);
  DeleteObject(sharp);
}
