// wsprintf's format language, case by case, and its 1024-byte limit.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <string>

namespace {

struct Case {
  std::string got, want;
};

std::string Format(const char *fmt, ...) {
  char buf[1100];
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintf(buf, fmt, ap);
  va_end(ap);
  EXPECT_EQ(n, static_cast<int>(strlen(buf))) << fmt;  // the count of characters stored
  return buf;
}

TEST(WsprintfTest, Formats) {
  const WCHAR wide[] = {u'w', 0xE9, 0};  // "wé"
  const char *nullText = nullptr;
  Case cases[] = {
      {Format("%d|%i|%u", -42, 7, 3000000000u), "-42|7|3000000000"},
      {Format("%5d|%-5d|%05d|%-05d", 42, 42, -42, 42), "   42|42   |-0042|42000"},
      {Format("%.3d|%.0d|%.d", 5, 0, 0), "005|0|0"},  // precision 0 or none means one digit
      {Format("%x|%X|%#x|%#X|%08X", 255, 255, 255, 255, 0xBEEF), "ff|FF|0xff|0XFF|0000BEEF"},
      {Format("%lu|%ld|%lx", 4294967295u, -1, 0xABCDu), "4294967295|-1|abcd"},
      {Format("%hd|%hu|%hx", 70000, 70000, 0x12345), "4464|4464|2345"},  // h keeps 16 bits
      {Format("%I64d|%I64u|%I64X", -5000000000LL, 18446744073709551615ULL, 0x1234567890ULL),
       "-5000000000|18446744073709551615|1234567890"},
      {Format("%s|%5s|%-5s|%.2s|%05s", "abc", "abc", "abc", "abc", "ab"), "abc|  abc|abc  |ab|000ab"},
      {Format("%.3s", "a\xC3\xA9z"), "a\xC3\xA9"},  // é counted as its two bytes
      {Format("%.2s", "a\xC3\xA9z"), "a"},          // never half a character
      {Format("%s", nullText), "(null)"},
      {Format("%S|%ls|%hs", wide, wide, "n"), "w\xC3\xA9|w\xC3\xA9|n"},
      {Format("%c%c|%C|%lc|%hc|%3c", 'o', 'k', 0x20AC, 0xE9, 'h', 'x'), "ok|\xE2\x82\xAC|\xC3\xA9|h|  x"},
      {Format("%p", reinterpret_cast<void *>(0xABCDEFull)), "0000000000ABCDEF"},
      // Not part of this language: the character after '%' is written as it is.
      {Format("%%|%*d|%+d|% d|%f|%n", 1), "%|*d|+d| d|f|n"},
      {Format("100%"), "100"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(WsprintfTest, OutputStopsAt1024BytesWithTheTerminator) {
  std::string big(2000, 'x');
  char buf[1100];
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(wsprintf(buf, "%s", big.c_str()), 1023);
  EXPECT_EQ(buf[1023], '\0');
  EXPECT_EQ(buf[1024], '#');                    // nothing written past the limit
  EXPECT_EQ(wsprintf(buf, "%2000d", 1), 1023);  // the end of the field is what is cut
  EXPECT_EQ(std::string(buf), std::string(1023, ' '));
  // A width beyond any counter is still only as wide as the output.
  EXPECT_EQ(wsprintf(buf, "%99999999999999999999999999d|%.99999999999999999999999s", 1, "x"), 1023);
  // The program's own commands: text inserted unchanged, unsigned numbers in decimal.
  wsprintf(buf, "[AddItem(%s,%s,%s,%u,%u,%u,%s,%u,%u)]", "C:\\A B\\x.exe", "x", "C:\\A B\\x.exe", 0u,
           4294967295u, 16u, "C:\\A B", 0u, 1u);
  EXPECT_STREQ(buf, "[AddItem(C:\\A B\\x.exe,x,C:\\A B\\x.exe,0,4294967295,16,C:\\A B,0,1)]");
}

}  // namespace
