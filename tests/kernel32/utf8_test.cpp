// The shared UTF-8 / UTF-16 conversions: what each does with invalid input and lone surrogates.
#include "kernel32/utf8.h"

#include <gtest/gtest.h>

namespace {

using kernel32::InvalidUtf8;
using kernel32::LoneSurrogate;

TEST(Utf8Test, InvalidSequencesAreReplacedOnceOrRefused) {
  struct Case {
    const char *name;
    std::string in;
    std::u16string replaced;  // with InvalidUtf8::kReplace
  };
  const Case cases[] = {
      {"valid text", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E4\u20AC\U0001F600"},
      {"a stray continuation byte", "x\x80y", u"x\uFFFDy"},
      {"a cut sequence: one replacement for it", "x\xE2\x82y", u"x\uFFFDy"},
      {"a sequence cut by the end", "x\xF0\x9F\x98", u"x\uFFFD"},
      {"an overlong NUL: two bytes, neither a lead", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"an encoded surrogate: one bad character", "\xED\xA0\x80", u"\uFFFD"},
      {"past U+10FFFF: one bad character", "\xF4\x90\x80\x80y", u"\uFFFDy"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string out;
    EXPECT_TRUE(kernel32::Utf8ToUtf16(c.in.data(), c.in.size(), &out, InvalidUtf8::kReplace));
    EXPECT_EQ(out, c.replaced);
    EXPECT_EQ(kernel32::Utf8ToUtf16(c.in), c.replaced);
    const bool valid = c.replaced.find(u'\uFFFD') == std::u16string::npos;
    out.clear();
    EXPECT_EQ(kernel32::Utf8ToUtf16(c.in.data(), c.in.size(), &out, InvalidUtf8::kRefuse), valid);
  }
}

TEST(Utf8Test, LoneSurrogatesAreReplacedOrKept) {
  const std::u16string pair = u"\U0001F600";
  EXPECT_EQ(kernel32::Utf16ToUtf8(pair), "\xF0\x9F\x98\x80");
  EXPECT_EQ(kernel32::Utf16ToUtf8(pair, LoneSurrogate::kKeep), "\xF0\x9F\x98\x80");

  // A high surrogate before a non-surrogate, a low one alone, a high one at the end.
  const std::u16string lone = {0xD800, u'a', 0xDC00, u'b', 0xD83D};
  EXPECT_EQ(kernel32::Utf16ToUtf8(lone),
            std::string("\xEF\xBF\xBD") + "a" + "\xEF\xBF\xBD" + "b" + "\xEF\xBF\xBD");
  EXPECT_EQ(kernel32::Utf16ToUtf8(lone, LoneSurrogate::kKeep),
            std::string("\xED\xA0\x80") + "a" + "\xED\xB0\x80" + "b" + "\xED\xA0\xBD");
}

TEST(Utf8Test, LittleEndianUnitsNeedNoAlignment) {
  // One byte of padding first, so the units sit at odd addresses: "é", then a pair, then a lone
  // low surrogate.
  const unsigned char bytes[] = {0xEE, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC};
  EXPECT_EQ(kernel32::Utf16LeToUtf8(bytes + 1, 4), "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD");
  EXPECT_EQ(kernel32::Utf16LeToUtf8(bytes + 1, 2), "\xC3\xA9\xEF\xBF\xBD");  // the pair cut in two
}

TEST(Utf8Test, CutsFallBetweenCharacters) {
  struct Case {
    const char *text;
    size_t n, cut;
  } cases[] = {
      {"pq\xC3\xA4z", 2, 2},         // byte 2 starts a character
      {"pq\xC3\xA4z", 3, 2},         // inside the two-byte character
      {"p\xF0\x9F\x98\x80z", 4, 1},  // inside the four-byte character
      {"p\xF0\x9F\x98\x80z", 5, 5},  // just past it
      {"\xE2\x82\xAC", 1, 0},        // nothing whole is left
      {"p\x80\x80z", 2, 2},          // stray continuation bytes are cut one by one
  };
  for (const Case &c : cases)
    EXPECT_EQ(kernel32::Utf8CutBefore(c.text, c.n), c.cut) << c.text << " at " << c.n;
}

}  // namespace
