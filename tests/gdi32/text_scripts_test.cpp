// Text in scripts beyond the font's own face: fallback faces, shaping, bidirectional order and
// colour emoji, with the fonts the test command installs (a CJK face, DejaVu for Arabic and
// Hebrew, a colour emoji face).
#include <gtest/gtest.h>
#include <windows.h>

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
                           "\xE3\x81\x82", "\xE3\x82\xA2"};                                     // あ ア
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
  EXPECT_EQ(Width("\xE4\xB8\xAD" "Setup.exe"), Width("\xE4\xB8\xAD") + latinWidth);
}
