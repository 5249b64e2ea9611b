// The program's module: its handle, its file name and its command line.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kernel32/cmdline.h"
#include "kernel32/module.h"
#include "kernel32/paths.h"

namespace {

std::string OwnPlatformPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  EXPECT_GT(n, 0);
  buf[n > 0 ? n : 0] = 0;
  std::string platform;
  EXPECT_TRUE(kernel32::PosixToPlatform(buf, &platform));
  return platform;
}

TEST(Module, HandleOfTheProgram) {
  HMODULE self = GetModuleHandle(NULL);
  EXPECT_NE(self, nullptr);
  std::string path = OwnPlatformPath();
  std::string base = path.substr(path.find_last_of('\\') + 1);
  EXPECT_EQ(GetModuleHandle(path.c_str()), self);
  EXPECT_EQ(GetModuleHandle(base.c_str()), self);
  SetLastError(0);
  EXPECT_EQ(GetModuleHandle("no-such-library.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(Module, FileNameAndItsTruncation) {
  std::string path = OwnPlatformPath();
  ASSERT_EQ(path.substr(1, 2), ":\\");
  DWORD length = DWORD(path.size());
  struct Case {
    DWORD size;
    DWORD result;
    DWORD error;
    std::string text;
  };
  const Case cases[] = {
      {length + 1, length, ERROR_SUCCESS, path},  // exact
      {length + 10, length, ERROR_SUCCESS, path},
      {length, length, ERROR_INSUFFICIENT_BUFFER, path.substr(0, length - 1)},
      {1, 1, ERROR_INSUFFICIENT_BUFFER, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<char> buf(c.size + 4, '#');
    SetLastError(12345);
    EXPECT_EQ(GetModuleFileName(NULL, buf.data(), c.size), c.result);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(std::string(buf.data()), c.text);
    EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
  }
  char buf[8] = "#######";
  EXPECT_EQ(GetModuleFileName(NULL, buf, 0), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(GetModuleFileName(reinterpret_cast<HMODULE>(0x1234), buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

// Joined, then split by the platform's rules, the arguments come back exactly.
TEST(CommandLine, QuotingRoundTrips) {
  const std::vector<std::vector<std::string>> cases = {
      {"prog", "plain", "two words", ""},
      {"/usr/bin/my prog", "a\"b", "\"quoted\""},
      {"prog", "back\\slash", "trailing\\", "trailing space\\", "\\\"mixed\\\\\"", "tab\there"},
      {"prog", "C:\\Program Files\\", "*.exe", "%PATH%"},
  };
  for (const auto &args : cases) {
    SCOPED_TRACE(args[1]);
    std::string line = kernel32::JoinCommandLine(args);
    std::string_view rest;
    EXPECT_EQ(kernel32::ProgramToken(line, &rest), args[0]);
    EXPECT_EQ(kernel32::SplitArguments(rest), std::vector<std::string>(args.begin() + 1, args.end())) << line;
  }
  EXPECT_EQ(kernel32::JoinCommandLine({"prog", "a b", "c"}), "prog \"a b\" c");
  // A program whose Linux name holds quotes: its name comes back without them (the platform's
  // names cannot hold one), and its arguments exactly.
  const struct {
    std::vector<std::string> args;
    const char *program;
  } quoted[] = {
      {{"/opt/a\"b", "x", "y z"}, "/opt/ab"},
      {{"\"\t\t", "one"}, "\t\t"},
      {{"my \"prog\"", ""}, "my prog"},
      {{"\"", "\"", "\\"}, ""},
  };
  for (const auto &c : quoted) {
    std::string line = kernel32::JoinCommandLine(c.args);
    std::string_view rest;
    EXPECT_EQ(kernel32::ProgramToken(line, &rest), c.program) << line;
    EXPECT_EQ(kernel32::SplitArguments(rest), std::vector<std::string>(c.args.begin() + 1, c.args.end())) << line;
  }
}

TEST(CommandLine, GivenArgumentsAndWhatFollowsTheProgram) {
  std::string prog = "my prog", one = "one", two = "two words";
  char *argv[] = {prog.data(), one.data(), two.data(), nullptr};
  kernel32::SetProgramArguments(3, argv);
  EXPECT_STREQ(GetCommandLine(), "\"my prog\" one \"two words\"");
  EXPECT_STREQ(kernel32::CommandLineArguments(), "one \"two words\"");
  EXPECT_EQ(kernel32::CommandLineArguments(), GetCommandLine() + 10);  // inside the same text
  char *alone[] = {prog.data(), nullptr};
  kernel32::SetProgramArguments(1, alone);
  EXPECT_STREQ(kernel32::CommandLineArguments(), "");
}

}  // namespace
