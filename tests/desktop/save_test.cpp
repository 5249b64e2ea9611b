// Save Desktop: the exact bytes of the save file, overwriting, empty groups, the messages, and a
// failed save leaving the previous file as it was.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "desktop_fixture.h"

namespace {

using desktop_test::DesktopTest;
using fake_dirarada::Fake;

const char kHeader[] = "Tavrik Desktop Save File\r\n";

class SaveTest : public DesktopTest {
 protected:
  void Save(const std::string &name, std::vector<int> boxAnswers = {}) {
    program::HandleDialogs({ChooseFile(PlatformPathOf(name))});
    program::AnswerBoxes(std::move(boxAnswers));
    Command(IDC_SAVEDESKTOP);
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
  // Files may grow to 64 bytes only: the save's writing fails as on a full disk.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old, limit = {64, 64};
  getrlimit(RLIMIT_FSIZE, &old);
  limit.rlim_max = old.rlim_max;
  setrlimit(RLIMIT_FSIZE, &limit);
  Save("desk.sav", {IDOK});
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "The desktop could not be written to the file. The file was left as it was.");
  EXPECT_EQ(Read("desk.sav"), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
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
