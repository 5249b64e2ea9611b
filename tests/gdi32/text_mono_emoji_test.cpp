// Emoji where no colour face is installed: drawn from a monochrome face that has them (DejaVu
// Sans, from the fonts the test command installs), in the text colour. The colour face is hidden
// from fontconfig by a configuration of the test's own, so the drawing runs in a child process
// that starts with it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"
#include "run_command.h"
#include "temp_folder.h"

extern char **environ;

namespace {

TEST(TextMonoEmojiTest, EmojiDrawFromAMonochromeFaceWhenNoColourFaceIsInstalled) {
  testsupport::TempFolder dir;
  dir.MakeFile("fonts.conf",
               "<?xml version=\"1.0\"?>\n"
               "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
               "<fontconfig>\n"
               "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
               "  <selectfont><rejectfont><glob>*NotoColorEmoji*</glob></rejectfont></selectfont>\n"
               "</fontconfig>\n");
  std::vector<std::string> env = {"FONTCONFIG_FILE=" + dir.path() + "/fonts.conf"};
  for (char **e = environ; *e; ++e)
    if (std::string(*e).rfind("FONTCONFIG_FILE=", 0) != 0) env.push_back(*e);
  testsupport::ProgramRun run = testsupport::RunProgram(
      {"/proc/self/exe", "--gtest_also_run_disabled_tests",
       "--gtest_filter=TextMonoEmojiChild.DISABLED_EmojiDrawInTheTextColour"},
      env);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out << run.err;
}

// The child of the test above, with the colour face hidden.
TEST(TextMonoEmojiChild, DISABLED_EmojiDrawInTheTextColour) {
  const COLORREF kWhite = RGB(255, 255, 255), kBlue = RGB(0, 0, 255);
  Canvas c(240, 40);
  HFONT font = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetTextColor(c.dc(), kBlue);
  SetBkMode(c.dc(), TRANSPARENT);
  auto draw = [&](const std::string &s) {
    c.Fill(kWhite);
    TextOut(c.dc(), 4, 4, s.data(), int(s.size()));
    return std::vector<uint32_t>(c.bits(), c.bits() + c.width() * c.height());
  };
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc(), &tm);
  std::vector<uint32_t> box = draw("\xCD\xB8");  // U+0378, in no face: the missing-glyph box
  // The pizza is only in the colour face: hidden, it is a box, so no colour face is offered.
  ASSERT_TRUE(draw("\xF0\x9F\x8D\x95") == box) << "the colour emoji face is not hidden";

  const char *emoji[] = {"\xF0\x9F\x98\x80", "\xE2\x98\x94"};  // 😀 ☔, both in DejaVu Sans
  std::vector<std::vector<uint32_t>> drawn;
  for (const char *s : emoji) {
    drawn.push_back(draw(s));
    EXPECT_TRUE(drawn.back() != box) << s;
    EXPECT_GT(c.CountNot(kWhite), 30) << s;
    // Every inked pixel is the blue text blended over white: red and green equal, blue full.
    int offHue = 0;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) {
        COLORREF p = c.At(x, y);
        if (p == kWhite) continue;
        if (std::abs(GetRValue(p) - GetGValue(p)) > 2 || GetBValue(p) < 250) ++offHue;
      }
    EXPECT_EQ(offHue, 0) << s;
    RECT ink = c.InkBox(kWhite);
    EXPECT_LE(ink.bottom - ink.top, tm.tmHeight) << s;
    SIZE size{};
    GetTextExtentPoint32(c.dc(), s, int(strlen(s)), &size);
    EXPECT_GT(size.cx, tm.tmAveCharWidth / 2) << s;
    EXPECT_LE(ink.right, 4 + size.cx + 1) << s;  // measured as drawn
  }
  EXPECT_TRUE(drawn[0] != drawn[1]);
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

}  // namespace
