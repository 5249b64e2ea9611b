// The found table: an entry per found file with its first icon, the found count, the width
// estimate in 16-bit arithmetic, the full table stopping the search, and emptying it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "fake_dirarada.h"
#include "pe_builder.h"
#include "platform_path.h"
#include "program_fixture.h"
#include "search.h"
#include "tavrik.h"
#include "temp_folder.h"

namespace {

// The palette's index 1 is green and every pixel uses it, so the file holds one plain 32 x 32
// image of 4 bits.
testsupport::Bytes IcoFile() {
  testsupport::IconImageSpec s;
  s.palette = {0x000000, 0x00FF00};
  s.pixels.assign(32 * 32, 1);
  return testsupport::BuildIcoFile({{32, 32, 16, 1, 4, testsupport::BuildIconImage(s), 0}});
}

class FoundTableTest : public program::MainDialogTest {
 protected:
  // SendMessage returns only after the dialog has handled the message, so the record can live on
  // this stack. lstrcpyn cuts the path at 259 characters plus the terminator.
  void Found(const std::string &path) {
    WIN32_FIND_DATA record = {};
    lstrcpyn(record.cFileName, path.c_str(), sizeof record.cFileName);
    SendMessage(MainDialog, WM_FILEFOUND, 0, (LPARAM)&record);
  }
  std::string FoundCount() {
    char text[32] = "";
    GetDlgItemText(MainDialog, IDC_FOUNDCOUNT, text, sizeof text);
    return text;
  }
  testsupport::TempFolder dir_;
};

TEST_F(FoundTableTest, EntriesTakeThePathAndTheFirstIcon) {
  std::string icon = testsupport::PlatformPath(dir_.Write("tool.ico", IcoFile()));
  dir_.MakeFile("readme.exe", "not a program");
  std::string text = testsupport::PlatformPath(dir_.path() + "/readme.exe");
  Found(icon);
  Found(text);
  // A path that does not exist still takes an entry; only its icon stays null.
  Found("C:\\no\\such\\file.exe");
  ASSERT_EQ(FoundTable.Count, 3u);
  EXPECT_EQ(FoundCount(), "3");
  const AppEntry &first = FoundTable.Entries[0];
  EXPECT_STREQ(first.CommandLine, icon.c_str());
  ICONINFO info = {};
  // GetIconInfo succeeds only for a live icon, and it creates two bitmaps that the caller has to
  // delete.
  ASSERT_TRUE(GetIconInfo(first.Icon, &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(FoundTable.Entries[1].Icon, nullptr);  // not a file that holds icons
  EXPECT_EQ(FoundTable.Entries[2].Icon, nullptr);
  // Everything but the command line starts empty.
  for (const AppEntry &entry : {FoundTable.Entries[0], FoundTable.Entries[1]}) {
    EXPECT_STREQ(entry.Name, "");
    EXPECT_STREQ(entry.IconPath, "");
    EXPECT_STREQ(entry.StartupDir, "");
    EXPECT_EQ(entry.IconIndex + entry.XPos + entry.YPos + entry.HotKey + (DWORD)entry.Minimized, 0u);
  }
}

TEST_F(FoundTableTest, WidthEstimateIn16Bits) {
  DialogBaseUnitX = 8;
  IconWidth = 32;
  // 20 characters * 8 + 34 = 194, where the 34 is the icon's width of 32 plus 2.
  Found(std::string(20, 'p'));
  EXPECT_EQ(FoundTable.WidestExtent, 194);
  Found(std::string(5, 'p'));  // narrower: the widest stays
  EXPECT_EQ(FoundTable.WidestExtent, 194);
  // 259 * 253 + 34 = 65561, which 16 bits hold as 25: below the widest, so it stays.
  DialogBaseUnitX = 253;
  Found(std::string(259, 'p'));
  EXPECT_EQ(FoundTable.WidestExtent, 194);
  // 259 * 300 + 34 = 77734, held as 12198.
  DialogBaseUnitX = 300;
  Found(std::string(259, 'q'));
  EXPECT_EQ(FoundTable.WidestExtent, 12198);
  EXPECT_EQ(lstrlen(FoundTable.Entries[3].CommandLine), 259);  // a 259-character path fits whole
}

TEST_F(FoundTableTest, FullTableRefusesTheNextAndStopsTheSearch) {
  // The count is set by hand to 3998, one short of the limit, without filling the entries below
  // it.
  FoundTable.Count = MAX_FOUND - 1;
  SearchRunning = 1;
  Found("C:\\last.exe");
  EXPECT_EQ(FoundTable.Count, 3999u);
  EXPECT_EQ(FoundCount(), "3999");
  EXPECT_EQ(SearchRunning, 1);
  Found("C:\\one-too-many.exe");
  EXPECT_EQ(FoundTable.Count, 3999u);
  EXPECT_EQ(SearchRunning, 0);
  EXPECT_STREQ(FoundTable.Entries[MAX_FOUND - 1].CommandLine, "C:\\last.exe");
  // Those unfilled entries must not be counted any longer when the fixture is torn down.
  FoundTable.Count = 0;
}

TEST_F(FoundTableTest, EmptyingReleasesTheIcons) {
  std::string icon = testsupport::PlatformPath(dir_.Write("tool.ico", IcoFile()));
  Found(icon);
  Found(icon);
  // The handles are copied out first because the check needs them after the table is emptied. The
  // same file found twice must give two different icons, so that each entry releases its own.
  HICON first = FoundTable.Entries[0].Icon, second = FoundTable.Entries[1].Icon;
  ASSERT_TRUE(first && second && first != second);
  EmptyFoundTable();
  EXPECT_EQ(FoundTable.Count, 0u);
  EXPECT_EQ(FoundTable.WidestExtent, 0);
  ICONINFO info;
  // GetIconInfo fails on a destroyed icon, which shows that the release took place.
  EXPECT_FALSE(GetIconInfo(first, &info));
  EXPECT_FALSE(GetIconInfo(second, &info));
}

}  // namespace
