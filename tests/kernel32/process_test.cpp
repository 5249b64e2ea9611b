// CreateProcess, WaitForSingleObject, GetExitCodeProcess and OpenProcess with small scripts made by the test:
// one writes its arguments, working folder and session to files, so they can be checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel32/paths.h"
#include "temp_folder.h"

namespace {

using Args = std::vector<std::string>;

// Writes each argument NUL-terminated to $OUT, its folder to $OUT.cwd, its session to $OUT.sid;
// waits for $OUT.go when $WAIT is set; exits with $CODE.
const char kRecorder[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$OUT.tmp\"\n"
    "pwd > \"$OUT.cwd\"\n"
    "cut -d' ' -f6 /proc/$$/stat > \"$OUT.sid\"\n"
    "if [ -n \"$WAIT\" ]; then while [ ! -e \"$OUT.go\" ]; do sleep 0.01; done; fi\n"
    "mv \"$OUT.tmp\" \"$OUT\"\n"
    "exit ${CODE:-0}\n";

std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string table =
        "28 1 254:0 / / rw - ext4 /dev/vda rw\n40 28 8:17 / " + dir_.path() + " rw - ext4 /dev/sdb1 rw\n";
    kernel32::SetMountInfoForTesting(table.c_str());
    dir_.MakeDir("my dir");
    dir_.MakeDir("base");
    dir_.MakeFile("my dir/rec", kRecorder, 0755);
    out_ = dir_.path() + "/out";
  }
  void TearDown() override { kernel32::SetMountInfoForTesting(nullptr); }

  // An environment block for the recorder.
  std::string Environment(const std::string &extra = "") const {
    std::string block = "OUT=" + out_ + '\0' + "PATH=/usr/bin:/bin" + '\0';
    if (!extra.empty()) block += extra + '\0';
    return block + '\0';
  }

  // Starts a command line and waits for it; returns its exit code, or -1 when it did not start.
  long Run(std::string line, const std::string &env, const char *dir = nullptr, DWORD flags = 0) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string block = env;
    if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, flags, block.data(), dir, &si, &pi))
      return -1;
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    return static_cast<long>(code);
  }

  Args RecordedArgs() const {
    std::string text = ReadFile(out_);
    Args args;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\0') {
        args.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
    return args;
  }

  testsupport::TempFolder dir_;
  std::string out_;
};

TEST_F(ProcessTest, ArgumentsArriveAsSplit) {
  struct Case {
    const char *line;
    Args args;
  } cases[] = {
      {R"("D:\my dir\rec" plain "two words" a\\\"b "" end)", {"plain", "two words", "a\\\"b", "", "end"}},
      {R"(D:\my dir\rec x\\"y z")", {"x\\y z"}},              // unquoted name with a blank, found by prefix
      {R"("d:\MY DIR\REC" $HOME;`id`|*)", {"$HOME;`id`|*"}},  // no shell sees the line
  };
  for (const Case &c : cases) {
    unlink(out_.c_str());
    ASSERT_EQ(Run(c.line, Environment()), 0) << c.line;
    EXPECT_EQ(RecordedArgs(), c.args) << c.line;
  }
}

TEST_F(ProcessTest, ExitCodeEnvironmentAndFolder) {
  EXPECT_EQ(Run(R"("D:\my dir\rec")", Environment("CODE=7"), "D:\\Base"), 7);
  EXPECT_EQ(ReadFile(out_ + ".cwd"), dir_.path() + "/base\n");
  // A drive alone is that drive's current directory.
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectory(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectory("D:\\my dir"));
  ASSERT_TRUE(SetCurrentDirectory("C:\\"));
  EXPECT_EQ(Run(R"("D:\my dir\rec")", Environment(), "D:"), 0);
  EXPECT_EQ(ReadFile(out_ + ".cwd"), dir_.path() + "/my dir\n");
  ASSERT_TRUE(SetCurrentDirectory("D:\\"));
  ASSERT_TRUE(SetCurrentDirectory(saved));
}

TEST_F(ProcessTest, NewConsoleIsANewSession) {
  ASSERT_EQ(Run(R"("D:\my dir\rec")", Environment()), 0);
  EXPECT_EQ(std::stol(ReadFile(out_ + ".sid")), static_cast<long>(getsid(0)));

  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string line = R"("D:\my dir\rec")", env = Environment();
  ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, env.data(),
                            nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(std::stoul(ReadFile(out_ + ".sid")), pi.dwProcessId);  // it leads its own session
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST_F(ProcessTest, StillActiveUntilItEnds) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string line = R"("D:\my dir\rec")", env = Environment("WAIT=1");
  ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, env.data(), nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  dir_.MakeFile("out.go");
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_FAILED));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  EXPECT_FALSE(CloseHandle(pi.hThread));
}

TEST_F(ProcessTest, ChildWhoseHandlesAreClosedIsReaped) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string line = R"("D:\my dir\rec")", env = Environment();
  ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, env.data(), nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Once it has ended and been reaped, the process id no longer exists (no zombie is left).
  bool gone = false;
  for (int i = 0; i < 1000 && !gone; ++i) {
    gone = kill(static_cast<pid_t>(pi.dwProcessId), 0) != 0;
    if (!gone) Sleep(10);
  }
  EXPECT_TRUE(gone);
}

TEST_F(ProcessTest, ProgramsThatCannotStartFailHere) {
  dir_.MakeFile("notes.txt", "just text\n", 0644);
  dir_.MakeFile("garbage", "MZ\x90\x00 not a Linux program", 0755);
  dir_.MakeFile("noexec.sh", "#!/bin/sh\nexit 0\n", 0644);
  dir_.MakeFile("badinterp", "#!/nonexistent/interpreter\n", 0755);
  struct Case {
    const char *line;
    const char *dir;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {R"(D:\missing.exe)", nullptr, 0, ERROR_FILE_NOT_FOUND},
      {R"("D:\no such dir\app.exe")", nullptr, 0, ERROR_PATH_NOT_FOUND},
      {R"(D:\notes.txt)", nullptr, 0, ERROR_BAD_EXE_FORMAT},
      {R"(D:\garbage)", nullptr, 0, ERROR_BAD_EXE_FORMAT},
      {R"(D:\badinterp)", nullptr, 0, ERROR_BAD_EXE_FORMAT},
      {R"(D:\noexec.sh)", nullptr, 0, ERROR_ACCESS_DENIED},
      {R"("D:\my dir")", nullptr, 0, ERROR_ACCESS_DENIED},
      {R"("D:\my dir\rec")", "D:\\missing", 0, ERROR_DIRECTORY},
      {R"("D:\my dir\rec")", nullptr, CREATE_SUSPENDED, ERROR_INVALID_PARAMETER},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(Run(c.line, Environment(), c.dir, c.flags), -1) << c.line;
    EXPECT_EQ(GetLastError(), c.error) << c.line;
  }
}

TEST_F(ProcessTest, ProgramGetsItsPosixPathAsArgv0) {
  // The shell writes its own argument list, argv[0] first, one to a line.
  std::string line = "C:\\bin\\sh -c \"tr '\\000' '\\n' < /proc/$$/cmdline > '" + out_ + "'\" x";
  ASSERT_EQ(Run(line, Environment()), 0);
  std::string text = ReadFile(out_);
  EXPECT_EQ(text.substr(0, text.find('\n')), "/bin/sh");
}

TEST_F(ProcessTest, ApplicationNameIsTakenAsIs) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string line = "anything one two", env = Environment();
  ASSERT_TRUE(CreateProcess("D:\\my dir\\rec", line.data(), nullptr, nullptr, FALSE, 0, env.data(), nullptr,
                            &si, &pi));
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(RecordedArgs(), (Args{"one", "two"}));
  // No ".exe" is added and no search is made for an application name.
  EXPECT_FALSE(CreateProcess("rec", line.data(), nullptr, nullptr, FALSE, 0, env.data(), nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// OpenProcess for SYNCHRONIZE: any running process, signalled when it ends; no process of the
// id fails with ERROR_INVALID_PARAMETER; other access is not offered.
TEST(OpenProcess, RunningProcessesAndTheirEnd) {
  HANDLE self = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
  ASSERT_NE(self, (HANDLE)NULL);
  EXPECT_EQ(WaitForSingleObject(self, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_TRUE(CloseHandle(self));

  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  if (child == 0) {
    char c;
    close(go[1]);
    (void)!read(go[0], &c, 1);
    _exit(0);
  }
  ASSERT_GT(child, 0);
  close(go[0]);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(child));
  ASSERT_NE(process, (HANDLE)NULL);
  EXPECT_EQ(WaitForSingleObject(process, 20), DWORD(WAIT_TIMEOUT));
  close(go[1]);  // the child ends
  EXPECT_EQ(WaitForSingleObject(process, 10000), DWORD(WAIT_OBJECT_0));
  EXPECT_TRUE(CloseHandle(process));
  waitpid(child, nullptr, 0);

  struct Case {
    DWORD access;
    BOOL inherit;
    DWORD id, error;
  } cases[] = {
      {SYNCHRONIZE, FALSE, DWORD(child), ERROR_INVALID_PARAMETER},  // reaped: gone
      {SYNCHRONIZE, FALSE, 0, ERROR_INVALID_PARAMETER},
      {SYNCHRONIZE, TRUE, GetCurrentProcessId(), ERROR_INVALID_PARAMETER},
      {0x0400, FALSE, GetCurrentProcessId(), ERROR_ACCESS_DENIED},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(OpenProcess(c.access, c.inherit, c.id), (HANDLE)NULL) << c.id;
    EXPECT_EQ(GetLastError(), c.error) << c.id;
  }
}

}  // namespace
