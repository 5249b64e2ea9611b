// Context help through pointer movement over the main dialog: each hooked control shows the
// string with its ID on the status line, the dialog's surface "Ready...", and moving within one
// control or over the surface writes nothing again.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "fake_dirarada.h"
#include "program_fixture.h"
#include "statusbar.h"
#include "tavrik.h"

namespace {

using program::PointAt;
using program::StatusText;

class HelpTest : public program::MainDialogTest {
 protected:
  void PointAtMiddle(HWND window) {
    RECT rc;
    GetClientRect(window, &rc);
    PointAt(window, rc.right / 2, rc.bottom / 2);
  }
  void PointAtSurface() { PointAt(MainDialog, 160, 2); }  // above the controls, below the caption
  std::string HelpOf(int id) {
    char text[128];
    LoadString(GetModuleHandle(NULL), id, text, sizeof text);
    return text;
  }
};

TEST_F(HelpTest, StartsWithTheStartText) {
  EXPECT_EQ(StatusText(), "Move the mouse button over an item for help.");
  EXPECT_EQ(LastHelpId, NO_HELP_ID);
  EXPECT_EQ(ReadyShown, 0);
}

TEST_F(HelpTest, EachControlShowsItsOwnString) {
  PointAtMiddle(Item(IDCANCEL));
  EXPECT_EQ(StatusText(), "Press here to exit the program.");
  PointAtMiddle(Item(IDC_ABOUT));
  EXPECT_EQ(StatusText(), HelpOf(IDC_ABOUT));
  EXPECT_EQ(LastHelpId, IDC_ABOUT);
  for (int id : {IDC_SEARCH, IDC_DRIVES, IDC_DIRECTORY, IDC_FILEMASK, IDC_FILES, IDC_VIEWICONS, IDC_SUBDIRS,
                 IDC_DELETEGROUP, IDC_SAVEDESKTOP, IDC_RESTOREDESKTOP}) {
    PointAtMiddle(Item(id));
    EXPECT_EQ(StatusText(), HelpOf(id)) << id;
    EXPECT_EQ(ReadyShown, 0);
  }
}

TEST_F(HelpTest, ComboBoxEditAndButtonHaveTheirOwnTexts) {
  HWND combo = Item(IDC_GROUP);
  RECT rc;
  GetClientRect(combo, &rc);
  PointAt(combo, 10, rc.bottom / 2);
  EXPECT_EQ(StatusText(), HelpOf(IDC_GROUPEDIT));
  PointAt(combo, rc.right - 4, rc.bottom / 2);
  EXPECT_EQ(StatusText(), HelpOf(IDC_GROUP));
}

TEST_F(HelpTest, StatusBarOutsideItsFields) {
  HWND bar = Item(IDC_STATUSBAR);
  RECT bar_rc, field;
  GetWindowRect(bar, &bar_rc);
  GetWindowRect(StatusLine, &field);
  ASSERT_GT(field.top - bar_rc.top, 1);
  PointAt(bar, 1, 1);
  EXPECT_EQ(StatusText(), HelpOf(IDC_STATUSBAR));
  // Over the fields the status line stays as it is.
  PointAtMiddle(Item(IDCANCEL));
  PointAtMiddle(StatusLine);
  EXPECT_EQ(StatusText(), "Press here to exit the program.");
  PointAtMiddle(StatusClock);
  EXPECT_EQ(StatusText(), "Press here to exit the program.");
}

TEST_F(HelpTest, SurfaceShowsReadyAndBackOnTheControlItsHelp) {
  PointAtMiddle(Item(IDC_SEARCH));
  PointAtSurface();
  EXPECT_EQ(StatusText(), "Ready...");
  EXPECT_EQ(ReadyShown, 1);
  EXPECT_EQ(LastHelpId, NO_HELP_ID);
  PointAtMiddle(Item(IDC_SEARCH));
  EXPECT_EQ(StatusText(), HelpOf(IDC_SEARCH));
  EXPECT_EQ(ReadyShown, 0);
}

TEST_F(HelpTest, MovingWithinAControlOrTheSurfaceWritesNothingAgain) {
  PointAt(Item(IDC_FILES), 5, 5);
  SetWindowText(StatusLine, "progress");
  PointAt(Item(IDC_FILES), 30, 40);
  EXPECT_EQ(StatusText(), "progress");
  PointAtSurface();
  SetWindowText(StatusLine, "progress");
  PointAt(MainDialog, 170, 3);
  EXPECT_EQ(StatusText(), "progress");
}

TEST_F(HelpTest, DisabledButtonsCountAsTheSurface) {
  ASSERT_FALSE(IsWindowEnabled(Item(IDC_ADDFILES)));
  PointAtMiddle(Item(IDC_ABOUT));
  PointAtMiddle(Item(IDC_ADDFILES));
  EXPECT_EQ(StatusText(), "Ready...");
  PointAtMiddle(Item(IDC_ABOUT));
  PointAtMiddle(Item(IDC_LAUNCH));
  EXPECT_EQ(StatusText(), "Ready...");
}

TEST_F(HelpTest, LabelsAndCountersLeaveReady) {
  HWND label = ChildWindowFromPoint(MainDialog, POINT{12, 14});  // "D&irectory:"
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(GetDlgCtrlID(label), 65535);
  for (HWND window : {label, Item(IDC_FOUNDCOUNT), Item(IDC_SELCOUNT)}) {
    PointAtMiddle(Item(IDC_ABOUT));
    PointAtMiddle(window);
    EXPECT_EQ(StatusText(), "Ready...");
    EXPECT_EQ(LastHelpId, NO_HELP_ID);
  }
  // While no help shows, a label's ID equals the none value and changes nothing.
  SetWindowText(StatusLine, "progress");
  PointAtMiddle(label);
  EXPECT_EQ(StatusText(), "progress");
}

TEST_F(HelpTest, ControlWithoutAStringGetsTheFallbackText) {
  // The hook alone, without the dialog's rule that follows over a static control.
  SendMessage(Item(IDC_SELCOUNT), WM_NCHITTEST, 0, 0);
  EXPECT_EQ(StatusText(), "Unable to load ParentNotify string #1390");
  EXPECT_EQ(LastHelpId, IDC_SELCOUNT);
}

TEST_F(HelpTest, WindowsMadeLaterAndWindowsWithoutAnIdAreNotHooked) {
  WNDPROC hook = HelpSubclassProc;
  EXPECT_EQ((WNDPROC)GetWindowLongPtr(Item(IDC_STATUSBAR), GWLP_WNDPROC), hook);
  EXPECT_EQ((WNDPROC)GetWindowLongPtr(GetWindow(Item(IDC_GROUP), GW_CHILD), GWLP_WNDPROC), hook);
  EXPECT_NE((WNDPROC)GetWindowLongPtr(StatusLine, GWLP_WNDPROC), hook);
  EXPECT_NE((WNDPROC)GetWindowLongPtr(StatusClock, GWLP_WNDPROC), hook);
  HWND noId = CreateWindowEx(0, "Static", "x", WS_CHILD, 0, 0, 5, 5, MainDialog, NULL, NULL, NULL);
  WNDPROC before = (WNDPROC)GetWindowLongPtr(noId, GWLP_WNDPROC);
  EXPECT_TRUE(InstallHelpSubclass(noId, 0));
  EXPECT_EQ((WNDPROC)GetWindowLongPtr(noId, GWLP_WNDPROC), before);
  DestroyWindow(noId);
}

}  // namespace
