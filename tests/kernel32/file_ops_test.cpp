// DeleteFile, MoveFile and MoveFileEx, ReplaceFile, GetTempFileName, and GetFileAttributes on devices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "kernel32/paths.h"
#include "temp_folder.h"

namespace {

// The temporary folder is drive D:, so that the tests use platform paths throughout.
class FileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string table =
        "28 1 254:0 / / rw - ext4 /dev/vda rw\n40 28 8:17 / " + dir_.path() + " rw - ext4 /dev/sdb1 rw\n";
    kernel32::SetMountInfoForTesting(table.c_str());
    dir_.MakeDir("Base");
    dir_.MakeFile("Base/old.txt", "old");
    dir_.MakeFile("Base/new.tmp", "new");
  }
  void TearDown() override { kernel32::SetMountInfoForTesting(nullptr); }

  std::string Posix(const std::string &rel) const { return dir_.path() + "/" + rel; }
  bool Exists(const std::string &rel) const { return access(Posix(rel).c_str(), F_OK) == 0; }
  std::string Read(const std::string &rel) const {
    std::ifstream in(Posix(rel), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempFolder dir_;
};

TEST_F(FileOpsTest, MoveFileExReplacesOnlyWhenAsked) {
  SetLastError(0);
  EXPECT_FALSE(MoveFileEx("D:\\base\\NEW.TMP", "D:\\base\\Old.txt", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(MoveFile("D:\\base\\new.tmp", "D:\\base\\old.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Read("Base/old.txt"), "old");

  // Names in another case find the files; write-through asks for nothing more of the caller.
  EXPECT_TRUE(MoveFileEx("D:\\base\\NEW.TMP", "D:\\BASE\\Old.txt",
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(Read("Base/old.txt"), "new");
  EXPECT_FALSE(Exists("Base/new.tmp"));

  // A new name, and a name that differs only in case.
  EXPECT_TRUE(MoveFile("D:\\Base\\old.txt", "D:\\Base\\moved.txt"));
  EXPECT_EQ(Read("Base/moved.txt"), "new");
  EXPECT_TRUE(MoveFile("D:\\Base\\moved.txt", "D:\\Base\\Moved.TXT"));
  EXPECT_EQ(Read("Base/Moved.TXT"), "new");
  EXPECT_FALSE(Exists("Base/moved.txt"));
}

TEST_F(FileOpsTest, MoveFileExFailures) {
  dir_.MakeDir("Base/folder");
  dir_.MakeFile("Base/locked.txt", "locked", 0444);
  struct Case {
    const char *from, *to;
    DWORD flags, error;
  } cases[] = {
      {"D:\\Base\\missing", "D:\\Base\\x", 0, ERROR_FILE_NOT_FOUND},
      {"D:\\No\\missing", "D:\\Base\\x", 0, ERROR_PATH_NOT_FOUND},
      {"D:\\Base\\new.tmp", "D:\\No\\x", 0, ERROR_PATH_NOT_FOUND},
      {"D:\\Base\\new.tmp", "D:\\Base\\folder", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {"D:\\Base\\new.tmp", "D:\\Base\\locked.txt", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {"D:\\Base\\new.tmp", "D:\\Base\\x", MOVEFILE_COPY_ALLOWED, ERROR_INVALID_PARAMETER},
      {"D:\\Base\\new.tmp", "D:\\Base\\x", MOVEFILE_DELAY_UNTIL_REBOOT, ERROR_INVALID_PARAMETER},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_FALSE(MoveFileEx(c.from, c.to, c.flags)) << c.from << " -> " << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(Read("Base/new.tmp"), "new");
  EXPECT_EQ(Read("Base/locked.txt"), "locked");
}

// The replacement takes the replaced file's name, owner and mode; what cannot be done leaves
// both files as they were.
TEST_F(FileOpsTest, ReplaceFileKeepsTheReplacedFilesOwnerAndMode) {
  ASSERT_EQ(chmod(Posix("Base/old.txt").c_str(), 0666), 0);
  ASSERT_EQ(chmod(Posix("Base/new.tmp").c_str(), 0600), 0);
  struct stat before, after;
  ASSERT_EQ(stat(Posix("Base/old.txt").c_str(), &before), 0);
  ASSERT_TRUE(ReplaceFile("D:\\Base\\old.txt", "D:\\Base\\new.tmp", NULL, REPLACEFILE_WRITE_THROUGH, NULL, NULL));
  EXPECT_EQ(Read("Base/old.txt"), "new");
  EXPECT_FALSE(Exists("Base/new.tmp"));
  ASSERT_EQ(stat(Posix("Base/old.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(after.st_uid, before.st_uid);

  struct Case {
    const char *replaced, *replacement, *backup;
    DWORD flags, error;
  } cases[] = {
      {"D:\\Base\\old.txt", "D:\\Base\\none.tmp", NULL, 0, ERROR_FILE_NOT_FOUND},
      {"D:\\Base\\none.txt", "D:\\Base\\other.tmp", NULL, 0, ERROR_FILE_NOT_FOUND},
      {"D:\\Base\\old.txt", "D:\\Base\\other.tmp", "D:\\Base\\old.bak", 0, ERROR_INVALID_PARAMETER},
      {"D:\\Base\\old.txt", "D:\\Base\\other.tmp", NULL, 0x100, ERROR_INVALID_PARAMETER},
      {"D:\\Base", "D:\\Base\\other.tmp", NULL, 0, ERROR_ACCESS_DENIED},
      {"D:\\Base\\locked.txt", "D:\\Base\\other.tmp", NULL, 0, ERROR_ACCESS_DENIED},
  };
  dir_.MakeFile("Base/other.tmp", "other");
  dir_.MakeFile("Base/locked.txt", "locked", 0444);
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_FALSE(ReplaceFile(c.replaced, c.replacement, c.backup, c.flags, NULL, NULL)) << c.replaced;
    EXPECT_EQ(GetLastError(), c.error) << c.replaced << " " << c.replacement;
  }
  EXPECT_EQ(Read("Base/old.txt"), "new");
  EXPECT_EQ(Read("Base/other.tmp"), "other");
  EXPECT_EQ(Read("Base/locked.txt"), "locked");

  // Another user's file: only the superuser can give the replacement its owner. Anyone else
  // fails, unless told to go on without merging.
  if (geteuid() != 0) return;
  ASSERT_EQ(chown(Posix("Base/old.txt").c_str(), 65534, 65534), 0);
  ASSERT_TRUE(ReplaceFile("D:\\Base\\old.txt", "D:\\Base\\other.tmp", NULL, 0, NULL, NULL));
  ASSERT_EQ(stat(Posix("Base/old.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
  ASSERT_EQ(chown(Posix("Base/old.txt").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(Posix("Base").c_str(), 0777), 0);
  ASSERT_EQ(setegid(65534), 0);
  ASSERT_EQ(seteuid(65534), 0);
  std::ofstream(Posix("Base/mine.tmp")) << "mine";
  const bool refused = !ReplaceFile("D:\\Base\\old.txt", "D:\\Base\\mine.tmp", NULL, 0, NULL, NULL);
  const DWORD error = GetLastError();
  const bool ignored =
      ReplaceFile("D:\\Base\\old.txt", "D:\\Base\\mine.tmp", NULL, REPLACEFILE_IGNORE_MERGE_ERRORS, NULL, NULL);
  ASSERT_EQ(seteuid(0), 0);
  ASSERT_EQ(setegid(0), 0);
  EXPECT_TRUE(refused);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(ignored);
  EXPECT_EQ(Read("Base/old.txt"), "mine");
}

TEST_F(FileOpsTest, DeleteFile) {
  EXPECT_TRUE(DeleteFile("D:\\BASE\\OLD.TXT"));
  EXPECT_FALSE(Exists("Base/old.txt"));
  dir_.MakeFile("Base/locked.txt", "", 0444);
  dir_.MakeDir("Base/folder");
  struct Case {
    const char *path;
    DWORD error;
  } cases[] = {
      {"D:\\Base\\old.txt", ERROR_FILE_NOT_FOUND},
      {"D:\\Nowhere\\old.txt", ERROR_PATH_NOT_FOUND},
      {"D:\\Base\\locked.txt", ERROR_ACCESS_DENIED},
      {"D:\\Base\\folder", ERROR_ACCESS_DENIED},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_FALSE(DeleteFile(c.path)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(Exists("Base/locked.txt"));
}

TEST_F(FileOpsTest, GetTempFileNameMakesUniqueEmptyFiles) {
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    char name[MAX_PATH];
    UINT number = GetTempFileName("D:\\base", "tavrik", 0, name);
    ASSERT_NE(number, 0u);
    char expected[MAX_PATH];
    snprintf(expected, sizeof expected, "D:\\base\\tav%X.TMP", number);
    EXPECT_STREQ(name, expected);
    EXPECT_LE(number, 0xFFFFu);
    names.insert(name);
    std::string posix;
    ASSERT_TRUE(kernel32::PlatformToPosix(name, &posix));
    struct stat st;
    ASSERT_EQ(stat(posix.c_str(), &st), 0) << posix;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
  }
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(FileOpsTest, GetTempFileNameWithANumberOnlyNamesIt) {
  char name[MAX_PATH];
  EXPECT_EQ(GetTempFileName("D:\\Base\\", "ab", 0x12AB, name), 0x12ABu);
  EXPECT_STREQ(name, "D:\\Base\\ab12AB.TMP");
  EXPECT_FALSE(Exists("Base/ab12AB.TMP"));

  SetLastError(0);
  EXPECT_EQ(GetTempFileName("D:\\Nowhere", "ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  std::string tooLong = "D:\\" + std::string(MAX_PATH - 16, 'n');
  EXPECT_EQ(GetTempFileName(tooLong.c_str(), "ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST_F(FileOpsTest, DevicesAreMarked) {
  DWORD attributes = GetFileAttributes("C:\\dev\\null");
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DEVICE);
  EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY));
  ASSERT_EQ(mkfifo(Posix("Base/pipe").c_str(), 0600), 0);
  EXPECT_TRUE(GetFileAttributes("D:\\Base\\pipe") & FILE_ATTRIBUTE_DEVICE);
  EXPECT_FALSE(GetFileAttributes("D:\\Base\\old.txt") & FILE_ATTRIBUTE_DEVICE);
}

}  // namespace
