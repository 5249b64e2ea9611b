// The process entry, through entry_probe: what WinMain receives, its result as the exit status,
// and the display that must open first.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ProbeRun {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the probe with `args` and exactly the environment `env`.
ProbeRun RunProbe(const std::vector<std::string> &args, std::vector<std::string> env) {
  std::string templ = (std::filesystem::temp_directory_path() / "entry_XXXXXX").string();
  EXPECT_NE(mkdtemp(templ.data()), nullptr);
  std::string outPath = templ + "/out", errPath = templ + "/err";
  std::vector<std::string> all = {ENTRY_PROBE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char *> argv, envp;
  for (std::string &a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ProbeRun run;
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  std::filesystem::remove_all(templ);
  return run;
}

std::vector<std::string> Headless() {
  return {"WINLAYER_DISPLAY=headless", "LC_ALL=C.UTF-8"};
}

TEST(Entry, WinMainGetsTheCommandLineAfterTheProgram) {
  ProbeRun run = RunProbe({"17", "two words", "a\"quote"}, Headless());
  EXPECT_EQ(run.status, 17) << run.err;
  EXPECT_NE(run.out.find("line=[17 \"two words\" \"a\\\"quote\"]\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(std::string("full=[") + ENTRY_PROBE + " 17 \"two words\""), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("show=10\n"), std::string::npos) << run.out;  // SW_SHOWDEFAULT
  EXPECT_NE(run.out.find("instance=module\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("previous=null\n"), std::string::npos) << run.out;
}

TEST(Entry, NoArgumentsGiveAnEmptyLine) {
  ProbeRun run = RunProbe({}, Headless());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("line=[]\n"), std::string::npos) << run.out;
}

TEST(Entry, ExitProcessEndsWithItsCode) {
  ProbeRun run = RunProbe({"exit", "9"}, Headless());
  EXPECT_EQ(run.status, 9) << run.err;
}

TEST(Entry, TheArgumentsAreInArgcAndArgv) {
  ProbeRun run = RunProbe({"3", "two words", "a\"quote", ""}, Headless());
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.out.find("argc=5\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(std::string("argv[0]=[") + ENTRY_PROBE + "]\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("argv[1]=[3]\nargv[2]=[two words]\nargv[3]=[a\"quote]\nargv[4]=[]\n"), std::string::npos)
      << run.out;
}

// The display opens when the program first needs it: without one, a program that makes no
// window runs to its end, and one that makes a window is told no and ends with 1.
TEST(Entry, WithoutADisplayOnlyAWindowFails) {
  ProbeRun quiet = RunProbe({"5"}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(quiet.status, 5) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_NE(quiet.out.find("line=[5]\n"), std::string::npos) << quiet.out;

  ProbeRun window = RunProbe({"window", "0"}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(window.status, 1);
  EXPECT_NE(window.err.find("cannot open display"), std::string::npos) << window.err;
  EXPECT_NE(window.out.find("window=none\n"), std::string::npos) << window.out;

  ProbeRun shown = RunProbe({"window", "0"}, Headless());
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("window=made\n"), std::string::npos) << shown.out;
}

}  // namespace
