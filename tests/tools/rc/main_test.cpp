// The rc tool: exit status, messages on standard error, the .RES and depfile it writes, and
// nothing left behind when it fails.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "res_reader.h"

extern char **environ;

namespace {

class RcTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "rc_tool_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string &name, const std::string &text) {
    std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + name).parent_path());
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  std::string Read(const std::string &name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::set<std::string> Files() {
    std::set<std::string> names;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir_))
      if (e.is_regular_file()) names.insert(std::filesystem::relative(e.path(), dir_).string());
    return names;
  }
  // Runs rc with `args` in the test folder; returns the exit status, stderr in `err`.
  int Run(const std::vector<std::string> &args, std::string *err) {
    std::vector<std::string> all = {RC_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string errPath = dir_ + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    *err = Read(".stderr");
    std::filesystem::remove(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

TEST_F(RcTool, WritesTheImageAndItsDependencies) {
  Write("res/app.rc", "#include \"ids.h\"\nIDI_APP ICON \"app.ico\"\nSTRINGTABLE BEGIN 1, \"one\" END\n");
  Write("inc/ids.h", "#define IDI_APP 5\n");
  std::string ico(
      "\0\0\1\0\1\0"
      "\1\1\0\0\1\0\1\0"
      "\4\0\0\0"
      "\26\0\0\0"
      "abcd",
      26);
  Write("res/app.ico", ico);
  std::string err;
  ASSERT_EQ(Run({"-I", "inc", "-d", "out/app.res.d", "-o", "out/app.res", "res/app.rc"}, &err), 1)
      << "the out folder does not exist yet";
  std::filesystem::create_directories(dir_ + "/out");
  ASSERT_EQ(Run({"-Iinc", "-d", "out/app.res.d", "-o", "out/app.res", "res/app.rc"}, &err), 0) << err;
  EXPECT_EQ(err, "");
  std::string res = Read("out/app.res");
  auto entries = rctest::ReadRes(std::vector<uint8_t>(res.begin(), res.end()));
  EXPECT_EQ(rctest::OfType(entries, 3).size(), 1u);
  EXPECT_EQ(rctest::OfType(entries, 14).size(), 1u);
  EXPECT_EQ(rctest::OfType(entries, 6).size(), 1u);
  EXPECT_EQ(Read("out/app.res.d"), "out/app.res: \\\n  res/app.rc \\\n  inc/ids.h \\\n  res/app.ico\n");
  EXPECT_EQ(Files(), (std::set<std::string>{"res/app.rc", "res/app.ico", "inc/ids.h", "out/app.res",
                                            "out/app.res.d"}));
}

TEST_F(RcTool, DepfileEscapesSpaces) {
  Write("my res/a b.rc", "#include \"x y.h\"\n");
  Write("my res/x y.h", "\n");
  std::string err;
  ASSERT_EQ(Run({"-d", "a.d", "-o", "a.res", "my res/a b.rc"}, &err), 0) << err;
  EXPECT_EQ(Read("a.d"), "a.res: \\\n  my\\ res/a\\ b.rc \\\n  my\\ res/x\\ y.h\n");
}

TEST_F(RcTool, FailureReportsAndLeavesNothing) {
  Write("bad.rc", "STRINGTABLE\nBEGIN\n  1, \"open\nEND\n");
  std::string err;
  EXPECT_EQ(Run({"-d", "bad.d", "-o", "bad.res", "bad.rc"}, &err), 1);
  EXPECT_EQ(err, "bad.rc(3): error: unterminated string\n");
  EXPECT_EQ(Files(), std::set<std::string>{"bad.rc"});
  // Outputs of an earlier, successful run go as well.
  Write("bad.res", "old image");
  Write("bad.d", "bad.res: bad.rc\n");
  EXPECT_EQ(Run({"-d", "bad.d", "-o", "bad.res", "bad.rc"}, &err), 1);
  EXPECT_EQ(Files(), std::set<std::string>{"bad.rc"});
}

TEST_F(RcTool, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {{},
                                                       {"in.rc"},
                                                       {"-o", "out.res"},
                                                       {"-o"},
                                                       {"-x", "-o", "out.res", "in.rc"},
                                                       {"-o", "o.res", "a.rc", "b.rc"}};
  Write("in.rc", "");
  for (const auto &args : cases) {
    std::string err;
    EXPECT_EQ(Run(args, &err), 1);
    EXPECT_NE(err.find("usage: rc"), std::string::npos) << err;
  }
  EXPECT_EQ(Files(), std::set<std::string>{"in.rc"});
}

TEST_F(RcTool, AFolderIsNoInclude) {
  Write("inc/x.h", "");
  Write("a.rc", "#include \"inc\"\n");
  std::string err;
  EXPECT_EQ(Run({"-o", "a.res", "a.rc"}, &err), 1);
  EXPECT_EQ(err, "a.rc(1): error: cannot open include file 'inc'\n");
}

TEST_F(RcTool, MissingScript) {
  std::string err;
  EXPECT_EQ(Run({"-o", "out.res", "absent.rc"}, &err), 1);
  EXPECT_EQ(err, "absent.rc(0): error: cannot open file\n");
  EXPECT_TRUE(Files().empty());
}

}  // namespace
