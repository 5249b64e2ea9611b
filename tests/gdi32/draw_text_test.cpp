// DrawText: measuring, alignment, line breaks, prefixes, tabs, ellipsis and clipping.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

class DrawTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    old_ = SelectObject(c_.dc(), font_);
    SetBkMode(c_.dc(), TRANSPARENT);
    GetTextMetrics(c_.dc(), &tm_);
  }
  void TearDown() override {
    SelectObject(c_.dc(), old_);
    DeleteObject(font_);
  }
  int Width(const char *s) {
    SIZE size{};
    GetTextExtentPoint32(c_.dc(), s, int(std::strlen(s)), &size);
    return size.cx;
  }
  RECT Calc(const char *s, RECT r, UINT format) {
    DrawText(c_.dc(), s, -1, &r, format | DT_CALCRECT);
    return r;
  }
  Canvas c_{160, 80};
  HFONT font_;
  HGDIOBJ old_;
  TEXTMETRIC tm_;
};

}  // namespace

TEST_F(DrawTextTest, CalcRectMeasuresOneLineAndReturnsItsHeight) {
  RECT r{5, 7, 100, 50};
  EXPECT_EQ(DrawText(c_.dc(), "Browse...", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm_.tmHeight);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.right, 5 + Width("Browse..."));
  EXPECT_EQ(r.bottom, 7 + tm_.tmHeight);
  EXPECT_EQ(c_.CountNot(kWhite), 0);  // measuring draws nothing
  // Measuring places nothing: vertical centring does not change the answer.
  r = RECT{0, 0, 100, 0};
  EXPECT_EQ(DrawText(c_.dc(), "Browse...", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER), tm_.tmHeight);
  // An explicit count takes only that much of the text.
  r = RECT{0, 0, 100, 50};
  DrawText(c_.dc(), "Browse...", 6, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, Width("Browse"));
}

TEST_F(DrawTextTest, WordBreakWrapsBetweenWordsWithinTheWidth) {
  const char *text = "Program Manager Program Manager Program";
  RECT narrow = Calc(text, RECT{0, 0, Width("Program Manager") + 2, 0}, DT_WORDBREAK);
  EXPECT_EQ(narrow.bottom, 3 * tm_.tmHeight);
  EXPECT_EQ(narrow.right, Width("Program Manager"));
  // Spaces at a break are dropped: the next line starts with its word.
  RECT r{0, 0, Width("MMM") + 1, 60};
  EXPECT_EQ(DrawText(c_.dc(), "MMM     MMM", -1, &r, DT_WORDBREAK), 2 * tm_.tmHeight);
  RECT secondLine = c_.InkBox(kWhite);
  EXPECT_LE(secondLine.right, Width("MMM") + 1);
  EXPECT_EQ(c_.CountNot(kWhite, RECT{0, 0, 160, tm_.tmHeight}),
            c_.CountNot(kWhite, RECT{0, tm_.tmHeight, 160, 80}));
  c_.Fill(kWhite);
  // Line ends break too, CR LF counting once; DT_SINGLELINE ignores them.
  EXPECT_EQ(Calc("a\r\nb\nc\rd", RECT{0, 0, 100, 0}, 0).bottom, 4 * tm_.tmHeight);
  EXPECT_EQ(Calc("a\r\nb", RECT{0, 0, 100, 0}, DT_SINGLELINE).bottom, tm_.tmHeight);
  // A word wider than the line is broken between its characters.
  RECT tight = Calc("MMMMMMMM", RECT{0, 0, Width("MMM"), 0}, DT_WORDBREAK);
  EXPECT_EQ(tight.bottom, 3 * tm_.tmHeight);
  EXPECT_LE(tight.right, Width("MMM"));
  // Drawn, no ink leaves the rectangle.
  RECT box{10, 10, 10 + Width("Program Manager") + 2, 70};
  DrawText(c_.dc(), text, -1, &box, DT_WORDBREAK);
  RECT ink = c_.InkBox(kWhite);
  EXPECT_GE(ink.left, box.left);
  EXPECT_LE(ink.right, box.right);
  EXPECT_GT(ink.bottom, 10 + 2 * tm_.tmHeight);
}

TEST_F(DrawTextTest, HorizontalAndVerticalAlignment) {
  RECT r{10, 10, 150, 70};
  int w = Width("Ok");
  struct Case {
    UINT format;
    int left, top;  // where the text's cell starts
  } cases[] = {
      {DT_LEFT | DT_TOP | DT_SINGLELINE, 10, 10},
      {DT_CENTER | DT_SINGLELINE, 10 + (140 - w) / 2, 10},
      {DT_RIGHT | DT_SINGLELINE, 150 - w, 10},
      {DT_VCENTER | DT_SINGLELINE, 10, 10 + (60 - tm_.tmHeight) / 2},
      {DT_BOTTOM | DT_SINGLELINE, 10, 70 - tm_.tmHeight},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 10 + (140 - w) / 2, 10 + (60 - tm_.tmHeight) / 2},
  };
  SetBkMode(c_.dc(), OPAQUE);
  SetBkColor(c_.dc(), RGB(0, 255, 0));
  for (const Case &k : cases) {
    c_.Fill(kWhite);
    RECT rr = r;
    int height = DrawText(c_.dc(), "Ok", -1, &rr, k.format);
    RECT ink = c_.InkBox(kWhite);
    EXPECT_EQ(ink.left, k.left) << k.format;
    EXPECT_EQ(ink.top, k.top) << k.format;
    EXPECT_EQ(ink.right, k.left + w) << k.format;
    // With DT_VCENTER or DT_BOTTOM the result reaches from the top to the text's bottom.
    EXPECT_EQ(height, k.top - 10 + tm_.tmHeight) << k.format;
  }
}

TEST_F(DrawTextTest, PrefixUnderlinesTheNextLetter) {
  RECT r{10, 10, 150, 70};
  DrawText(c_.dc(), "&File", -1, &r, DT_SINGLELINE);
  Canvas plain(160, 80);
  HGDIOBJ old = SelectObject(plain.dc(), font_);
  SetBkMode(plain.dc(), TRANSPARENT);
  DrawText(plain.dc(), "File", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(plain.dc(), old);
  // The only difference is a line under the F, below the baseline.
  int wF = Width("F");
  int diff = 0;
  RECT where{1000, 1000, -1, -1};
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x)
      if (c_.At(x, y) != plain.At(x, y)) {
        ++diff;
        where.left = std::min<LONG>(where.left, x);
        where.right = std::max<LONG>(where.right, x + 1);
        where.top = std::min<LONG>(where.top, y);
        where.bottom = std::max<LONG>(where.bottom, y + 1);
      }
  EXPECT_GT(diff, 0);
  EXPECT_EQ(where.left, 10);
  EXPECT_EQ(where.right, 10 + wF);
  EXPECT_EQ(where.bottom - where.top, 1);
  EXPECT_GE(where.top, 10 + tm_.tmAscent);
  EXPECT_LT(where.top, 10 + tm_.tmHeight);

  // "&&" is one "&"; DT_NOPREFIX keeps every "&"; DT_HIDEPREFIX drops the mark unseen.
  EXPECT_EQ(Calc("a&&b", RECT{0, 0, 100, 0}, DT_SINGLELINE).right, Width("a&b"));
  EXPECT_EQ(Calc("&File", RECT{0, 0, 100, 0}, DT_SINGLELINE | DT_NOPREFIX).right, Width("&File"));
  EXPECT_EQ(Calc("&File", RECT{0, 0, 100, 0}, DT_SINGLELINE | DT_HIDEPREFIX).right, Width("File"));
  c_.Fill(kWhite);
  DrawText(c_.dc(), "&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x) ASSERT_EQ(c_.At(x, y), plain.At(x, y));
  // DT_PREFIXONLY draws the underline alone.
  c_.Fill(kWhite);
  DrawText(c_.dc(), "&File", -1, &r, DT_SINGLELINE | DT_PREFIXONLY);
  RECT ink = c_.InkBox(kWhite);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 10 + wF);
  EXPECT_EQ(ink.bottom - ink.top, 1);
}

TEST_F(DrawTextTest, TabsExpandToStopsOfEightAverageCharacters) {
  int stop = 8 * tm_.tmAveCharWidth;
  EXPECT_EQ(Calc("a\tb", RECT{0, 0, 200, 0}, DT_SINGLELINE | DT_EXPANDTABS).right, stop + Width("b"));
  EXPECT_EQ(Calc("a\t\tb", RECT{0, 0, 200, 0}, DT_SINGLELINE | DT_EXPANDTABS).right, 2 * stop + Width("b"));
  // DT_TABSTOP puts the tab size in the format's second byte (so it cannot measure): the
  // "b" moves by the difference between the stops.
  RECT r{0, 0, 200, 40};
  DrawText(c_.dc(), "a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS);
  int at8 = c_.InkBox(kWhite).right;
  c_.Fill(kWhite);
  DrawText(c_.dc(), "a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
  int at4 = c_.InkBox(kWhite).right;
  EXPECT_EQ(at8 - at4, 4 * tm_.tmAveCharWidth);
}

TEST_F(DrawTextTest, EndEllipsisShortensWhatDoesNotFit) {
  int width = Width("A long file name");
  RECT r = Calc("A long file name that will not fit", RECT{0, 0, width, 0}, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(r.right, width);
  EXPECT_GT(r.right, width - Width("MMM"));
  // Text that fits is left alone.
  EXPECT_EQ(Calc("short", RECT{0, 0, width, 0}, DT_SINGLELINE | DT_END_ELLIPSIS).right, Width("short"));
}

TEST_F(DrawTextTest, EndEllipsisMarksOnlyTheEndOfTheText) {
  int width = Width("first line");
  // The first line is cut by the clip alone; the last gets the dots.
  RECT r = Calc("first line is long\nlast line is long", RECT{0, 0, width, 0}, DT_END_ELLIPSIS);
  EXPECT_EQ(r.right, Width("first line is long"));
  RECT last = Calc("last line is long", RECT{0, 0, width, 0}, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(last.right, width);
  // A word ellipsis cuts every line that does not fit.
  r = Calc("first line is long\nlast line is long", RECT{0, 0, width, 0}, DT_WORD_ELLIPSIS);
  EXPECT_LE(r.right, width);
}

TEST_F(DrawTextTest, PathEllipsisKeepsTheLastPartOfAPath) {
  const char *path = "C:\\WINDOWS\\SYSTEM\\PROGMAN.EXE";
  int width = Width("C:\\WIN...\\PROGMAN.EXE") + 1;
  RECT r = Calc(path, RECT{0, 0, width, 0}, DT_SINGLELINE | DT_PATH_ELLIPSIS);
  EXPECT_LE(r.right, width);
  EXPECT_GE(r.right, Width("...\\PROGMAN.EXE"));
  // Drawn, it shows the file name: compare with drawing the expected text.
  RECT box{0, 0, width, 20};
  DrawText(c_.dc(), path, -1, &box, DT_SINGLELINE | DT_PATH_ELLIPSIS);
  Canvas want(160, 80);
  HGDIOBJ old = SelectObject(want.dc(), font_);
  SetBkMode(want.dc(), TRANSPARENT);
  DrawText(want.dc(), "C:\\WIN...\\PROGMAN.EXE", -1, &box, DT_SINGLELINE);
  SelectObject(want.dc(), old);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 160; ++x) ASSERT_EQ(c_.At(x, y), want.At(x, y)) << x << "," << y;
  // Too narrow even for the file name: its end stays after the dots.
  r = Calc(path, RECT{0, 0, Width("...MAN.EXE"), 0}, DT_SINGLELINE | DT_PATH_ELLIPSIS);
  EXPECT_EQ(r.right, Width("...MAN.EXE"));
  // A path that fits is left alone.
  EXPECT_EQ(Calc("C:\\A.EXE", RECT{0, 0, 150, 0}, DT_SINGLELINE | DT_PATH_ELLIPSIS).right,
            Width("C:\\A.EXE"));
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
  RECT r{10, 10, 30, 30};
  DrawText(c_.dc(), "MMMMMMMMMM", -1, &r, DT_SINGLELINE);
  RECT ink = c_.InkBox(kWhite);
  EXPECT_LE(ink.right, 30);
  c_.Fill(kWhite);
  DrawText(c_.dc(), "MMMMMMMMMM", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(c_.InkBox(kWhite).right, 30);
}

TEST_F(DrawTextTest, EditControlLeavesOutAPartlyVisibleLastLine) {
  RECT r{0, 0, 150, tm_.tmHeight + tm_.tmHeight / 2};
  DrawText(c_.dc(), "first\nsecond", -1, &r, DT_EDITCONTROL);
  EXPECT_LE(c_.InkBox(kWhite).bottom, tm_.tmHeight);
  c_.Fill(kWhite);
  DrawText(c_.dc(), "first\nsecond", -1, &r, 0);
  EXPECT_GT(c_.InkBox(kWhite).bottom, tm_.tmHeight);
}

TEST_F(DrawTextTest, UnsupportedFormatsFail) {
  RECT r{0, 0, 50, 20};
  SetLastError(0);
  EXPECT_EQ(DrawText(c_.dc(), "x", -1, &r, DT_MODIFYSTRING), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
}

TEST_F(DrawTextTest, RtlReadingPutsTrailingPunctuationAtTheLeft) {
  RECT r{0, 0, 100, 20};
  DrawText(c_.dc(), ".abc", -1, &r, DT_NOPREFIX);
  std::vector<uint32_t> expected(c_.bits(), c_.bits() + c_.width() * c_.height());
  c_.Fill(kWhite);
  EXPECT_GT(DrawText(c_.dc(), "abc.", -1, &r, DT_NOPREFIX | DT_RTLREADING), 0);
  EXPECT_EQ(std::vector<uint32_t>(c_.bits(), c_.bits() + c_.width() * c_.height()), expected);
}
