// Text in scripts beyond the font's own face: fallback faces, shaping, bidirectional order and
// colour emoji, with the fonts the test command installs (a CJK face, DejaVu for Arabic and
// Hebrew, a colour emoji face).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

class TextScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    old_ = SelectObject(c_.dc(), font_);
    SetTextColor(c_.dc(), kBlack);
    SetBkMode(c_.dc(), TRANSPARENT);
  }
  void TearDown() override {
    SelectObject(c_.dc(), old_);
    DeleteObject(font_);
  }
  // The pixels of a string drawn alone at (4, 4).
  std::vector<uint32_t> Draw(const std::string &s) {
    c_.Fill(kWhite);
    TextOut(c_.dc(), 4, 4, s.data(), int(s.size()));
    return std::vector<uint32_t>(c_.bits(), c_.bits() + c_.width() * c_.height());
  }
  int Width(const std::string &s) {
    SIZE size{};
    GetTextExtentPoint32(c_.dc(), s.data(), int(s.size()), &size);
    return size.cx;
  }
  Canvas c_{240, 40};
  HFONT font_;
  HGDIOBJ old_;
};

// U+0378 is unassigned: no face has it, so it draws as the font's own box.
const char kNoGlyph[] = "\xCD\xB8";

}  // namespace

TEST_F(TextScriptsTest, CharactersTheFaceLacksComeFromAFaceThatHasThem) {
  std::vector<uint32_t> box = Draw(kNoGlyph);
  const char *strings[] = {"\xE6\x97\xA5", "\xE6\x9C\xAC", "\xE8\xAA\x9E", "\xE4\xB8\xAD",  // 日 本 語 中
                           "\xE3\x81\x82", "\xE3\x82\xA2"};                                 // あ ア
  std::vector<std::vector<uint32_t>> drawn;
  for (const char *s : strings) {
    drawn.push_back(Draw(s));
    EXPECT_GT(c_.CountNot(kWhite), 10) << s;
    EXPECT_NE(drawn.back(), box) << s;
    EXPECT_NE(Width(s), Width(kNoGlyph)) << s;  // a full-width ideograph, not a box
  }
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) EXPECT_NE(drawn[i], drawn[j]) << strings[i] << strings[j];
}

TEST_F(TextScriptsTest, FallbackKeepsTheFontsMetricsAndLatinDrawing) {
  TEXTMETRIC before{};
  GetTextMetrics(c_.dc(), &before);
  std::vector<uint32_t> latin = Draw("Setup.exe");
  int latinWidth = Width("Setup.exe");
  Draw("\xE4\xB8\xAD\xE6\x96\x87");  // 中文: loads a fallback face
  TEXTMETRIC after{};
  GetTextMetrics(c_.dc(), &after);
  EXPECT_EQ(after.tmHeight, before.tmHeight);
  EXPECT_EQ(after.tmAveCharWidth, before.tmAveCharWidth);
  EXPECT_EQ(Draw("Setup.exe"), latin);
  EXPECT_EQ(Width("Setup.exe"), latinWidth);
  // Latin after CJK keeps its own advances.
  EXPECT_EQ(Width("\xE4\xB8\xAD"
                  "Setup.exe"),
            Width("\xE4\xB8\xAD") + latinWidth);
}

namespace {

const char kShalom[] = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";           // שלום
const char kShin[] = "\xD7\xA9";                                     // ש
const char kMarhaba[] = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // مرحبا

// Pixels of a rectangle of a canvas, row by row.
std::vector<uint32_t> Pixels(const Canvas &c, RECT r) {
  std::vector<uint32_t> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(c.bits()[y * c.width() + x]);
  return out;
}

}  // namespace

TEST_F(TextScriptsTest, AHebrewWordDrawsItsFirstLetterAtTheRightEnd) {
  int word = Width(kShalom), shin = Width(kShin);
  ASSERT_GT(shin, 0);
  Draw(kShalom);
  RECT right{4 + word - shin, 0, 4 + word, c_.height()}, left{4, 0, 4 + shin, c_.height()};
  std::vector<uint32_t> atRight = Pixels(c_, right), atLeft = Pixels(c_, left);
  c_.Fill(kWhite);
  TextOut(c_.dc(), 4 + word - shin, 4, kShin, int(std::strlen(kShin)));
  EXPECT_EQ(Pixels(c_, right), atRight);
  c_.Fill(kWhite);
  TextOut(c_.dc(), 4, 4, kShin, int(std::strlen(kShin)));
  EXPECT_NE(Pixels(c_, left), atLeft);
}

TEST_F(TextScriptsTest, LatinAfterARightToLeftWordStaysInPlace) {
  std::string name = std::string(kShalom) + ".exe";
  EXPECT_EQ(Width(name), Width(kShalom) + Width(".exe"));
  Draw(name);
  RECT tail{4 + Width(kShalom), 0, c_.width(), c_.height()};
  std::vector<uint32_t> drawn = Pixels(c_, tail);
  c_.Fill(kWhite);
  TextOut(c_.dc(), 4 + Width(kShalom), 4, ".exe", 4);
  EXPECT_EQ(Pixels(c_, tail), drawn);
}

TEST_F(TextScriptsTest, ArabicLettersJoin) {
  std::vector<uint32_t> word = Draw(kMarhaba);
  EXPECT_GT(c_.CountNot(kWhite), 20);
  // The same letters drawn one by one, right to left, in their isolated forms.
  std::vector<std::string> letters;
  for (size_t i = 0; i < std::strlen(kMarhaba); i += 2) letters.push_back(std::string(kMarhaba + i, 2));
  int total = 0;
  for (const std::string &l : letters) total += Width(l);
  c_.Fill(kWhite);
  int x = 4 + total;
  for (const std::string &l : letters) {
    x -= Width(l);
    EXPECT_NE(Draw(l), Draw(kNoGlyph)) << l;
    c_.Fill(kWhite);
  }
  x = 4 + total;
  for (const std::string &l : letters) {
    x -= Width(l);
    TextOut(c_.dc(), x, 4, l.data(), int(l.size()));
  }
  std::vector<uint32_t> apart(c_.bits(), c_.bits() + c_.width() * c_.height());
  EXPECT_NE(word, apart);
  EXPECT_NE(Width(kMarhaba), total);  // joined forms are narrower than isolated ones
}

TEST_F(TextScriptsTest, ACombiningAccentInksWhereThePrecomposedLetterDoes) {
  struct Case {
    const char *combined, *precomposed;
  } cases[] = {
      {"e\xCC\x81", "\xC3\xA9"},  // e + U+0301, é
      {"a\xCC\x88", "\xC3\xA4"},  // a + U+0308, ä
      {"n\xCC\x83", "\xC3\xB1"},  // n + U+0303, ñ
  };
  for (const Case &k : cases) {
    Draw(k.precomposed);
    RECT want = c_.InkBox(kWhite);
    Draw(k.combined);
    RECT got = c_.InkBox(kWhite);
    EXPECT_NEAR(got.left, want.left, 1) << k.precomposed;
    EXPECT_NEAR(got.top, want.top, 1) << k.precomposed;
    EXPECT_NEAR(got.right, want.right, 1) << k.precomposed;
    EXPECT_NEAR(got.bottom, want.bottom, 1) << k.precomposed;
    EXPECT_EQ(Width(k.combined), Width(k.precomposed)) << k.precomposed;
  }
}

TEST_F(TextScriptsTest, TheExtentIsTheDrawnAdvance) {
  const std::string strings[] = {"Setup.exe",
                                 "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.exe",
                                 kMarhaba,
                                 std::string(kShalom) + ".exe",
                                 "Caf"
                                 "e\xCC\x81",
                                 "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"};
  for (const std::string &s : strings) {
    int width = Width(s);
    // Drawn with TA_UPDATECP, the current position moves by the extent.
    c_.Fill(kWhite);
    SetTextAlign(c_.dc(), TA_UPDATECP);
    MoveToEx(c_.dc(), 4, 4, nullptr);
    TextOut(c_.dc(), 0, 0, s.data(), int(s.size()));
    POINT at{};
    MoveToEx(c_.dc(), 0, 0, &at);
    SetTextAlign(c_.dc(), TA_LEFT | TA_TOP);
    EXPECT_EQ(at.x, 4 + width) << s;
    RECT ink = c_.InkBox(kWhite);
    EXPECT_GE(ink.left, 3) << s;
    EXPECT_LE(ink.right, 4 + width + 1) << s;
    EXPECT_GE(ink.right, 4 + width - 3) << s;
    // The partial extents end at the extent, and never fall inside a cluster.
    std::vector<INT> dx(s.size(), -1);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPoint(c_.dc(), s.data(), int(s.size()), 0, nullptr, dx.data(), &size));
    EXPECT_EQ(size.cx, width) << s;
    EXPECT_EQ(dx.back(), width) << s;
  }
}

TEST_F(TextScriptsTest, PartialExtentsAndFitsGoByCluster) {
  const char text[] = "xe\xCC\x81y";  // x, e + U+0301, y
  int x = Width("x"), xe = Width("xe\xCC\x81"), all = Width(text);
  INT dx[5] = {};
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPoint(c_.dc(), text, 5, 0, nullptr, dx, &size));
  EXPECT_EQ(dx[0], x);
  EXPECT_EQ(dx[1], xe);
  EXPECT_EQ(dx[2], xe);  // the accent's bytes share the cluster's extent
  EXPECT_EQ(dx[3], xe);
  EXPECT_EQ(dx[4], all);
  struct Case {
    int max, fit;
  } cases[] = {{0, 0}, {x, 1}, {xe - 1, 1}, {xe, 4}, {all, 5}, {all + 50, 5}};
  for (const Case &k : cases) {
    int fit = -1;
    ASSERT_TRUE(GetTextExtentExPoint(c_.dc(), text, 5, k.max, &fit, nullptr, &size));
    EXPECT_EQ(fit, k.fit) << k.max;
  }
  // Latin partial extents are the prefixes' extents.
  const char latin[] = "Window";
  INT ldx[6] = {};
  ASSERT_TRUE(GetTextExtentExPoint(c_.dc(), latin, 6, 0, nullptr, ldx, &size));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ldx[i], Width(std::string(latin, size_t(i) + 1))) << i;
  SetLastError(0);
  EXPECT_FALSE(GetTextExtentExPoint(c_.dc(), latin, 6, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

namespace {

// Pixels whose red, green and blue differ: colour, not the black text's grey.
int ColouredPixels(const Canvas &c) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      COLORREF p = c.At(x, y);
      int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
      if (std::max({r, g, b}) - std::min({r, g, b}) > 40) ++n;
    }
  return n;
}

}  // namespace

TEST_F(TextScriptsTest, EmojiDrawInColourScaledToTheLine) {
  TEXTMETRIC tm{};
  GetTextMetrics(c_.dc(), &tm);
  std::vector<uint32_t> box = Draw(kNoGlyph);
  struct Case {
    const char *text;
    bool coloured;  // the controller is drawn in greys
  } emoji[] = {{"\xF0\x9F\x8E\xAE", false}, {"\xF0\x9F\x98\x80", true}, {"\xF0\x9F\x8D\x95", true}};  // 🎮 😀 🍕
  std::vector<std::vector<uint32_t>> drawn;
  for (const Case &k : emoji) {
    const char *s = k.text;
    drawn.push_back(Draw(s));
    EXPECT_NE(drawn.back(), box) << s;
    EXPECT_GT(c_.CountNot(kWhite), 100) << s;
    if (k.coloured) EXPECT_GT(ColouredPixels(c_), 20) << s;
    RECT ink = c_.InkBox(kWhite);
    EXPECT_LE(ink.bottom - ink.top, tm.tmHeight) << s;  // scaled down from the 109-pixel strike
    EXPECT_GE(ink.top, 4 - 1) << s;
    EXPECT_GT(Width(s), tm.tmAveCharWidth) << s;
    EXPECT_LE(Width(s), 2 * tm.tmHeight) << s;
  }
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[1], drawn[2]);
  // A sequence joined by U+200D is one glyph of the colour face, as wide as one of its parts.
  const char man[] = "\xF0\x9F\x91\xA8";
  const char family[] =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 👨‍👩‍👧
  EXPECT_EQ(Width(family), Width(man));
  EXPECT_NE(Draw(family), Draw(man));
  EXPECT_GT(c_.CountNot(kWhite), 100);
}

TEST_F(TextScriptsTest, DrawTextBreaksLinesBetweenClustersOnly) {
  TEXTMETRIC tm{};
  GetTextMetrics(c_.dc(), &tm);
  const std::string family =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 👨‍👩‍👧
  struct Case {
    std::string text;
    int lines;
  } cases[] = {
      {family, 1},           // one glyph: no break inside the sequence
      {family + family, 2},  // a break between the two
      {"e\xCC\x81"
       "e\xCC\x81",
       2},  // e + U+0301 twice, one a line
  };
  for (const Case &k : cases) {
    int one = Width(k.text.substr(0, k.text.size() / (k.lines == 2 ? 2 : 1)));
    RECT r{0, 0, one + 1, 0};
    int height =
        DrawText(c_.dc(), k.text.data(), int(k.text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(height, k.lines * tm.tmHeight) << k.text;
    EXPECT_LE(r.right, one + 1) << k.text;
  }
}

TEST_F(TextScriptsTest, RightToLeftReadingMovesNeutralsToTheLeft) {
  std::vector<uint32_t> visual = Draw(".abc");
  c_.Fill(kWhite);
  ExtTextOut(c_.dc(), 4, 4, ETO_RTLREADING, nullptr, "abc.", 4, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(c_.bits(), c_.bits() + c_.width() * c_.height()), visual);
  ASSERT_NE(SetTextAlign(c_.dc(), TA_RTLREADING), GDI_ERROR);
  EXPECT_EQ(Draw("abc."), visual);
  SetTextAlign(c_.dc(), TA_LEFT);
  EXPECT_NE(Draw("abc."), visual);
}
