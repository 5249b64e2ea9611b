// Save Desktop: the exact bytes of the save file, overwriting, empty groups, the messages, and a
// failed save leaving the previous file as it was.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "desktop_fixture.h"

namespace {

using desktop_test::DesktopTest;
using desktop_test::kHeader;
using fake_dirarada::Fake;

class SaveTest : public DesktopTest {
 protected:
  void Save(const std::string &name, std::vector<int> boxAnswers = {}) {
    program::HandleDialogs({ChooseFile(PlatformPathOf(name))});
    program::AnswerBoxes(std::move(boxAnswers));
    Command(IDC_SAVEDESKTOP);
  }
  // Files may grow to 64 bytes only while the save runs: its writing fails as on a full disk.
  void SaveWithFilesOf64Bytes(const std::string &name) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit old, limit = {64, 64};
    getrlimit(RLIMIT_FSIZE, &old);
    limit.rlim_max = old.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    Save(name, {IDOK});
    setrlimit(RLIMIT_FSIZE, &old);
  }
  void OneGroupOfTwoItems(const std::string &lineEnd) {
    Fake().groupNames = "Main\r\n";
    Fake().contents["Main"] = "\"Main\",tavrik-u1.menu,2,1" + lineEnd +
                              "\"Editor\",\"C:\\TOOLS\\EDIT.EXE\",C:\\TOOLS,,0,0,0,0,0" + lineEnd +
                              "\"Calc\",\"C:\\CALC.EXE /x\",,C:\\CALC.ICO,10,20,1,1601,1" + lineEnd;
  }
};

TEST_F(SaveTest, BytesOfOneGroupOfTwoItems) {
  struct Case {
    const char *libraryLineEnd, *onDisk;
  } cases[] = {{"\n", "\r\n"}, {"\r\n", "\r\r\n"}};
  for (const Case &c : cases) {
    OneGroupOfTwoItems(c.libraryLineEnd);
    Save("desk.sav");
    std::string e = c.onDisk;
    EXPECT_EQ(Read("desk.sav"), std::string(kHeader) + "\"Main\",tavrik-u1.menu,2,1" + e +
                                    "\"Editor\",\"C:\\TOOLS\\EDIT.EXE\",C:\\TOOLS,,0,0,0,0,0" + e +
                                    "\"Calc\",\"C:\\CALC.EXE /x\",,C:\\CALC.ICO,10,20,1,1601,1" + e);
    EXPECT_TRUE(program::Boxes().empty());
    EXPECT_EQ(program::Dialogs().size(), 1u);
    program::Dialogs().clear();
  }
  // The group list was refreshed first; each group's contents asked once, by its name.
  EXPECT_EQ(fake_dirarada::CountOf("GetProgramNames"), 2);
  EXPECT_EQ(Fake().calls[0].function, "GetGroupNames");
  EXPECT_EQ(Fake().calls[1], (fake_dirarada::Call{"GetProgramNames", "Main"}));
}

TEST_F(SaveTest, OverwritesWithoutAQuestionAndSkipsNothingForEmptyGroups) {
  dir_.MakeFile("desk.sav", std::string(5000, 'o'));
  Fake().groupNames = "Empty\r\nGames (Common)\r\n";
  Fake().contents["Empty"] = "";
  Fake().contents["Games"] = "\"Games (Common)\",x,0\n";
  Save("desk.sav");
  EXPECT_TRUE(program::Boxes().empty());
  EXPECT_EQ(Read("desk.sav"), std::string(kHeader) + "\"Games (Common)\",x,0\r\n");
}

// A group's contents text longer than the work buffer is asked for again with room enough: a
// group of 200 items (more than 8192 bytes) is saved whole, and so are the groups beside it.
TEST_F(SaveTest, ContentsTextOfAnyLength) {
  std::string big = "\"Big\",tavrik-u1.menu,200,1\n", onDisk = "\"Big\",tavrik-u1.menu,200,1\r\n";
  for (int i = 0; i < 200; ++i) {
    std::string item = "\"Program " + std::to_string(i) + "\",\"C:\\APPS\\PROGRAM" + std::to_string(i) +
                       ".EXE\",C:\\APPS,C:\\APPS\\PROGRAM.EXE,0,0,0,0,0";
    big += item + "\n";
    onDisk += item + "\r\n";
  }
  ASSERT_GT(big.size(), 8192u);
  Fake().groupNames = "Small\r\nBig\r\n";
  Fake().contents["Small"] = "\"Small\",x,0\n";
  Fake().contents["Big"] = big;
  Save("desk.sav");
  EXPECT_TRUE(program::Boxes().empty()) << program::Boxes()[0].text;
  EXPECT_EQ(Read("desk.sav"), std::string(kHeader) + "\"Small\",x,0\r\n" + onDisk);
}

TEST_F(SaveTest, NoGroups) {
  Fake().groupNames = "";
  program::AnswerBoxes({IDOK});
  Command(IDC_SAVEDESKTOP);
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "There are no program groups defined in the Program Manager!");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONHAND | MB_OK));
  EXPECT_TRUE(program::Dialogs().empty());
}

TEST_F(SaveTest, CancelledDialogWritesNothing) {
  OneGroupOfTwoItems("\n");
  program::HandleDialogs({[](HWND dialog) { program::Click(dialog, IDCANCEL); }});
  Command(IDC_SAVEDESKTOP);
  EXPECT_TRUE(program::Boxes().empty());
  EXPECT_EQ(fake_dirarada::CountOf("GetProgramNames"), 0);
}

TEST_F(SaveTest, FileThatCannotBeOpened) {
  OneGroupOfTwoItems("\n");
  dir_.MakeFile("locked.sav", "old");
  chmod((dir_.path() + "/locked.sav").c_str(), 0444);
  for (const char *name : {"no-such-folder/desk.sav", "locked.sav"}) {
    program::ForgetBoxes();
    Save(name, {IDOK});
    ASSERT_EQ(program::Boxes().size(), 1u) << name;
    EXPECT_EQ(program::Boxes()[0].text, "The file could not be opened.");
    EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
  }
  EXPECT_EQ(Read("locked.sav"), "old");
}

TEST_F(SaveTest, FailedContentsLeaveThePreviousFile) {
  dir_.MakeFile("desk.sav", "previous");
  Fake().groupNames = "A\r\nB\r\n";
  Fake().contents["A"] = "\"A\",x,0\n";  // B has none: the call fails
  Save("desk.sav", {IDOK});
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "Could not get program names from Program Manager.");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONHAND | MB_OK));
  EXPECT_EQ(Read("desk.sav"), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);  // no file left beside it
}

TEST_F(SaveTest, WriteFailureIsReportedAndThePreviousFileKept) {
  OneGroupOfTwoItems("\n");
  dir_.MakeFile("desk.sav", "previous");
  SaveWithFilesOf64Bytes("desk.sav");
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "The desktop could not be written to the file. The file was left as it was.");
  EXPECT_EQ(Read("desk.sav"), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

// Runs the rest of a scope as an ordinary user: the superuser, whom no permission stops, takes
// the user "nobody" for it; anyone else already is one.
class AsOrdinaryUser {
 public:
  explicit AsOrdinaryUser(const std::string &folder) {
    if (geteuid() != 0) return;
    chmod(folder.c_str(), 0755);
    switched_ = setegid(65534) == 0 && seteuid(65534) == 0;
  }
  ~AsOrdinaryUser() {
    if (switched_) {
      EXPECT_EQ(seteuid(0), 0);
      EXPECT_EQ(setegid(0), 0);
    }
  }

 private:
  bool switched_ = false;
};

int FilesIn(const std::string &folder) {
  return int(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// The replaced file keeps its owner, group and mode; nothing is left beside it.
TEST_F(SaveTest, ReplacedFileKeepsItsOwnerAndMode) {
  OneGroupOfTwoItems("\n");
  const std::string path = dir_.path() + "/desk.sav";
  dir_.MakeFile("desk.sav", "previous");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const bool root = geteuid() == 0;
  if (root) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);  // another user's file
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  Save("desk.sav");
  EXPECT_TRUE(program::Boxes().empty());
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(Read("desk.sav").rfind(kHeader, 0), 0u);
  EXPECT_EQ(FilesIn(dir_.path()), 1);
}

// A file that the user may write in a folder that takes no new file is written in place; so is
// one whose owner a new file could not have, with the old text kept beside it meanwhile.
TEST_F(SaveTest, WritableFileIsWrittenInPlaceWhereItCannotBeReplaced) {
  OneGroupOfTwoItems("\n");
  dir_.MakeDir("closed", 0755);
  dir_.MakeFile("closed/desk.sav", "previous", 0666);
  dir_.MakeDir("open", 0777);
  dir_.MakeFile("open/desk.sav", "previous", 0666);
  const std::string closed = dir_.path() + "/closed", open = dir_.path() + "/open";
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(chmod((open + "/desk.sav").c_str(), 0666), 0);
  ASSERT_EQ(chmod((closed + "/desk.sav").c_str(), 0666), 0);
  ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
  const bool root = geteuid() == 0;
  struct stat before, after;
  ASSERT_EQ(stat((open + "/desk.sav").c_str(), &before), 0);
  {
    AsOrdinaryUser user(dir_.path());
    Save("closed/desk.sav");
    if (root) Save("open/desk.sav");  // a file of the superuser's that "nobody" may write
  }
  chmod(closed.c_str(), 0755);
  EXPECT_TRUE(program::Boxes().empty()) << program::Boxes()[0].text;
  EXPECT_EQ(Read("closed/desk.sav").rfind(kHeader, 0), 0u);
  EXPECT_EQ(FilesIn(closed), 1);
  if (!root) return;
  ASSERT_EQ(stat((open + "/desk.sav").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(Read("open/desk.sav").rfind(kHeader, 0), 0u);
  EXPECT_EQ(FilesIn(open), 1);
}

// A link stays a link, and the file it names gets the desktop; a failed writing in place puts
// the old text back.
TEST_F(SaveTest, LinkIsWrittenInPlaceAndAFailurePutsTheOldTextBack) {
  OneGroupOfTwoItems("\n");
  dir_.MakeFile("real.sav", "previous");
  const std::string link = dir_.path() + "/desk.sav";
  ASSERT_EQ(symlink("real.sav", link.c_str()), 0);
  Save("desk.sav");
  EXPECT_TRUE(program::Boxes().empty());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read("real.sav").rfind(kHeader, 0), 0u);

  dir_.MakeFile("real.sav", "previous");
  SaveWithFilesOf64Bytes("desk.sav");
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "The desktop could not be written to the file. The file was left as it was.");
  EXPECT_EQ(Read("real.sav"), "previous");
  EXPECT_EQ(FilesIn(dir_.path()), 2);
}

// The file being written beside the target is named for the save and its process; one that a
// killed save left is removed by the next save, one of a save still running is not.
TEST_F(SaveTest, TemporaryFilesAreNamedForTheirWriterAndStaleOnesRemoved) {
  OneGroupOfTwoItems("\n");
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const std::string stale = "~tavrik-save-" + std::to_string(dead) + ".tmp";
  const std::string running = "~tavrik-save-" + std::to_string(getppid()) + ".tmp";
  for (const std::string &name : {stale, running, std::string("~tavrik-save-x.tmp"), std::string("other.tmp")})
    dir_.MakeFile(name, "partial");
  std::vector<std::string> seen;
  Fake().fails = [&](const fake_dirarada::Call &call) {
    if (call.function == "GetProgramNames")
      for (const auto &entry : std::filesystem::directory_iterator(dir_.path()))
        seen.push_back(entry.path().filename().string());
    return false;
  };
  Save("desk.sav");
  EXPECT_TRUE(program::Boxes().empty());
  const std::string own = "~tavrik-save-" + std::to_string(getpid()) + ".tmp";
  EXPECT_NE(std::find(seen.begin(), seen.end(), own), seen.end());
  EXPECT_EQ(Read(stale), "<missing>");
  EXPECT_EQ(Read(running), "partial");
  EXPECT_EQ(Read("~tavrik-save-x.tmp"), "partial");
  EXPECT_EQ(Read("other.tmp"), "partial");
  EXPECT_EQ(Read(own), "<missing>");
  EXPECT_EQ(Read("desk.sav").rfind(kHeader, 0), 0u);
}

TEST_F(SaveTest, WriteFailureOnADevice) {
  OneGroupOfTwoItems("\n");
  program::HandleDialogs({ChooseFile(testsupport::PlatformPath("/dev/full"))});
  program::AnswerBoxes({IDOK});
  Command(IDC_SAVEDESKTOP);
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "The desktop could not be written to the file.");
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));  // still the device: nothing was put in its place
}

}  // namespace
