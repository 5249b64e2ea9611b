// Command-line splitting by the documented rules, the program-name token, and the program search.
#include "kernel32/cmdline.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kernel32/paths.h"
#include "temp_folder.h"

namespace {

using Args = std::vector<std::string>;

TEST(CmdlineTest, SplitArgumentsFollowsTheDocumentedRules) {
  struct Case {
    const char *line;
    Args args;
  } cases[] = {
      {R"("a b c" d e)", {"a b c", "d", "e"}},
      {R"("ab\"c" "\\" d)", {"ab\"c", "\\", "d"}},
      {R"(a\\\b d"e f"g h)", {"a\\\\\\b", "de fg", "h"}},
      {R"(a\\\"b c d)", {"a\\\"b", "c", "d"}},
      {R"(a\\\\"b c" d e)", {"a\\\\b c", "d", "e"}},
      {R"(a"b"" c d)", {"ab\"", "c", "d"}},  // a closing quote doubled: literal, quoting ends
      {"  \tone\t two  ", {"one", "two"}},
      {R"("" x "")", {"", "x", ""}},  // empty quoted arguments stay
      {R"("unterminated to the end)", {"unterminated to the end"}},
      {R"(c:\dir\file.txt \\server)", {"c:\\dir\\file.txt", "\\\\server"}},  // lone backslashes
      {"", {}},
  };
  for (const Case &c : cases) EXPECT_EQ(kernel32::SplitArguments(c.line), c.args) << c.line;
}

TEST(CmdlineTest, ProgramTokenKeepsBackslashesAndDropsQuotes) {
  struct Case {
    const char *line, *token, *rest;
  } cases[] = {
      {R"("c:\program files\app.exe" -x)", R"(c:\program files\app.exe)", " -x"},
      {R"(c:\dir\app.exe "a b")", R"(c:\dir\app.exe)", R"( "a b")"},
      {R"("c:\dir\\" x)", R"(c:\dir\\)", " x"},
      {R"(c:\a"b c"d e)", R"(c:\ab cd)", " e"},
      {"  app", "app", ""},
  };
  for (const Case &c : cases) {
    std::string_view rest;
    EXPECT_EQ(kernel32::ProgramToken(c.line, &rest), c.token) << c.line;
    EXPECT_EQ(rest, c.rest) << c.line;
  }
}

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string table =
        "28 1 254:0 / / rw - ext4 /dev/vda rw\n40 28 8:17 / " + dir_.path() + " rw - ext4 /dev/sdb1 rw\n";
    kernel32::SetMountInfoForTesting(table.c_str());
    dir_.MakeDir("program files");
    dir_.MakeDir("program files/sub dir");
  }
  void TearDown() override { kernel32::SetMountInfoForTesting(nullptr); }

  // The POSIX program and arguments that a command line resolves to, or "" when it fails.
  using Resolver = bool (*)(std::string_view, std::string *, std::string *, Args *);
  std::string Resolve(const char *line, Args *args = nullptr,
                      Resolver resolve = kernel32::ResolveCommandLine) {
    std::string program, posix;
    Args a;
    if (!resolve(line, &program, &posix, &a)) return "";
    if (args) *args = a;
    return posix.substr(dir_.path().size());
  }

  testsupport::TempFolder dir_;
};

TEST_F(ResolveTest, UnquotedNameWithBlanksTriesEachPrefix) {
  const char *line = R"(D:\program files\sub dir\program name arg)";
  dir_.MakeFile("program files/sub dir/program name", "", 0755);
  Args args;
  EXPECT_EQ(Resolve(line, &args), "/program files/sub dir/program name");
  EXPECT_EQ(args, Args{"arg"});
  // A shorter prefix that exists wins, in the documented order; ".exe" comes before the bare name.
  dir_.MakeFile("program files/sub dir/program", "", 0755);
  EXPECT_EQ(Resolve(line, &args), "/program files/sub dir/program");
  EXPECT_EQ(args, (Args{"name", "arg"}));
  dir_.MakeFile("program files/sub.exe", "", 0755);
  EXPECT_EQ(Resolve(line), "/program files/sub.exe");
  dir_.MakeFile("program.exe", "", 0755);
  EXPECT_EQ(Resolve(line), "/program.exe");
  // Quoted, only the quoted name counts.
  EXPECT_EQ(Resolve(R"("D:\program files\sub dir\program name" arg)", &args),
            "/program files/sub dir/program name");
  EXPECT_EQ(args, Args{"arg"});
}

// The whole line first, then shorter and shorter prefixes: the longest that exists wins.
TEST_F(ResolveTest, WholeLineTriesTheLongestPrefixFirst) {
  const char *line = R"(D:\program files\sub dir\program name arg)";
  for (const char *file : {"program.exe", "program files/sub.exe", "program files/sub dir/program"})
    dir_.MakeFile(file, "", 0755);
  Args args;
  EXPECT_EQ(Resolve(line, &args, kernel32::ResolveWholeCommandLine), "/program files/sub dir/program");
  EXPECT_EQ(args, (Args{"name", "arg"}));
  dir_.MakeFile("program files/sub dir/program name", "", 0755);
  EXPECT_EQ(Resolve(line, &args, kernel32::ResolveWholeCommandLine), "/program files/sub dir/program name");
  EXPECT_EQ(args, Args{"arg"});
  dir_.MakeFile("program files/sub dir/program name arg", "", 0755);
  EXPECT_EQ(Resolve(line, &args, kernel32::ResolveWholeCommandLine),
            "/program files/sub dir/program name arg");
  EXPECT_EQ(args, Args{});
  // Quoted, only the quoted name counts; the platform's own order is unchanged.
  EXPECT_EQ(Resolve(R"("D:\program files\sub dir\program" name)", &args, kernel32::ResolveWholeCommandLine),
            "/program files/sub dir/program");
  EXPECT_EQ(args, Args{"name"});
  EXPECT_EQ(Resolve(line), "/program.exe");
}

TEST_F(ResolveTest, BareNamesAreSearchedInTheCurrentDirectoryAndPath) {
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectory(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectory("D:\\program files"));
  dir_.MakeFile("program files/Tool.EXE", "", 0755);
  EXPECT_EQ(Resolve("tool x"), "/program files/Tool.EXE");  // ".exe" added, case ignored
  ASSERT_TRUE(SetCurrentDirectory(saved));

  std::string program, posix;
  Args args;
  ASSERT_TRUE(kernel32::ResolveCommandLine("sh -c \"echo hi\"", &program, &posix, &args));
  EXPECT_EQ(program, "sh");
  EXPECT_EQ(posix.substr(posix.rfind('/')), "/sh");  // from PATH
  EXPECT_EQ(args, (Args{"-c", "echo hi"}));
}

TEST_F(ResolveTest, Failures) {
  struct Case {
    const char *line;
    DWORD error;
  } cases[] = {
      {R"(D:\nothing.exe)", ERROR_FILE_NOT_FOUND},
      {R"(D:\no dir\app.exe)", ERROR_PATH_NOT_FOUND},
      {R"("D:\nodir\app.exe" x)", ERROR_PATH_NOT_FOUND},
      {R"("D:\program files")", ERROR_ACCESS_DENIED},
      {"   ", ERROR_FILE_NOT_FOUND},
      {"no-such-program-anywhere-here", ERROR_FILE_NOT_FOUND},
  };
  for (const Case &c : cases) {
    for (Resolver resolve : {kernel32::ResolveCommandLine, kernel32::ResolveWholeCommandLine}) {
      SetLastError(0);
      EXPECT_EQ(Resolve(c.line, nullptr, resolve), "") << c.line;
      EXPECT_EQ(GetLastError(), c.error) << c.line;
    }
  }
}

}  // namespace
