// The platform's wildcard rules, one table of pattern, name and whether they match.
#include "kernel32/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char *pattern, *name;
  bool matches;
};

const Case kCases[] = {
    // "*" and "*.*" match every name, with or without a dot.
    {"*", "anything", true},
    {"*", ".profile", true},
    {"*.*", "noext", true},
    {"*.*", "a.b.c", true},
    {"*.*", ".bashrc", true},
    // "*." matches names without an extension.
    {"*.", "README", true},
    {"*.", "a.txt", false},
    {"*.", ".hidden", false},
    // An extension, in any case; only the end of the name counts.
    {"*.EXE", "prog.exe", true},
    {"*.EXE", "PROG.EXE", true},
    {"*.exe", "Prog.Exe", true},
    {"*.EXE", "a.b.exe", true},
    {"*.EXE", "prog.exe.bak", false},
    {"*.EXE", "progexe", false},
    {"*.EXE", "prog.ex", false},
    {"*.EXE", ".exe", true},
    // "?" is one character, or none before a dot or at the end, never the dot itself.
    {"?", "a", true},
    {"?", "ab", false},
    {"??", "a", true},
    {"??", "ab", true},
    {"??", "abc", false},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"a?c", "a.c", false},
    {"foo??.*", "foo", true},
    {"foo??.*", "foo1", true},
    {"foo??.*", "foo12", true},
    {"foo??.*", "foo123", false},
    {"foo??.*", "foo1.txt", true},
    {"foo??.*", "foo123.txt", false},
    {"*.tx?", "a.tx", true},
    {"*.tx?", "a.txt", true},
    {"*.tx?", "a.txtx", false},
    // A dot before a wildcard or at the end also matches the end of the name.
    {"a.*", "a", true},
    {"a.*", "a.txt", true},
    {"a.*", "ab", false},
    {"foo.", "foo", true},
    {"foo.", "foox", false},
    // Stars anywhere; literal names in any case.
    {"*a*", "banana", true},
    {"*a*", "xyz", false},
    {"b*n*a", "banana", true},
    {"b*n*x", "banana", false},
    {"ReadMe.TXT", "readme.txt", true},
    {"readme", "readme.txt", false},
    // Other scripts fold too; bytes that are not UTF-8 only match themselves.
    {"*.TXT", "\xC3\x84\xC3\x96.txt", true},                      // ÄÖ.txt
    {"\xC3\xA4\xC3\xB6*", "\xC3\x84\xC3\x96\xC3\x9C.doc", true},  // äö* / ÄÖÜ.doc
    {"\xC3\x89?",
     "\xC3\xA9"
     "a",
     true},                            // É? / éa
    {"*.EXE", "a.\xD0\xB5xe", false},  // Cyrillic е is not E
    {"a\xFF*",
     "A\xFF"
     "b",
     true},  // invalid byte, same byte
    {"a\xFE*",
     "a\xFF"
     "b",
     false},
};

TEST(WildcardTest, PlatformRules) {
  for (const Case &c : kCases) {
    EXPECT_EQ(kernel32::Wildcard(c.pattern).Matches(c.name), c.matches)
        << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
  }
}

// Many stars against a long name that almost matches: the matcher must not backtrack.
TEST(WildcardTest, ManyStarsStayLinear) {
  std::string name(250, 'a');
  kernel32::Wildcard w("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b");
  EXPECT_FALSE(w.Matches(name));
  name.back() = 'b';
  EXPECT_TRUE(w.Matches(name));
}

}  // namespace
