// The main dialog with the test DIRARADA: its initial state, the connect and its failure, the
// close with its retries and their bound, the routing of commands and owner-draw requests.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "display/headless/headless.h"
#include "display/keymap.h"
#include "fake_dirarada.h"
#include "program_fixture.h"
#include "progman.h"
#include "tavrik.h"

namespace {

using fake_dirarada::Fake;

class MainDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_dirarada::Reset();
    Fake().groupNames = "Main\r\nGames\r\nAccessories (Common)\r\n";
  }
  void TearDown() override { program::EndMainDialog(); }

  void Start() {
    ASSERT_TRUE(program::StartMainDialog());
    program::RunQueue();
  }
  HWND Item(int id) { return GetDlgItem(MainDialog, id); }
  std::string Text(int id) {
    char text[512] = "";
    GetDlgItemText(MainDialog, id, text, sizeof text);
    return text;
  }
  std::vector<std::string> ListItems(int id, UINT countMessage, UINT textMessage) {
    std::vector<std::string> items;
    LRESULT n = SendDlgItemMessage(MainDialog, id, countMessage, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char text[512] = "";
      SendDlgItemMessage(MainDialog, id, textMessage, i, (LPARAM)text);
      items.push_back(text);
    }
    return items;
  }
  // A click in the middle of a control, as the user makes it.
  void ClickOn(HWND window) {
    RECT rc;
    GetWindowRect(window, &rc);
    display::headless::Click((rc.left + rc.right) / 2, rc.top + 5);
    program::RunQueue();
  }
};

TEST_F(MainDialogTest, StartsFilledConnectedAndCentred) {
  Start();
  EXPECT_EQ(Text(IDC_FILEMASK), "*.EXE");
  char cwd[MAX_PATH];
  GetCurrentDirectory(sizeof cwd, cwd);
  EXPECT_EQ(Text(IDC_DIRECTORY), cwd);
  EXPECT_EQ(IsDlgButtonChecked(MainDialog, IDC_SUBDIRS), (UINT)BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_ADDFILES)));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_LAUNCH)));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_DIRECTORY)));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_SUBDIRS)));
  EXPECT_EQ(IsDlgButtonChecked(MainDialog, IDC_VIEWICONS), (UINT)BST_UNCHECKED);
  EXPECT_EQ(Text(IDC_SEARCH), "&Start Search");
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_DIRECTORY);
  EXPECT_EQ(DialogBaseUnitX, LOWORD(GetDialogBaseUnits()));

  // The drives alone, in the directory list's form, sorted, none selected.
  std::vector<std::string> drives = ListItems(IDC_DRIVES, LB_GETCOUNT, LB_GETTEXT);
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0], "[-c-]");
  for (size_t i = 0; i < drives.size(); ++i) {
    ASSERT_EQ(drives[i].size(), 5u);
    EXPECT_EQ(drives[i].substr(0, 2), "[-");
    EXPECT_EQ(drives[i].substr(3), "-]");
    if (i > 0) EXPECT_LT(drives[i - 1], drives[i]);
  }
  EXPECT_EQ(SendDlgItemMessage(MainDialog, IDC_DRIVES, LB_GETSELCOUNT, 0, 0), 0);

  // Connected once, the group names fetched, the combo box sorted with nothing chosen.
  std::vector<fake_dirarada::Call> calls = {{"Connect", ""}, {"GetGroupNames", ""}};
  EXPECT_EQ(Fake().calls, calls);
  std::vector<std::string> groups = {"Accessories", "Games", "Main"};
  EXPECT_EQ(ListItems(IDC_GROUP, CB_GETCOUNT, CB_GETLBTEXT), groups);
  EXPECT_EQ(Text(IDC_GROUP), "");
  EXPECT_TRUE(program::Boxes().empty());

  RECT frame;
  GetWindowRect(MainDialog, &frame);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  EXPECT_EQ(frame.left, GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2);
  EXPECT_EQ(frame.top, GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2);
}

TEST_F(MainDialogTest, SystemMenuGreysMaximizeAndSize) {
  Start();
  HMENU menu = GetSystemMenu(MainDialog, FALSE);
  EXPECT_TRUE(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MainDialogTest, ConnectFailureIsReportedAndEndsTheProgram) {
  Fake().fails = [](const fake_dirarada::Call &call) { return call.function == "Connect"; };
  ASSERT_TRUE(program::StartMainDialog());
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "Could not connect to Program Manager");
  EXPECT_EQ(program::Boxes()[0].caption, "Tavrik");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONHAND | MB_OK));
  EXPECT_EQ(program::Boxes()[0].owner, MainDialog);
  EXPECT_TRUE(program::RunQueue());
  EXPECT_EQ(program::QuitCode, 0);
  EXPECT_FALSE(IsWindowVisible(MainDialog));
  EXPECT_EQ(fake_dirarada::CountOf("Disconnect"), 1);
  EXPECT_EQ(fake_dirarada::CountOf("GetGroupNames"), 0);
}

TEST_F(MainDialogTest, EveryWayOfClosingHidesDisconnectsAndQuits) {
  struct Way {
    const char *name;
    void (*close)(HWND dialog);
  } ways[] = {
      {"Esc", [](HWND) { display::headless::TypeKey(display::keysym::kEscape); }},
      {"Exit", [](HWND dialog) { SendMessage(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); }},
      {"system menu Close", [](HWND dialog) { PostMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4", [](HWND) {
         display::headless::InjectKey(display::keysym::kAltL, true);
         display::headless::TypeKey(display::keysym::kF1 + 3);
         display::headless::InjectKey(display::keysym::kAltL, false);
       }},
  };
  for (const Way &way : ways) {
    fake_dirarada::Reset();
    Start();
    way.close(MainDialog);
    EXPECT_TRUE(program::RunQueue()) << way.name;
    EXPECT_EQ(program::QuitCode, 0) << way.name;
    EXPECT_FALSE(IsWindowVisible(MainDialog)) << way.name;
    EXPECT_EQ(fake_dirarada::CountOf("Disconnect"), 1) << way.name;
    program::EndMainDialog();
  }
}

TEST_F(MainDialogTest, FailedDisconnectIsRetriedUntilItSucceeds) {
  Start();
  int failures = 2;
  Fake().fails = [&](const fake_dirarada::Call &call) { return call.function == "Disconnect" && failures-- > 0; };
  PostMessage(MainDialog, WM_CLOSE, 0, 0);
  DWORD start = GetTickCount();
  EXPECT_TRUE(program::RunQueue());
  EXPECT_GE(GetTickCount() - start, 200u);  // 100 ms between attempts
  EXPECT_EQ(fake_dirarada::CountOf("Disconnect"), 3);
  EXPECT_FALSE(IsWindowVisible(MainDialog));
}

TEST_F(MainDialogTest, CloseRetriesAreBounded) {
  Start();
  Fake().fails = [](const fake_dirarada::Call &call) { return call.function == "Disconnect"; };
  PostMessage(MainDialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program::RunQueue());
  EXPECT_EQ(program::QuitCode, 0);
  EXPECT_EQ(fake_dirarada::CountOf("Disconnect"), MAX_CLOSE_ATTEMPTS);
  MSG left;
  EXPECT_FALSE(PeekMessage(&left, MainDialog, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
}

TEST_F(MainDialogTest, DriveSelectionGreysTheDirectoryControls) {
  Start();
  HWND drives = Item(IDC_DRIVES);
  ClickOn(drives);  // selects the first drive
  ASSERT_EQ(SendMessage(drives, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_DIRECTORY)));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_SUBDIRS)));
  ClickOn(drives);  // deselects it again
  ASSERT_EQ(SendMessage(drives, LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_DIRECTORY)));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_SUBDIRS)));
}

TEST_F(MainDialogTest, EnterInAnEditDoesNothing) {
  Start();
  for (int id : {IDC_DIRECTORY, IDC_FILEMASK}) {
    SetFocus(Item(id));
    size_t callsBefore = Fake().calls.size();
    display::headless::TypeKey(display::keysym::kReturn);
    EXPECT_FALSE(program::RunQueue());
    EXPECT_TRUE(IsWindowVisible(MainDialog));
    EXPECT_EQ(Fake().calls.size(), callsBefore);
    EXPECT_TRUE(program::Boxes().empty());
    EXPECT_EQ(Text(IDC_FILEMASK), "*.EXE");
  }
}

TEST_F(MainDialogTest, RoutingAnswers) {
  Start();
  MEASUREITEMSTRUCT measure = {};
  measure.CtlID = IDC_DRIVES;
  measure.itemHeight = 7;
  EXPECT_EQ(MainDlgProc(MainDialog, WM_MEASUREITEM, IDC_DRIVES, (LPARAM)&measure), TRUE);
  EXPECT_EQ(measure.itemHeight, 7u);
  DRAWITEMSTRUCT draw = {};
  draw.CtlID = IDC_DRIVES;
  EXPECT_EQ(MainDlgProc(MainDialog, WM_DRAWITEM, IDC_DRIVES, (LPARAM)&draw), TRUE);
  EXPECT_EQ(MainDlgProc(MainDialog, WM_TIMER, 7, 0), TRUE);
  // Commands that are not the dialog's, and drive-list notices other than a selection change.
  EXPECT_EQ(MainDlgProc(MainDialog, WM_COMMAND, IDOK, 0), FALSE);
  EXPECT_EQ(MainDlgProc(MainDialog, WM_COMMAND, MAKEWPARAM(IDC_GROUP, CBN_SELCHANGE), 0), FALSE);
  EXPECT_EQ(MainDlgProc(MainDialog, WM_COMMAND, MAKEWPARAM(IDC_DRIVES, LBN_DBLCLK), 0), FALSE);
  EXPECT_EQ(MainDlgProc(MainDialog, WM_COMMAND, MAKEWPARAM(IDC_FILES, LBN_SETFOCUS), 0), FALSE);
  EXPECT_EQ(MainDlgProc(MainDialog, WM_USER + 77, 0, 0), FALSE);
  EXPECT_EQ(MainDlgProc(MainDialog, WM_NCHITTEST, 0, 0), FALSE);
}

TEST_F(MainDialogTest, SecondPressOfAddFilesClearsTheRunningFlag) {
  Start();
  AddRunning = 1;  // as while an add runs and pumps
  SendMessage(MainDialog, WM_COMMAND, IDC_ADDFILES, 0);
  EXPECT_EQ(AddRunning, 0);
  EXPECT_TRUE(program::Boxes().empty());
  // A press while idle runs an add (here it ends at its first question) and ends with the flag
  // clear and the combo box refilled.
  SetDlgItemText(MainDialog, IDC_GROUP, "typed");
  program::AnswerBoxes({IDNO});
  SendMessage(MainDialog, WM_COMMAND, IDC_ADDFILES, 0);
  EXPECT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(AddRunning, 0);
  EXPECT_EQ(Text(IDC_GROUP), "");
  EXPECT_EQ(SendDlgItemMessage(MainDialog, IDC_GROUP, CB_GETCOUNT, 0, 0), 3);
}

}  // namespace
