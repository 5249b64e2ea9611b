// String helpers: lstr*, MulDiv, the Char* functions, and UTF-8 to UTF-16 and back.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <string>

namespace {

TEST(StringsTest, LstrFunctions) {
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrlen("abc"), 3);
  struct Cmp {
    const char *a, *b;
    int cmp, cmpi;
  } cases[] = {
      {"abc", "abc", 0, 0}, {"abc", "ABC", 1, 0},    {"a", "b", -1, -1},
      {"ab", "a", 1, 1},    {"A_", "AB", 1, -1},  // bytes: "_" after "B"; ignoring case: "_" before "b"
      {"", "a", -1, -1},    {"\xC3\xA9", "e", 1, 1},
  };
  for (const Cmp &c : cases) {
    EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi) << c.a << " " << c.b;
  }
  char buf[8];
  EXPECT_EQ(lstrcpyn(buf, "abcdefghij", 5), buf);
  EXPECT_STREQ(buf, "abcd");  // at most four characters and the terminator
  lstrcpyn(buf, "ab\xC3\xA9z", 4);
  EXPECT_STREQ(buf, "ab");  // the two-byte character would not fit whole
  lstrcpy(buf, "ab");
  EXPECT_STREQ(lstrcat(buf, "cd"), "abcd");
}

TEST(StringsTest, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, result;
  } cases[] = {
      {10, 3, 4, 8},                   // 7.5 -> 8
      {-10, 3, 4, -8},                 // -7.5 -> -8
      {10, 1, 3, 3},                   // 3.33 -> 3
      {5, 1, 3, 2},                    // 1.67 -> 2
      {7, 4, -8, -4},                  // -3.5 -> -4
      {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},  // the product may exceed 32 bits
      {0x7FFFFFFF, 2, 1, -1},          // the result may not
      {1, 1, 0, -1},                   // no division by zero
      {75, 6, 4, 113},                 // dialog units: 112.5 -> 113
  };
  for (const Case &c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(StringsTest, CharFunctions) {
  char s[] = "abc \xC3\xA4\xC3\xB6 xyz";  // "abc äö xyz"
  EXPECT_EQ(CharUpper(s), s);
  EXPECT_STREQ(s, "ABC \xC3\x84\xC3\x96 XYZ");
  CharLower(s);
  EXPECT_STREQ(s, "abc \xC3\xA4\xC3\xB6 xyz");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpper(reinterpret_cast<LPSTR>(static_cast<uintptr_t>('q')))),
            static_cast<uintptr_t>('Q'));  // one character in the low word

  const char *t = "a\xC3\xA4\xE2\x82\xAC!";  // a, ä, €, !
  const char *p = CharNext(t);
  EXPECT_EQ(p - t, 1);
  p = CharNext(p);
  EXPECT_EQ(p - t, 3);
  p = CharNext(p);
  EXPECT_EQ(p - t, 6);
  EXPECT_EQ(CharPrev(t, p) - t, 3);
  EXPECT_EQ(CharPrev(t, t + 3) - t, 1);
  EXPECT_EQ(CharPrev(t, t), t);
  EXPECT_EQ(CharNext(t + 7), t + 7);  // at the terminator
  EXPECT_TRUE(IsCharAlpha('x'));
  EXPECT_FALSE(IsCharAlpha('1'));
  EXPECT_TRUE(IsCharAlphaNumeric('1'));
  EXPECT_TRUE(IsCharUpper('Q'));
  EXPECT_FALSE(IsCharLower('Q'));
}

TEST(StringsTest, Utf8ToUtf16AndBack) {
  EXPECT_EQ(GetACP(), 65001u);
  const char *text = "a\xC3\xA4\xF0\x9F\x98\x80";                      // a, ä, U+1F600
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 5);  // with the terminator
  WCHAR wide[8];
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 8), 5);
  EXPECT_EQ(wide[0], u'a');
  EXPECT_EQ(wide[1], 0xE4);
  EXPECT_EQ(wide[2], 0xD83D);  // a surrogate pair
  EXPECT_EQ(wide[3], 0xDE00);
  EXPECT_EQ(wide[4], 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, wide, 8), 2);  // no terminator counted
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  char back[16];
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr), 8);
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 16, nullptr, nullptr), 8);
  EXPECT_STREQ(back, text);

  // Invalid input: U+FFFD, or a failure when asked to.
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "x\xFFy", 3, wide, 8), 3);
  EXPECT_EQ(wide[1], 0xFFFD);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "x\xFFy", 3, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  const WCHAR lone[] = {u'a', 0xD800, u'b'};
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, back, 16, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(back, 5),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, back, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

  // What UTF-8 does not take.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  BOOL used;
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 1, back, 16, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
