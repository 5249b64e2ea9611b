// The search over fixture trees: directory mode with and without subdirectories, drive mode
// over a drive table of the test's own, stopping by a click taken while the search pumps, the
// messages, the current directory kept, paths too long to record, links not followed.
#include <gtest/gtest.h>
#include <windows.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/headless/headless.h"
#include "fake_dirarada.h"
#include "kernel32/paths.h"
#include "pe_builder.h"
#include "platform_path.h"
#include "program_fixture.h"
#include "search.h"
#include "tavrik.h"
#include "temp_folder.h"

namespace {

using Paths = std::vector<std::string>;

class SearchTest : public program::MainDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MainDialogTest::SetUp());
    root_ = testsupport::PlatformPath(dir_.path());
    GetCurrentDirectory(sizeof before_, before_);
  }
  void TearDown() override {
    MainDialogTest::TearDown();
    kernel32::SetMountInfoForTesting(nullptr);
    SetCurrentDirectory(before_);
  }

  void Search(const std::string &directory, const char *mask = "*.EXE", bool subdirectories = true) {
    SetDlgItemText(MainDialog, IDC_DIRECTORY, directory.c_str());
    SetDlgItemText(MainDialog, IDC_FILEMASK, mask);
    CheckDlgButton(MainDialog, IDC_SUBDIRS, subdirectories ? BST_CHECKED : BST_UNCHECKED);
    Press();
  }
  void Press() {
    SendMessage(Item(IDC_SEARCH), BM_CLICK, 0, 0);
    program::RunQueue();
  }
  // The table's paths relative to the fixture's root.
  Paths Found() {
    Paths paths;
    for (DWORD i = 0; i < FoundTable.Count; ++i) {
      std::string path = FoundTable.Entries[i].CommandLine;
      paths.push_back(path.rfind(root_, 0) == 0 ? path.substr(root_.size()) : path);
    }
    return paths;
  }
  // The list holds one item per entry, in table order, item data = index, and the entry's path
  // as the item's text (what a screen reader reads).
  void ExpectListMatchesTable() {
    HWND files = Item(IDC_FILES);
    ASSERT_EQ(SendMessage(files, LB_GETCOUNT, 0, 0), (LRESULT)FoundTable.Count);
    for (DWORD i = 0; i < FoundTable.Count; ++i) {
      ASSERT_EQ(SendMessage(files, LB_GETITEMDATA, i, 0), (LRESULT)i);
      char text[MAX_PATH] = "";
      SendMessage(files, LB_GETTEXT, i, (LPARAM)text);
      ASSERT_STREQ(text, FoundTable.Entries[i].CommandLine);
    }
  }
  std::string CurrentDirectory() {
    char cwd[MAX_PATH];
    GetCurrentDirectory(sizeof cwd, cwd);
    return cwd;
  }
  void ExpectIdle() {
    EXPECT_EQ(SearchRunning, 0);
    EXPECT_EQ(Text(IDC_SEARCH), "&Start Search");
    EXPECT_EQ(program::StatusText(), "Ready...");
    EXPECT_EQ(LastHelpId, NO_HELP_ID);
  }

  testsupport::TempFolder dir_;
  std::string root_;
  char before_[MAX_PATH];
};

TEST_F(SearchTest, DirectoryWithAndWithoutSubdirectories) {
  dir_.MakeFile("a.exe");
  dir_.MakeFile("B.EXE");
  dir_.MakeFile("c.txt");
  dir_.MakeDir("sub");
  dir_.MakeFile("sub/d.Exe");
  dir_.MakeDir("sub/deeper");
  dir_.MakeFile("sub/deeper/e.exe");
  dir_.MakeDir(".hidden");
  dir_.MakeFile(".hidden/f.exe");

  Search(root_, "*.EXE", false);
  Paths top = Found();
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (Paths{"\\B.EXE", "\\a.exe"}));
  ExpectListMatchesTable();
  ExpectIdle();

  Search(root_);
  Paths all = Found();
  ASSERT_EQ(all.size(), 5u);
  // The directory's own matches first, then each subdirectory's, depth first.
  std::vector<std::string> first(all.begin(), all.begin() + 2);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (Paths{"\\B.EXE", "\\a.exe"}));
  auto at = [&](const std::string &p) { return std::find(all.begin(), all.end(), p) - all.begin(); };
  EXPECT_EQ(at("\\sub\\deeper\\e.exe"), at("\\sub\\d.Exe") + 1);
  EXPECT_LT(at("\\.hidden\\f.exe"), 5);
  ExpectListMatchesTable();
  EXPECT_EQ(Text(IDC_FOUNDCOUNT), "5");
  // Everything found is selected, ready to add.
  EXPECT_EQ(Text(IDC_SELCOUNT), "5");
  EXPECT_EQ(SendMessage(Item(IDC_FILES), LB_GETSELCOUNT, 0, 0), 5);
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_ADDFILES)));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_LAUNCH)));
  EXPECT_EQ(GetFocus(), Item(IDC_ADDFILES));
  EXPECT_EQ(CurrentDirectory(), before_);
  ExpectIdle();
  EXPECT_TRUE(program::Boxes().empty());
}

TEST_F(SearchTest, InvalidOrEmptyDirectory) {
  dir_.MakeFile("a.exe");
  Search(root_);
  ASSERT_EQ(FoundTable.Count, 1u);
  for (std::string directory : {root_ + "\\missing", std::string(""), root_ + "\\a.exe", std::string(300, 'x')}) {
    program::ForgetBoxes();
    Search(directory);
    ASSERT_EQ(program::Boxes().size(), 1u) << directory;
    EXPECT_EQ(program::Boxes()[0].text, "Invalid directory specified");
    EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
    EXPECT_EQ(GetFocus(), Item(IDC_DIRECTORY));
    DWORD start = 0, end = 0;
    SendMessage(Item(IDC_DIRECTORY), EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, (DWORD)GetWindowTextLength(Item(IDC_DIRECTORY)));
    EXPECT_EQ(FoundTable.Count, 0u);
    EXPECT_EQ(SendMessage(Item(IDC_FILES), LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Text(IDC_FOUNDCOUNT), "0");
    EXPECT_EQ(Text(IDC_SELCOUNT), "0");
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_ADDFILES)));
    EXPECT_EQ(CurrentDirectory(), before_);
    ExpectIdle();
  }
}

TEST_F(SearchTest, NothingFound) {
  dir_.MakeFile("readme.txt");
  program::AnswerBoxes({IDOK});
  Search(root_);
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "No files found");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
  EXPECT_EQ(SendMessage(Item(IDC_FILES), LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Text(IDC_FOUNDCOUNT), "0");
  EXPECT_EQ(Text(IDC_SELCOUNT), "0");
  ExpectIdle();
}

TEST_F(SearchTest, StarDotStarListsEachDirectorysDotEntries) {
  dir_.MakeDir("sub");
  dir_.MakeFile("sub/x.dat");
  Search(root_, "*.*");
  Paths found = Found();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Paths{"\\.", "\\..", "\\sub", "\\sub\\.", "\\sub\\..", "\\sub\\x.dat"}));
}

TEST_F(SearchTest, MaskWithADirectoryIsRefusedAndKeepsTheResults) {
  dir_.MakeFile("a.exe");
  Search(root_);
  ASSERT_EQ(FoundTable.Count, 1u);
  for (const char *mask : {"sub\\*.exe", "C:*.exe", "../*.exe"}) {
    program::ForgetBoxes();
    Search(root_, mask);
    ASSERT_EQ(program::Boxes().size(), 1u) << mask;
    EXPECT_EQ(program::Boxes()[0].text, "The file mask must be a file name pattern without a directory, such as *.EXE.");
    EXPECT_EQ(GetFocus(), Item(IDC_FILEMASK));
    EXPECT_EQ(FoundTable.Count, 1u);
    ExpectListMatchesTable();
  }
}

TEST_F(SearchTest, PathsTooLongToRecordAreSkippedWhole) {
  // The root's platform path plus a 200-character folder leaves less than 60 characters.
  std::string longDir(200, 'd');
  ASSERT_LT(root_.size() + 1 + longDir.size(), 250u);
  std::string fits(258 - root_.size() - 1 - longDir.size() - 1 - 4, 'f');
  dir_.MakeDir(longDir);
  dir_.MakeFile(longDir + "/" + fits + ".exe");          // 258 characters: recorded
  dir_.MakeFile(longDir + "/" + fits + "gg.exe");        // 260: passed over
  dir_.MakeDir(longDir + "/" + std::string(60, 's'));    // a folder too long to enter
  dir_.MakeFile(longDir + "/" + std::string(60, 's') + "/in.exe");
  Search(root_);
  Paths found = Found();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "\\" + longDir + "\\" + fits + ".exe");
  EXPECT_EQ(CurrentDirectory(), before_);
}

TEST_F(SearchTest, LinksAndMountPointsAreNotFollowed) {
  dir_.MakeFile("a.exe");
  dir_.MakeDir("sub");
  dir_.MakeFile("sub/b.exe");
  ASSERT_EQ(symlink(dir_.path().c_str(), (dir_.path() + "/sub/loop").c_str()), 0);
  ASSERT_EQ(symlink((dir_.path() + "/sub").c_str(), (dir_.path() + "/other").c_str()), 0);
  Search(root_);
  Paths found = Found();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Paths{"\\a.exe", "\\sub\\b.exe"}));
}

TEST_F(SearchTest, OddFilesNeitherStopNorCrashTheSearch) {
  dir_.MakeFile("broken.exe", "MZ\x90\x00 not really a program");
  dir_.MakeFile("bad\xff" "name.exe");
  dir_.MakeFile("z.exe");
  ASSERT_EQ(symlink("/nowhere/at/all", (dir_.path() + "/dangling.exe").c_str()), 0);
  dir_.MakeDir("sub");
  ASSERT_EQ(symlink("/nowhere", (dir_.path() + "/sub/deadlink").c_str()), 0);
  Search(root_);
  Paths found = Found();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Paths{"\\bad\xff" "name.exe", "\\broken.exe", "\\dangling.exe", "\\z.exe"}));
  for (DWORD i = 0; i < FoundTable.Count; ++i) EXPECT_EQ(FoundTable.Entries[i].Icon, nullptr);
}

// A search that finds more files than the table holds stops at 3999 and says on the status line
// that the rest were not listed; exactly 3999 files, or a later smaller search, end with Ready.
TEST_F(SearchTest, FullTableStopsAtTheLimitAndSaysSo) {
  const std::string full = "The list is full: only the first 3999 files found are listed.";
  for (int i = 0; i < MAX_FOUND; ++i) dir_.MakeFile("f" + std::to_string(i) + ".exe");
  Search(root_);
  EXPECT_EQ(FoundTable.Count, 3999u);
  EXPECT_EQ(program::StatusText(), "Ready...") << "nothing was left out";
  dir_.MakeFile("more1.exe");
  dir_.MakeFile("more2.exe");
  Search(root_);
  EXPECT_EQ(FoundTable.Count, 3999u);
  EXPECT_EQ(Text(IDC_FOUNDCOUNT), "3999");
  ExpectListMatchesTable();
  EXPECT_TRUE(program::Boxes().empty());
  EXPECT_EQ(SearchRunning, 0);
  EXPECT_EQ(Text(IDC_SEARCH), "&Start Search");
  EXPECT_EQ(program::StatusText(), full);
  EXPECT_LE(full.size(), 79u) << "the status line shows 79 characters";
  EXPECT_EQ(LastHelpId, NO_HELP_ID);
  dir_.MakeDir("few");
  dir_.MakeFile("few/one.exe");
  Search(root_ + "\\few");
  EXPECT_EQ(FoundTable.Count, 1u);
  ExpectIdle();
}

// A Linux name holding a backslash is listed (the backslash standing as U+F05C), also below a
// folder whose name holds one, and the path recorded names the file.
TEST_F(SearchTest, NamesWithABackslashAreFound) {
  const std::string standIn = "\xEF\x81\x9C";
  dir_.MakeFile("back\\slash.exe");
  dir_.MakeDir("in\\dir");
  dir_.MakeFile("in\\dir/plain.exe");
  Search(root_);
  Paths found = Found();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Paths{"\\back" + standIn + "slash.exe", "\\in" + standIn + "dir\\plain.exe"}));
  ExpectListMatchesTable();
  for (DWORD i = 0; i < FoundTable.Count; ++i)
    EXPECT_NE(GetFileAttributes(FoundTable.Entries[i].CommandLine), INVALID_FILE_ATTRIBUTES)
        << FoundTable.Entries[i].CommandLine;
}

TEST_F(SearchTest, SecondSearchReleasesTheFirstsIcons) {
  testsupport::IconImageSpec s;
  s.palette = {0, 0x00FF00};
  s.pixels.assign(32 * 32, 1);
  dir_.Write("app.ico", testsupport::BuildIcoFile({{32, 32, 16, 1, 4, testsupport::BuildIconImage(s), 0}}));
  Search(root_, "*.ico");
  ASSERT_EQ(FoundTable.Count, 1u);
  HICON first = FoundTable.Entries[0].Icon;
  ASSERT_NE(first, nullptr);
  Search(root_, "*.ico");
  ICONINFO info;
  EXPECT_FALSE(GetIconInfo(first, &info));
  ASSERT_TRUE(GetIconInfo(FoundTable.Entries[0].Icon, &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST_F(SearchTest, ViewToggleDuringTheSearchKeepsOneItemPerEntry) {
  for (const char *folder : {"a", "b", "c"}) {
    dir_.MakeDir(folder);
    for (int i = 0; i < 3; ++i) dir_.MakeFile(std::string(folder) + "/x" + std::to_string(i) + ".exe");
  }
  // A click on View Icons, taken when the search first pumps, with part of the table found.
  RECT rc;
  GetWindowRect(Item(IDC_VIEWICONS), &rc);
  display::headless::Click(rc.left + 5, (rc.top + rc.bottom) / 2);
  Search(root_);
  EXPECT_EQ(ShowIcons, 1);
  EXPECT_EQ(FoundTable.Count, 9u);
  ExpectListMatchesTable();
  EXPECT_EQ(SendMessage(Item(IDC_FILES), LB_GETITEMHEIGHT, 8, 0), IconHeight);
}

// Drives D: and E: of the test's own drive table stand in fixture folders.
class DriveSearchTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    dir_.MakeDir("d");
    dir_.MakeDir("e");
    std::string table = "28 1 254:0 / / rw - ext4 /dev/vda rw\n40 28 8:17 / " + dir_.path() +
                        "/d rw - ext4 /dev/sdb1 rw\n41 28 8:33 / " + dir_.path() + "/e rw - ext4 /dev/sdc1 rw\n";
    kernel32::SetMountInfoForTesting(table.c_str());
    char pattern[] = "*.*";
    DlgDirList(MainDialog, pattern, IDC_DRIVES, 0, DDL_DRIVES | DDL_EXCLUSIVE);
    HWND drives = Item(IDC_DRIVES);
    ASSERT_EQ(SendMessage(drives, LB_GETCOUNT, 0, 0), 3);
    SendMessage(drives, LB_SETSEL, TRUE, 1);  // [-d-]
    SendMessage(drives, LB_SETSEL, TRUE, 2);  // [-e-]
    SendMessage(MainDialog, WM_COMMAND, MAKEWPARAM(IDC_DRIVES, LBN_SELCHANGE), (LPARAM)drives);
    ASSERT_FALSE(IsWindowEnabled(Item(IDC_DIRECTORY)));
    dir_.MakeFile("d/one.exe");
    dir_.MakeDir("d/sub");
    dir_.MakeFile("d/sub/two.exe");
    dir_.MakeFile("e/three.exe");
    dir_.MakeDir("e/sub");
    dir_.MakeFile("e/sub/four.exe");
    dir_.MakeDir("e/sub2");
    dir_.MakeFile("e/sub2/five.exe");
  }
  bool Selected(int position) { return SendMessage(Item(IDC_DRIVES), LB_GETSEL, position, 0) > 0; }
  // A click on Start Search, queued now and taken when the search next pumps.
  void QueueClickOnSearch() {
    RECT rc;
    GetWindowRect(Item(IDC_SEARCH), &rc);
    display::headless::Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
};

TEST_F(DriveSearchTest, FromTheLastDriveToTheFirstWithSubdirectories) {
  // The directory text and the check box are not used for drives.
  SetDlgItemText(MainDialog, IDC_DIRECTORY, "C:\\no\\such\\place");
  CheckDlgButton(MainDialog, IDC_SUBDIRS, BST_UNCHECKED);
  Press();
  Paths found;
  for (DWORD i = 0; i < FoundTable.Count; ++i) found.push_back(FoundTable.Entries[i].CommandLine);
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[0], "E:\\three.exe");
  std::vector<std::string> fromE(found.begin() + 1, found.begin() + 3);
  std::sort(fromE.begin(), fromE.end());
  EXPECT_EQ(fromE, (Paths{"E:\\sub2\\five.exe", "E:\\sub\\four.exe"}));
  EXPECT_EQ(found[3], "D:\\one.exe");
  EXPECT_EQ(found[4], "D:\\sub\\two.exe");
  EXPECT_FALSE(Selected(1));
  EXPECT_FALSE(Selected(2));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_DIRECTORY)));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_SUBDIRS)));
  EXPECT_EQ(CurrentDirectory(), before_);
  EXPECT_TRUE(program::Boxes().empty());
}

TEST_F(DriveSearchTest, StopLeavesTheDrivesNotYetSearchedSelected) {
  // Two clicks: the first stops the search; the second comes while it unwinds and is ignored.
  QueueClickOnSearch();
  QueueClickOnSearch();
  Press();
  Paths found;
  for (DWORD i = 0; i < FoundTable.Count; ++i) found.push_back(FoundTable.Entries[i].CommandLine);
  ASSERT_GE(found.size(), 2u);
  ASSERT_LE(found.size(), 3u);
  EXPECT_EQ(found[0], "E:\\three.exe");
  for (const std::string &path : found) EXPECT_EQ(path[0], 'E') << path;
  EXPECT_FALSE(Selected(2));
  EXPECT_TRUE(Selected(1));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_DIRECTORY)));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_SUBDIRS)));
  ExpectListMatchesTable();
  EXPECT_EQ(CurrentDirectory(), before_);
  ExpectIdle();
}

}  // namespace
