// The preprocessor: directives, macros, conditionals, includes and the header rule.
#include <gtest/gtest.h>

#include "res_reader.h"

namespace {

using rctest::CompileText;
using rctest::OfType;

// The text of string 1 after compiling `script`, or the error.
std::string StringOne(const std::string &script,
                      const std::vector<std::pair<std::string, std::string>> &files = {},
                      std::vector<std::string> includes = {}) {
  auto compiled = CompileText(script, files, std::move(includes));
  if (!compiled.result.ok) return "error: " + compiled.result.error;
  auto blocks = OfType(compiled.entries, 6);
  if (blocks.empty()) return "no strings";
  const auto &b = blocks[0]->data;
  std::string out;
  uint16_t length = rctest::U16(b, 2);
  for (uint16_t i = 0; i < length; ++i) out += char(rctest::U16(b, 4 + 2 * i));
  return out;
}

TEST(RcPreprocessor, Conditionals) {
  struct Case {
    const char *script;
    const char *want;
  };
  const Case cases[] = {
      {"#define A\n#ifdef A\nSTRINGTABLE BEGIN 1 \"yes\" END\n#else\nSTRINGTABLE BEGIN 1 \"no\" "
       "END\n#endif\n",
       "yes"},
      {"#ifndef A\nSTRINGTABLE BEGIN 1 \"yes\" END\n#endif\n", "yes"},
      {"#define A 1\n#undef A\n#ifdef A\nSTRINGTABLE BEGIN 1 \"no\" END\n#else\nSTRINGTABLE BEGIN 1 \"yes\" "
       "END\n#endif\n",
       "yes"},
      {"#define V 3\n#if V == 1\nSTRINGTABLE BEGIN 1 \"one\" END\n#elif V == 3\nSTRINGTABLE BEGIN 1 "
       "\"three\" END\n"
       "#elif V == 3\nSTRINGTABLE BEGIN 1 \"again\" END\n#else\nSTRINGTABLE BEGIN 1 \"other\" END\n#endif\n",
       "three"},
      {"#if defined(RC_INVOKED) && !defined(__cplusplus)\nSTRINGTABLE BEGIN 1 \"rc\" END\n#endif\n", "rc"},
      {"#if defined X || (2 + 3 * 4 == 14 && (0x10 >> 2) == 4 && -1 < 0 && ~0 == -1 && 7 % 4 == 3)\n"
       "STRINGTABLE BEGIN 1 \"math\" END\n#endif\n",
       "math"},
      {"#if UNDEFINED_NAME\nSTRINGTABLE BEGIN 1 \"no\" END\n#else\nSTRINGTABLE BEGIN 1 \"zero\" "
       "END\n#endif\n",
       "zero"},
      // Nested: a skipped outer block skips its inner branches, #else included.
      {"#if 0\n#if 1\nSTRINGTABLE BEGIN 1 \"no\" END\n#else\nSTRINGTABLE BEGIN 1 \"no\" END\n#endif\n#else\n"
       "STRINGTABLE BEGIN 1 \"outer\" END\n#endif\n",
       "outer"},
      // Unknown directives in skipped blocks are not looked at.
      {"#if 0\n#frobnicate\n#endif\nSTRINGTABLE BEGIN 1 \"ok\" END\n", "ok"},
      {"#pragma code_page(65001)\n#pragma once\nSTRINGTABLE BEGIN 1 \"pragma\" END\n", "pragma"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(StringOne(c.script), c.want);
  }
}

TEST(RcPreprocessor, MacrosAndComments) {
  EXPECT_EQ(StringOne("#define ID 1\n#define ALIAS ID\nSTRINGTABLE BEGIN ALIAS, \"alias\" END\n"), "alias");
  EXPECT_EQ(StringOne("#define TEXT \"from a macro\"\nSTRINGTABLE BEGIN 1, TEXT END\n"), "from a macro");
  // A macro that names itself stops expanding instead of looping.
  EXPECT_NE(StringOne("#define SELF SELF\nSTRINGTABLE BEGIN SELF, \"x\" END\n").find("'SELF' is not defined"),
            std::string::npos);
  EXPECT_EQ(
      StringOne(
          "/* a comment\n   over lines */ STRINGTABLE // trailing\nBEGIN 1, \"a // not a comment\" END\n"),
      "a // not a comment");
  EXPECT_EQ(StringOne("#define LONG_ONE \\\n  1\nSTRINGTABLE BEGIN LONG_ONE, \"joined\" END\n"), "joined");
}

TEST(RcPreprocessor, CrLfLineEnds) {
  EXPECT_EQ(StringOne("#define ID 1\r\n#ifdef ID\r\n#define LONG \\\r\n  \"crlf\"\r\nSTRINGTABLE\r\nBEGIN\r\n"
                      "  ID, LONG\r\nEND\r\n#endif\r\n"),
            "crlf");
}

TEST(RcPreprocessor, IncludesSearchTheScriptFolderThenIncludeFolders) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"local.h", "#define LOCAL 1\n"},
      {"inc/deep.h", "#include \"sibling.h\"\n"},  // found beside the including file
      {"inc/sibling.h", "#define DEEP 1\n"},
      {"/opt/headers/extra.h", "#define EXTRA 1\n"},
  };
  EXPECT_EQ(StringOne("#include \"local.h\"\n#include <inc/deep.h>\n#include <extra.h>\n"
                      "#if LOCAL && DEEP && EXTRA\nSTRINGTABLE BEGIN 1, \"found\" END\n#endif\n",
                      files, {"/opt/headers"}),
            "found");
}

TEST(RcPreprocessor, HeadersGiveOnlyTheirDirectives) {
  // C declarations in a .h file are skipped; its #defines count; a script included as .rc is
  // compiled. The platform's own headers go through the same way.
  std::vector<std::pair<std::string, std::string>> files = {
      {"api.h",
       "typedef struct { int x; } THING;\nint WINAPI Call(const char *s, int n);\n#define IDS_ONE 1\n"},
      {"more.rc", "STRINGTABLE BEGIN IDS_ONE, \"from more.rc\" END\n"},
  };
  EXPECT_EQ(StringOne("#include \"api.h\"\n#include \"more.rc\"\n", files), "from more.rc");
  EXPECT_EQ(StringOne("#include <windows.h>\n#include <winver.h>\nSTRINGTABLE BEGIN IDOK, \"ok\" END\n", {},
                      {PLATFORM_INCLUDE}),
            "ok");
}

}  // namespace
