// FindFirstFile/FindNextFile/FindClose over a small tree made in a temporary folder, mounted as
// drive D: through a test mount table.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <map>
#include <set>
#include <string>

#include "kernel32/paths.h"
#include "temp_folder.h"

namespace {

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string table =
        "28 1 254:0 / / rw - ext4 /dev/vda rw\n40 28 8:17 / " + dir_.path() + " rw - ext4 /dev/sdb1 rw\n";
    kernel32::SetMountInfoForTesting(table.c_str());
    dir_.MakeFile("prog.exe", "12345");
    dir_.MakeFile("OTHER.EXE");
    dir_.MakeFile("notes.txt");
    dir_.MakeFile("README");
    dir_.MakeFile(".hidden");
    dir_.MakeFile("readonly.exe", "", 0444);
    dir_.MakeFile(
        "\xC3\x9Cn\xC3\xAF"
        "code.exe");  // Ünïcode.exe
    dir_.MakeDir("sub");
    dir_.MakeFile("sub/inner.exe");
    ASSERT_EQ(symlink(".", (dir_.path() + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir_.path() + "/dangling").c_str()), 0);
  }
  void TearDown() override { kernel32::SetMountInfoForTesting(nullptr); }

  // Every record of one enumeration, by name; checks that it ends with ERROR_NO_MORE_FILES.
  std::map<std::string, WIN32_FIND_DATAA> FindAll(const std::string &pattern) {
    std::map<std::string, WIN32_FIND_DATAA> found;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFile(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
      EXPECT_EQ(found.count(fd.cFileName), 0u) << "reported twice: " << fd.cFileName;
      found[fd.cFileName] = fd;
    } while (FindNextFile(h, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return found;
  }
  static std::set<std::string> Names(const std::map<std::string, WIN32_FIND_DATAA> &m) {
    std::set<std::string> s;
    for (const auto &[name, fd] : m) s.insert(name);
    return s;
  }

  testsupport::TempFolder dir_;
};

TEST_F(FindTest, PatternsSelectNames) {
  struct Case {
    const char *pattern;
    std::set<std::string> names;
  } cases[] = {
      {"D:\\*.EXE",
       {"prog.exe", "OTHER.EXE", "readonly.exe",
        "\xC3\x9Cn\xC3\xAF"
        "code.exe"}},
      {"D:\\*.", {"README", "sub", "loop", "dangling"}},  // the root lists no "." and ".."
      {"D:\\?????", {"loop", "sub"}},                     // up to five characters; "?" never takes a dot
      {"d:\\SUB\\*", {".", "..", "inner.exe"}},
      {"D:\\sub\\*.*", {".", "..", "inner.exe"}},
      {"D:\\PROG.EXE", {"prog.exe"}},
  };
  for (const Case &c : cases) EXPECT_EQ(Names(FindAll(c.pattern)), c.names) << c.pattern;
}

// A Linux name holding '\' is listed, its '\' standing as U+F05C, and the record's name opens
// the file; one that would not fit the record that way is passed over.
TEST_F(FindTest, NamesWithABackslashAreListed) {
  const std::string standIn = "\xEF\x81\x9C";
  dir_.MakeDir("odd");
  dir_.MakeFile("odd/back\\slash.exe", "abc");
  dir_.MakeFile("odd/plain.exe");
  dir_.MakeFile("odd/" + std::string(100, '\\'));  // 300 bytes as the platform writes it
  dir_.MakeDir("odd/in\\dir");
  dir_.MakeFile("odd/in\\dir/x.exe");
  EXPECT_EQ(Names(FindAll("D:\\odd\\*")), (std::set<std::string>{".", "..", "back" + standIn + "slash.exe",
                                                                 "plain.exe", "in" + standIn + "dir"}));
  EXPECT_EQ(Names(FindAll("D:\\odd\\in" + standIn + "dir\\*.exe")), (std::set<std::string>{"x.exe"}));
  auto found = FindAll("D:\\odd\\back" + standIn + "slash.exe");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.begin()->second.nFileSizeLow, 3u);
  EXPECT_EQ(GetFileAttributes(("D:\\odd\\in" + standIn + "dir").c_str()), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FindTest, RecordFields) {
  auto all = FindAll("D:\\*");
  ASSERT_EQ(all.size(), 10u);
  struct Case {
    const char *name;
    DWORD attributes;
  } cases[] = {
      {"prog.exe", FILE_ATTRIBUTE_NORMAL},
      {"readonly.exe", FILE_ATTRIBUTE_READONLY},
      {".hidden", FILE_ATTRIBUTE_HIDDEN},
      {"sub", FILE_ATTRIBUTE_DIRECTORY},
      {"loop", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
      {"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(all.count(c.name)) << c.name;
    EXPECT_EQ(all[c.name].dwFileAttributes, c.attributes) << c.name;
    EXPECT_EQ(all[c.name].cAlternateFileName[0], '\0') << c.name;
  }
  EXPECT_EQ(all["loop"].dwReserved0, 0xA000000Cu);  // the symbolic-link reparse tag

  const WIN32_FIND_DATAA &prog = all["prog.exe"];
  EXPECT_EQ(prog.nFileSizeHigh, 0u);
  EXPECT_EQ(prog.nFileSizeLow, 5u);
  struct stat st;
  ASSERT_EQ(stat((dir_.path() + "/prog.exe").c_str(), &st), 0);
  uint64_t write = (uint64_t(prog.ftLastWriteTime.dwHighDateTime) << 32) | prog.ftLastWriteTime.dwLowDateTime;
  EXPECT_EQ(write, (uint64_t(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull + st.st_mtim.tv_nsec / 100);
  uint64_t made = (uint64_t(prog.ftCreationTime.dwHighDateTime) << 32) | prog.ftCreationTime.dwLowDateTime;
  EXPECT_GT(made, 0u);
  EXPECT_LE(made, write);
}

TEST_F(FindTest, SizeAbove4GiBSplitsIntoHighAndLow) {
  const std::string big = dir_.path() + "/big.bin";
  dir_.MakeFile("big.bin");
  ASSERT_EQ(truncate(big.c_str(), (5LL << 30) + 7), 0);  // sparse: takes no space
  auto all = FindAll("D:\\big.bin");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all["big.bin"].nFileSizeHigh, 1u);
  EXPECT_EQ(all["big.bin"].nFileSizeLow, (1u << 30) + 7);
}

TEST_F(FindTest, RelativeToTheCurrentDirectory) {
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectory(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectory("D:\\Sub"));
  EXPECT_EQ(Names(FindAll("*.EXE")), std::set<std::string>{"inner.exe"});
  EXPECT_EQ(Names(FindAll("..\\*.txt")), std::set<std::string>{"notes.txt"});
  EXPECT_EQ(Names(FindAll("D:*.exe")), std::set<std::string>{"inner.exe"});
  ASSERT_TRUE(SetCurrentDirectory(saved));
}

// A walk as a directory search makes it: the current directory is listed while the walk goes
// into a subdirectory (here through a symbolic link) and back with "..". Each listing reads the
// directory afresh, nested listings of one directory do not disturb each other, and ".." goes
// back by the path, not to the link target's parent.
TEST_F(FindTest, WalkingByTheCurrentDirectory) {
  dir_.MakeDir("other");
  dir_.MakeDir("other/deeper");
  dir_.MakeFile("other/deeper/far.exe");
  ASSERT_EQ(symlink("other/deeper", (dir_.path() + "/far").c_str()), 0);
  const std::set<std::string> top = {"prog.exe", "OTHER.EXE", "notes.txt", "README", ".hidden", "readonly.exe",
                                     "\xC3\x9Cn\xC3\xAF"
                                     "code.exe",
                                     "sub",      "loop",      "dangling",  "other",  "far"};
  char saved[MAX_PATH], cur[MAX_PATH], posix[4096];
  ASSERT_GT(GetCurrentDirectory(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectory("D:\\"));
  EXPECT_EQ(Names(FindAll("*")), top);
  EXPECT_EQ(Names(FindAll("*")), top);  // listed again from the start
  dir_.MakeFile("new.txt");
  std::set<std::string> withNew = top;
  withNew.insert("new.txt");
  EXPECT_EQ(Names(FindAll("*")), withNew);  // not a remembered listing

  WIN32_FIND_DATAA fd;
  HANDLE outer = FindFirstFile("*", &fd);
  ASSERT_NE(outer, INVALID_HANDLE_VALUE);
  std::set<std::string> outerNames = {fd.cFileName};
  EXPECT_EQ(Names(FindAll("*")), withNew);  // while the outer listing is open

  ASSERT_TRUE(SetCurrentDirectory("D:\\far"));
  GetCurrentDirectory(MAX_PATH, cur);
  EXPECT_STREQ(cur, "D:\\far");
  EXPECT_EQ(Names(FindAll("*.EXE")), std::set<std::string>{"far.exe"});
  EXPECT_EQ(Names(FindAll("*")), (std::set<std::string>{".", "..", "far.exe"}));
  ASSERT_TRUE(SetCurrentDirectory(".."));
  GetCurrentDirectory(MAX_PATH, cur);
  EXPECT_STREQ(cur, "D:\\");
  ASSERT_NE(getcwd(posix, sizeof posix), nullptr);
  EXPECT_EQ(std::string(posix), dir_.path());  // the process's own directory followed

  ASSERT_TRUE(SetCurrentDirectory("D:\\sub"));
  ASSERT_NE(getcwd(posix, sizeof posix), nullptr);
  EXPECT_EQ(std::string(posix), dir_.path() + "/sub");
  EXPECT_FALSE(SetCurrentDirectory("D:\\sub\\inner.exe"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  ASSERT_TRUE(SetCurrentDirectory("D:\\"));

  while (FindNextFile(outer, &fd)) outerNames.insert(fd.cFileName);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(outer));
  EXPECT_EQ(outerNames, withNew);

  // A current directory removed from under the walk is not found any more.
  dir_.MakeDir("gone");
  ASSERT_TRUE(SetCurrentDirectory("D:\\gone"));
  EXPECT_EQ(Names(FindAll("*")), (std::set<std::string>{".", ".."}));
  ASSERT_EQ(rmdir((dir_.path() + "/gone").c_str()), 0);
  EXPECT_EQ(FindFirstFile("*", &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(SetCurrentDirectory(".."));
  ASSERT_TRUE(SetCurrentDirectory(saved));
}

TEST_F(FindTest, Failures) {
  std::string longDir = std::string(200, 'a') + "/" + std::string(53, 'b');
  dir_.MakeDir(std::string(200, 'a'));
  dir_.MakeDir(longDir);
  dir_.MakeFile(longDir + "/x");
  // "D:\" + 200 + "\" + 53 + "\*" is 259 characters: it fits; one more does not.
  std::string fits = "D:\\" + std::string(200, 'a') + "\\" + std::string(53, 'b') + "\\*";
  ASSERT_EQ(fits.size(), static_cast<size_t>(MAX_PATH - 1));
  EXPECT_EQ(Names(FindAll(fits)), (std::set<std::string>{".", "..", "x"}));

  struct Case {
    std::string pattern;
    DWORD error;
  } cases[] = {
      {fits + "*", ERROR_FILENAME_EXCED_RANGE},  {"D:\\missing\\*", ERROR_PATH_NOT_FOUND},
      {"D:\\prog.exe\\*", ERROR_PATH_NOT_FOUND}, {"D:\\*.zip", ERROR_FILE_NOT_FOUND},
      {"D:\\sub\\", ERROR_FILE_NOT_FOUND},  // a pattern must not end in a separator
      {"Q:\\*", ERROR_PATH_NOT_FOUND},
  };
  for (const Case &c : cases) {
    WIN32_FIND_DATAA fd;
    SetLastError(0);
    EXPECT_EQ(FindFirstFile(c.pattern.c_str(), &fd), INVALID_HANDLE_VALUE) << c.pattern;
    EXPECT_EQ(GetLastError(), c.error) << c.pattern;
  }
}

TEST_F(FindTest, UnreadableDirectoryIsAccessDenied) {
  dir_.MakeDir("locked", 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  // Root reads any folder, so as root the find runs in a child that gives up root first.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFile("D:\\locked\\*", &fd);
    _exit(h == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 101);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ERROR_ACCESS_DENIED));
}

TEST_F(FindTest, MountPointIsAReparsePoint) {
  dir_.MakeDir("mnt");
  // A file system mounted in a private mount namespace of a child, so nothing else sees it.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", (dir_.path() + "/mnt").c_str(), "tmpfs", 0, nullptr) != 0)
      _exit(77);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFile("D:\\mnt", &fd);
    if (h == INVALID_HANDLE_VALUE) _exit(1);
    FindClose(h);
    if (fd.dwFileAttributes != (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) _exit(2);
    if (fd.dwReserved0 != 0xA0000003u) _exit(3);  // the mount-point reparse tag
    if (GetFileAttributes("D:\\mnt") != (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) _exit(4);
    if (GetFileAttributes("D:\\") != FILE_ATTRIBUTE_DIRECTORY) _exit(5);  // a drive's own root is not
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no permission to mount a file system here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "check that failed (see the child's exit codes)";
}

TEST_F(FindTest, HandlesAreCheckedAndNotReused) {
  WIN32_FIND_DATAA fd;
  HANDLE first = FindFirstFile("D:\\*", &fd);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CloseHandle(first));  // a find handle is closed by FindClose only
  ASSERT_TRUE(FindClose(first));
  HANDLE second = FindFirstFile("D:\\*", &fd);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  EXPECT_NE(second, first);  // same slot, new generation
  EXPECT_FALSE(FindNextFile(first, &fd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(FindNextFile(second, &fd));
  EXPECT_TRUE(FindClose(second));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

}  // namespace
