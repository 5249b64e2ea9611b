// Bad scripts: each stops with "file(line): error: message" and produces no image.
#include <gtest/gtest.h>

#include "res_reader.h"

namespace {

struct BadScript {
  const char *what;
  const char *script;
  const char *where;    // "file(line)"
  const char *message;  // part of the message
};

const BadScript kBad[] = {
    {"unknown statement", "\n\nFOO BAR BAZ\n", "test.rc(3)", "unknown statement 'BAR'"},
    {"a lone word", "STRINGTABLE BEGIN END\nBOGUS\n1 DIALOG 0, 0, 1, 1 BEGIN END\n", "test.rc(2)",
     "unknown statement 'BOGUS'"},
    {"unsupported type", "1 MENU BEGIN END\n", "test.rc(1)", "resource type MENU is not supported"},
    {"unterminated string", "STRINGTABLE\nBEGIN\n  1, \"open\nEND\n", "test.rc(3)", "unterminated string"},
    {"missing include", "\n#include \"nowhere.h\"\n", "test.rc(2)", "cannot open include file 'nowhere.h'"},
    {"missing include in a header", "#include \"a.h\"\n", "a.h(2)", "cannot open include file 'b.h'"},
    {"bad number", "1 DIALOG 0, 0, 12x, 1 BEGIN END\n", "test.rc(1)", "bad number '12x'"},
    {"bad hex number", "STRINGTABLE BEGIN 0x, \"a\" END\n", "test.rc(1)", "bad number '0x'"},
    {"number too large", "STRINGTABLE BEGIN 4294967296, \"a\" END\n", "test.rc(1)", "number too large"},
    {"missing END", "1 DIALOG 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1\n", "test.rc(2)",
     "BEGIN without matching END"},
    {"extra END", "1 DIALOG 0, 0, 1, 1\nBEGIN\nEND\nEND\n", "test.rc(4)", "END without BEGIN"},
    {"missing BEGIN", "STRINGTABLE\n  1, \"a\"\nEND\n", "test.rc(2)", "expected BEGIN"},
    {"unknown control", "1 DIALOG 0, 0, 1, 1\nBEGIN\n  SLIDER 1, 2, 3, 4\nEND\n", "test.rc(3)",
     "unknown control statement 'SLIDER'"},
    {"undefined name", "1 DIALOG 0, 0, 1, 1\nBEGIN\n  PUSHBUTTON \"a\", IDC_NOPE, 0, 0, 1, 1\nEND\n",
     "test.rc(3)", "'IDC_NOPE' is not defined"},
    {"missing comma", "1 DIALOG 0, 0, 1 1 BEGIN END\n", "test.rc(1)", "expected ','"},
    {"duplicate string", "STRINGTABLE BEGIN\n1, \"a\"\n1, \"b\"\nEND\n", "test.rc(3)",
     "duplicate string id 1"},
    {"duplicate resource", "1 DIALOG 0, 0, 1, 1 BEGIN END\n\n1 DIALOG 0, 0, 1, 1 BEGIN END\n", "test.rc(3)",
     "duplicate resource"},
    {"missing icon", "1 ICON \"none.ico\"\n", "test.rc(1)", "cannot open icon file 'none.ico'"},
    {"if without endif", "#ifdef X\n\n", "test.rc(1)", "#if without #endif"},
    {"endif without if", "\n#endif\n", "test.rc(2)", "#endif without #if"},
    {"else after else", "#if 1\n#else\n#else\n#endif\n", "test.rc(3)", "#else after #else"},
    {"division by zero", "#if 1 / 0\n#endif\n", "test.rc(1)", "division by zero"},
    {"error directive", "#error stop here\n", "test.rc(1)", "#error stop here"},
    {"unknown directive", "#frobnicate\n", "test.rc(1)", "unknown preprocessor directive '#frobnicate'"},
    {"unterminated comment", "\n/* open\n", "test.rc(2)", "unterminated comment"},
    {"bad UTF-8", "STRINGTABLE BEGIN 1, \"\xC3\x28\" END\n", "test.rc(1)", "invalid UTF-8"},
    {"bad UTF-8 by escapes", "STRINGTABLE BEGIN 1, \"\\xA9\" END\n", "test.rc(1)", "invalid UTF-8"},
    {"include loop", "#include \"self.h\"\n", "self.h(1)", "#include nested too deeply"},
    {"font flag without a font", "\n1 DIALOG 0, 0, 1, 1\nSTYLE 0x40\nBEGIN\nEND\n", "test.rc(2)",
     "DS_SETFONT without a FONT statement"},
    {"macro explosion",
     "#define A0 1\n#define A1 A0 A0\n#define A2 A1 A1\n#define A3 A2 A2\n#define A4 A3 A3\n#define A5 A4 "
     "A4\n"
     "#define A6 A5 A5\n#define A7 A6 A6\n#define A8 A7 A7\n#define A9 A8 A8\n#define B0 A9 A9\n#define B1 "
     "B0 B0\n"
     "#define B2 B1 B1\n#define B3 B2 B2\n#define B4 B3 B3\n#define B5 B4 B4\n#define B6 B5 B5\n#define B7 "
     "B6 B6\n"
     "#define B8 B7 B7\n#define B9 B8 B8\n#define C0 B9 B9\n#define C1 C0 C0\n#define C2 C1 C1\nC2\n",
     "test.rc(24)", "macro expansion too large"},
    {"mixed VALUE", "1 VERSIONINFO BEGIN VALUE \"k\", \"a\", 1 END\n", "test.rc(1)",
     "a VALUE cannot mix text and numbers"},
};

TEST(RcErrors, BadScriptsNameFileAndLine) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"a.h", "#define A 1\n#include \"b.h\"\n"},
      {"self.h", "#include \"self.h\"\n"},
  };
  for (const BadScript &bad : kBad) {
    SCOPED_TRACE(bad.what);
    auto compiled = rctest::CompileText(bad.script, files);
    EXPECT_FALSE(compiled.result.ok);
    EXPECT_TRUE(compiled.result.res.empty());
    std::string prefix = std::string(bad.where) + ": error: ";
    EXPECT_EQ(compiled.result.error.rfind(prefix, 0), 0u) << compiled.result.error;
    EXPECT_NE(compiled.result.error.find(bad.message), std::string::npos) << compiled.result.error;
  }
}

}  // namespace
