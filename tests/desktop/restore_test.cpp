// Restore Desktop: the groups of a save file listed with their settings, the replay's exact
// commands, the delete question, the refusals of foreign and damaged files, and the clean-up.
#include "desktop_fixture.h"
#include "desktop.h"
#include "search.h"
#include "statusbar.h"
#include "display/headless/headless.h"
#include "display/keymap.h"

namespace {

using desktop_test::AddOf;
using desktop_test::DesktopTest;
using desktop_test::Group;
using desktop_test::ItemLine;
using desktop_test::kHeader;
using fake_dirarada::Fake;
using Texts = std::vector<std::string>;

const int kReplayButtons[] = {IDC_SEARCH, IDC_ADDFILES, IDC_ABOUT, IDC_DELETEGROUP,
                              IDC_SAVEDESKTOP, IDC_RESTOREDESKTOP, IDC_LAUNCH};
// The five of them that do not depend on the found list's selection.
const int kAlwaysEnabled[] = {IDC_SEARCH, IDC_ABOUT, IDC_DELETEGROUP, IDC_SAVEDESKTOP, IDC_RESTOREDESKTOP};

class RestoreTest : public DesktopTest {
 protected:
  // Restores the file, working the choice dialog with `choose` (which ends it).
  void Restore(const std::string &bytes, program::DialogAction choose, std::vector<int> boxAnswers = {}) {
    Write("desk.sav", bytes);
    program::HandleDialogs({ChooseFile(PlatformPathOf("desk.sav")), std::move(choose)});
    program::AnswerBoxes(std::move(boxAnswers));
    Command(IDC_RESTOREDESKTOP);
  }
  // The choice dialog's rows: names and settings as the dialog keeps them.
  static std::vector<std::pair<std::string, int>> Rows(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_GROUP);
    auto *table = (const RestoreGroup *)GetWindowLongPtr(list, GWLP_USERDATA);
    std::vector<std::pair<std::string, int>> rows;
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT k = 0; k < n && table; ++k) rows.push_back({table[k].Name, table[k].Setting});
    return rows;
  }
  static program::DialogAction Press(int id, std::vector<std::pair<std::string, int>> *rows = nullptr) {
    return [id, rows](HWND dialog) {
      if (rows) *rows = Rows(dialog);
      program::Click(dialog, id);
    };
  }
  static void DoubleClickRow(HWND dialog, int row) {
    HWND list = GetDlgItem(dialog, IDC_GROUP);
    RECT rc;
    SendMessage(list, LB_GETITEMRECT, row, (LPARAM)&rc);
    POINT p = {rc.left + 10, (rc.top + rc.bottom) / 2};
    ClientToScreen(list, &p);
    display::headless::Click(p.x, p.y);
    display::headless::Click(p.x, p.y);
    MSG message;
    while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessage(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
      }
    }
  }
  // After a restore five buttons are enabled, and Add Files and Launch follow the found list's
  // selection (none here: both greyed).
  void ExpectButtonsEnabled(int selected = 0) {
    for (int id : kAlwaysEnabled) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(MainDialog, id))) << id;
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(MainDialog, IDC_ADDFILES)) != FALSE, selected != 0);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(MainDialog, IDC_LAUNCH)) != FALSE, selected == 1);
  }
  int Selected() { return (int)SendDlgItemMessage(MainDialog, IDC_FILES, LB_GETSELCOUNT, 0, 0); }
  // A found list of `count` entries with the first `selected` of them selected.
  void FoundList(int count, int selected) {
    HWND files = GetDlgItem(MainDialog, IDC_FILES);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    FoundTable.Count = count;
    for (int k = 0; k < count; ++k) {
      lstrcpy(FoundTable.Entries[k].CommandLine, "C:\\APP.EXE");
      AddFoundItem(files, k);
      SendMessage(files, LB_SETSEL, k < selected, k);
    }
    FilesSelectionChanged(MainDialog);
  }
};

TEST_F(RestoreTest, SaveThenRestoreGivesBackEveryGroup) {
  Fake().groupNames = "Main\r\nGames (Common)\r\n";
  Fake().contents["Main"] = Group("Main", 2) + ItemLine("Editor", "C:\\ED.EXE") + ItemLine("Calc");
  Fake().contents["Games"] = Group("Games (Common)", 1) + ItemLine("Chess", "C:\\GAMES\\CHESS.EXE /easy");
  program::HandleDialogs({ChooseFile(PlatformPathOf("desk.sav"))});
  Command(IDC_SAVEDESKTOP);
  ASSERT_TRUE(program::Boxes().empty());

  Fake().groupNames = "";  // gone since
  Fake().calls.clear();
  std::vector<std::pair<std::string, int>> rows;
  program::HandleDialogs({ChooseFile(PlatformPathOf("desk.sav")), Press(IDOK, &rows)});
  Command(IDC_RESTOREDESKTOP);
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{{"Main", RESTORE_COMMON}, {"Games", RESTORE_COMMON}}));
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Main)]", AddOf("Editor", "C:\\ED.EXE"), AddOf("Calc"),
                                              "[CreateGroup(Games)]", AddOf("Chess", "C:\\GAMES\\CHESS.EXE /easy")}));
  EXPECT_TRUE(program::Boxes().empty());
  ExpectButtonsEnabled();
  EXPECT_EQ(fake_dirarada::CountOf("GetGroupNames"), 2);  // before the first pass and at the end
}

TEST_F(RestoreTest, OnlyTheFirst500GroupsAreListed) {
  std::string file = kHeader;
  for (int i = 0; i < 501; ++i) file += Group("G" + std::to_string(i), 1) + ItemLine("x");
  std::vector<std::pair<std::string, int>> rows;
  Restore(file, Press(IDCANCEL, &rows));
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_EQ(rows.back().first, "G499");
}

TEST_F(RestoreTest, ExistingGroupsDefaultToDontRestoreAndDoubleClicksCycle) {
  Fake().groupNames = "Main\r\n";
  std::vector<int> seen;
  Restore(std::string(kHeader) + Group("New", 0) + Group("Main", 0), [&](HWND dialog) {
    auto settingOfMain = [&] { return Rows(dialog)[1].second; };
    seen.push_back(Rows(dialog)[0].second);
    seen.push_back(settingOfMain());
    for (int i = 0; i < 3; ++i) {
      DoubleClickRow(dialog, 1);
      seen.push_back(settingOfMain());
    }
    program::Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(seen, (std::vector<int>{RESTORE_COMMON, RESTORE_SKIP, RESTORE_COMMON, RESTORE_USER, RESTORE_SKIP}));
}

// The keyboard does what a double click does: Space or Enter on the focused row steps its
// setting; Enter on the Restore button still ends the dialog and restores. The help text says
// so, and still fits its two lines.
TEST_F(RestoreTest, SpaceOrEnterOnTheFocusedRowCycleItsSetting) {
  Fake().groupNames = "Main\r\n";
  std::vector<int> seen;
  std::string help;
  int helpHeight = 0, helpRoom = 0;
  auto key = [](HWND dialog, UINT keysym) {
    display::headless::InjectKey(keysym, true);
    display::headless::InjectKey(keysym, false);
    MSG message;
    while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessage(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
      }
    }
  };
  Restore(std::string(kHeader) + Group("New", 0) + Group("Main", 0),
          [&](HWND dialog) {
            HWND list = GetDlgItem(dialog, IDC_GROUP);
            HWND text = GetDlgItem(dialog, IDC_RESTORETEXT);
            char buffer[256];
            GetWindowText(text, buffer, sizeof buffer);
            help = buffer;
            RECT room, need;
            GetClientRect(text, &room);
            need = room;
            HDC dc = GetDC(text);
            HGDIOBJ old = SelectObject(dc, (HFONT)SendMessage(dialog, WM_GETFONT, 0, 0));
            DrawText(dc, buffer, -1, &need, DT_CALCRECT | DT_WORDBREAK);
            SelectObject(dc, old);
            ReleaseDC(text, dc);
            helpHeight = need.bottom - need.top;
            helpRoom = room.bottom - room.top;

            SetFocus(list);
            SendMessage(list, LB_SETCARETINDEX, 1, FALSE);
            seen.push_back(Rows(dialog)[1].second);
            for (UINT k : {display::keysym::kSpace, display::keysym::kReturn, display::keysym::kSpace}) {
              key(dialog, k);
              ASSERT_TRUE(IsWindow(dialog)) << "a key on the list ended the dialog";
              seen.push_back(Rows(dialog)[1].second);
            }
            EXPECT_EQ(Rows(dialog)[0].second, RESTORE_COMMON) << "only the focused row changes";
            key(dialog, display::keysym::kSpace);  // Main: Common, to be restored
            SetFocus(GetDlgItem(dialog, IDOK));
            key(dialog, display::keysym::kReturn);
          },
          {IDNO});
  EXPECT_EQ(seen, (std::vector<int>{RESTORE_SKIP, RESTORE_COMMON, RESTORE_USER, RESTORE_SKIP}));
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(New)]", "[CreateGroup(Main)]"}));
  EXPECT_NE(help.find("or press Space"), std::string::npos) << help;
  EXPECT_LE(helpHeight, helpRoom) << help;
}

// With no row to change, Enter on the list ends the dialog as Restore does (the replay, of
// nothing, then leaves Ready on the status line).
TEST_F(RestoreTest, EnterOnAnEmptyListEndsTheDialog) {
  Restore(kHeader, [](HWND dialog) {
    SetFocus(GetDlgItem(dialog, IDC_GROUP));
    display::headless::InjectKey(display::keysym::kReturn, true);
    display::headless::InjectKey(display::keysym::kReturn, false);
  });
  EXPECT_EQ(program::StatusText(), "Ready...");
  ExpectButtonsEnabled();
}

TEST_F(RestoreTest, CancelSendsNothingAndAddFilesAndLaunchFollowTheSelection) {
  ASSERT_FALSE(IsWindowEnabled(GetDlgItem(MainDialog, IDC_ADDFILES)));
  Restore(std::string(kHeader) + Group("New", 1) + ItemLine("x"), Press(IDCANCEL));
  EXPECT_TRUE(fake_dirarada::Commands().empty());
  ExpectButtonsEnabled();
}

// After a replay as after a cancel: Add Files with any selection, Launch with exactly one.
TEST_F(RestoreTest, AfterTheReplayAddFilesAndLaunchFollowTheSelection) {
  struct Case {
    int count, selected;
    int choice;
  } cases[] = {{0, 0, IDOK}, {2, 1, IDOK}, {2, 2, IDOK}, {2, 0, IDOK}, {2, 1, IDCANCEL}, {3, 2, IDCANCEL}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " of " << c.count << " selected, choice " << c.choice);
    FoundList(c.count, c.selected);
    Restore(std::string(kHeader) + Group("New", 1) + ItemLine("x"), Press(c.choice));
    ExpectButtonsEnabled(c.selected);
    EXPECT_EQ(Selected(), c.selected);
  }
  FoundTable.Count = 0;
}

// The replay paints its progress on the status line as it goes (the status line is read when
// each command is carried out), and reads Ready when it ends.
TEST_F(RestoreTest, ReplayShowsItsProgressOnTheStatusLine) {
  Texts seen;
  bool painted = true;
  Fake().onExecute = [&](const std::string &) {
    seen.push_back(program::StatusText());
    painted = painted && !GetUpdateRect(StatusLine, NULL, FALSE);
  };
  Restore(std::string(kHeader) + Group("Office", 2) + ItemLine("a") + ItemLine("b") + Group("Games", 1) +
              ItemLine("c"),
          Press(IDOK));
  ASSERT_FALSE(seen.empty());
  seen.erase(seen.begin());  // before the first group is made: the text from before the restore
  EXPECT_TRUE(painted) << "the status line waited for a message loop to paint it";
  EXPECT_EQ(seen, (Texts{"Restoring Office: 0 of 2 items...", "Restoring Office: 1 of 2 items...",
                         "Restoring Office: 2 of 2 items...", "Restoring Games: 0 of 1 items..."}));
  EXPECT_EQ(program::StatusText(), "Ready...");
  EXPECT_EQ(LastHelpId, NO_HELP_ID);
}

TEST_F(RestoreTest, ReplayDisablesTheButtonsWhileItRuns) {
  bool disabled = true, exitEnabled = false;
  Fake().onExecute = [&](const std::string &) {
    for (int id : kReplayButtons) disabled = disabled && !IsWindowEnabled(GetDlgItem(MainDialog, id));
    exitEnabled = IsWindowEnabled(GetDlgItem(MainDialog, IDCANCEL));
  };
  Restore(std::string(kHeader) + Group("New", 1) + ItemLine("x"), Press(IDOK));
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(exitEnabled);
  ExpectButtonsEnabled();
}

TEST_F(RestoreTest, SkippedGroupsItemsArePassedOver) {
  Restore(std::string(kHeader) + Group("A", 1) + ItemLine("a") + Group("B", 2) + ItemLine("b1") + ItemLine("b2") +
              Group("C", 1) + ItemLine("c"),
          [](HWND dialog) {
            DoubleClickRow(dialog, 1);  // B: Common -> User
            DoubleClickRow(dialog, 1);  //    User -> Don't restore
            DoubleClickRow(dialog, 2);  // C: Common -> User
            program::Click(dialog, IDOK);
          });
  EXPECT_EQ(fake_dirarada::Commands(),
            (Texts{"[CreateGroup(A)]", AddOf("a"), "[CreateGroup(C,0)]", AddOf("c")}));
}

TEST_F(RestoreTest, DeleteQuestionForAnExistingGroup) {
  struct Case {
    int answer;
    Texts commands;
  } cases[] = {
      {IDNO, {"[CreateGroup(Main)]", AddOf("x")}},
      {IDYES, {"[DeleteGroup(Main)]", "[CreateGroup(Main)]", AddOf("x")}},
  };
  for (const Case &c : cases) {
    Fake().groupNames = "Main\r\n";
    Fake().calls.clear();
    program::ForgetBoxes();
    Restore(std::string(kHeader) + Group("Main", 1) + ItemLine("x"),
            [](HWND dialog) {
              DoubleClickRow(dialog, 0);  // Don't restore -> Common
              program::Click(dialog, IDOK);
            },
            {c.answer});
    ASSERT_EQ(program::Boxes().size(), 1u);
    EXPECT_EQ(program::Boxes()[0].text, "The group Main already exists. Do you want to delete it first ?");
    EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONQUESTION | MB_YESNO));
    EXPECT_EQ(fake_dirarada::Commands(), c.commands);
  }
}

TEST_F(RestoreTest, TwoGroupsOfOneNewNameAreNotAskedAbout) {
  Restore(std::string(kHeader) + Group("Twin", 1) + ItemLine("one") + Group("Twin", 1) + ItemLine("two"), Press(IDOK));
  EXPECT_TRUE(program::Boxes().empty());
  EXPECT_EQ(fake_dirarada::Commands(),
            (Texts{"[CreateGroup(Twin)]", AddOf("one"), "[CreateGroup(Twin)]", AddOf("two")}));
}

TEST_F(RestoreTest, ForeignFilesAreRefused) {
  for (std::string file : {std::string("TAVRIK DESKTOP SAVE FILE\r\n") + Group("A", 0),
                           std::string("Tavrik Desktop Save File"), std::string(""),
                           std::string("Tavrik Desktop Save File \r\n")}) {
    program::ForgetBoxes();
    program::Dialogs().clear();
    Restore(file, Press(IDOK), {IDOK});
    ASSERT_EQ(program::Boxes().size(), 1u) << file;
    EXPECT_EQ(program::Boxes()[0].text, "The file you selected was not saved by Tavrik!");
    EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONHAND | MB_OK));
    EXPECT_EQ(program::Dialogs().size(), 1u);  // the file dialog only
  }
  EXPECT_TRUE(fake_dirarada::Commands().empty());
  EXPECT_EQ(fake_dirarada::CountOf("GetGroupNames"), 0);
}

TEST_F(RestoreTest, DamagedFilesAreRefusedBeforeAnythingIsSent) {
  struct Case {
    std::string body;
    unsigned line;
  } cases[] = {
      {"\"A\",x\r\n", 2},                                               // a group line of two fields
      {"\"" + std::string(256, 'n') + "\",x,0\r\n", 2},                 // a name too long for its slot
      {Group("A", 40000), 2},                                           // a count beyond 32767
      {Group("A", 1) + "\"a\",\"C:\\A.EXE\",,,0,0,0,0\r\n", 3},         // an item line of eight fields
      {Group("A", 1) + ItemLine("a", "C:\\" + std::string(300, 'p')), 3},  // a command line too long
      {Group("A", 1) + ItemLine(std::string(1100, 'l')), 3},            // a line too long to read whole
      {Group("A", 2) + ItemLine("a"), 4},                               // an item line missing
      // Numbers out of their fields' ranges: none is cut to fit.
      {Group("A", 2) + ItemLine("a") + "\"b\",\"C:\\B.EXE\",,,99999999999999,0,0,0,0\r\n", 4},
      {Group("A", 1) + "\"b\",\"C:\\B.EXE\",,,0,-2147483649,0,0,0\r\n", 3},
      {Group("A", 1) + "\"b\",\"C:\\B.EXE\",,,0,0,4294967296,0,0\r\n", 3},
      {Group("A", 1) + "\"b\",\"C:\\B.EXE\",,,0,0,0,-1,0\r\n", 3},
      {Group("A", 1) + "\"b\",\"C:\\B.EXE\",,,0,0,0,0,7\r\n", 3},
      {Group("A", 1) + "\"b\",\"C:\\B.EXE\",,,0,0,0,0,99999999999999999999999\r\n", 3},
  };
  for (const Case &c : cases) {
    program::ForgetBoxes();
    program::Dialogs().clear();
    Restore(kHeader + c.body, Press(IDOK), {IDOK});
    ASSERT_EQ(program::Boxes().size(), 1u) << c.body.substr(0, 60);
    EXPECT_EQ(program::Boxes()[0].text,
              "The file you selected cannot be restored: line " + std::to_string(c.line) + " is damaged.");
    EXPECT_EQ(program::Dialogs().size(), 1u);
  }
  EXPECT_TRUE(fake_dirarada::Commands().empty());
}

TEST_F(RestoreTest, RefusedItemOrGroupEndsTheReplay) {
  Restore(std::string(kHeader) + Group("A", 3) + ItemLine("a1") + ItemLine("a(2)") + ItemLine("a3") + Group("B", 0),
          Press(IDOK), {IDOK});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(A)]", AddOf("a1")}));
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text,
            "Could not add program.\n\nThe group \"A\" was restored without 2 of its 3 items, from \"a(2)\" on. "
            "The group chosen after it was not restored.");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
  ExpectButtonsEnabled();

  Fake().calls.clear();
  program::ForgetBoxes();
  Restore(std::string(kHeader) + Group("A", 0) + Group("B[1]", 1) + ItemLine("b") + Group("C", 0), Press(IDOK),
          {IDOK, IDOK});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(A)]"}));
  ASSERT_EQ(program::Boxes().size(), 2u);
  EXPECT_EQ(program::Boxes()[0].text, "Failed to Create/Delete the Program Manager Group");
  EXPECT_EQ(program::Boxes()[1].text, "Could not create group.");
}

// The numbers go to Program Manager as the file writes them; an unsigned form of a negative
// position, as older files may hold, is the same 32-bit value.
TEST_F(RestoreTest, NumbersAreRestoredAsWritten) {
  Restore(std::string(kHeader) + Group("A", 2) + "\"a\",\"C:\\A.EXE\",,,-5,2147483647,-2,4294967295,0\r\n" +
              "\"b\",\"C:\\B.EXE\",,,4294967291,-2147483648,0,0,1\r\n",
          Press(IDOK));
  EXPECT_EQ(fake_dirarada::Commands(),
            (Texts{"[CreateGroup(A)]", "[AddItem(C:\\A.EXE,a,,-2,-5,2147483647,,4294967295,0)]",
                   "[AddItem(C:\\B.EXE,b,,0,-5,-2147483648,,0,1)]"}));
  EXPECT_TRUE(program::Boxes().empty());
}

TEST_F(RestoreTest, ParseLines) {
  RestoreGroup group = {};
  ASSERT_TRUE(ParseGroupLine("\"Accessories (Common)\",c1.menu, -3,7\r\n", &group));
  EXPECT_STREQ(group.Name, "Accessories");
  EXPECT_EQ(group.ItemCount, -3);
  AppEntry entry = {};
  ASSERT_TRUE(ParseItemLine("\"Ed\",\"C:\\ED.EXE\",C:\\,C:\\ED.ICO,4294967295,-1,2,1601,1\r\r\n", &entry));
  EXPECT_STREQ(entry.Name, "Ed");
  EXPECT_STREQ(entry.CommandLine, "C:\\ED.EXE");
  EXPECT_STREQ(entry.StartupDir, "C:\\");
  EXPECT_STREQ(entry.IconPath, "C:\\ED.ICO");
  EXPECT_EQ(entry.XPos, 4294967295u);
  EXPECT_EQ(entry.YPos, 4294967295u);
  EXPECT_EQ(entry.IconIndex, 2u);
  EXPECT_EQ(entry.HotKey, 1601u);
  EXPECT_EQ(entry.Minimized, 1);
}

}  // namespace
