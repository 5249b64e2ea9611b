// Add Files with the test DIRARADA: the exact commands sent and the selection left, through the
// confirm, add-item and details dialogs as a user works them, with stops, failures and a close.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "display/headless/headless.h"
#include "display/keymap.h"
#include "fake_dirarada.h"
#include "platform_path.h"
#include "program_fixture.h"
#include "progman.h"
#include "search.h"
#include "tavrik.h"
#include "temp_folder.h"

namespace {

using fake_dirarada::Fake;
using program::Click;
using program::DialogAction;
using Texts = std::vector<std::string>;

class AddFilesTest : public program::MainDialogTest {
 protected:
  void BeforeStart() override { Fake().groupNames = "Tools\r\nGames\r\n"; }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MainDialogTest::SetUp());
    for (const char *name : {"a.exe", "b.exe", "c.exe"}) dir_.MakeFile(name);
    SetDlgItemText(MainDialog, IDC_DIRECTORY, testsupport::PlatformPath(dir_.path()).c_str());
    SendMessage(Item(IDC_SEARCH), BM_CLICK, 0, 0);
    program::RunQueue();
    ASSERT_EQ(FoundTable.Count, 3u);
    // The files in table order, whatever order the folder listed them in.
    for (DWORD i = 0; i < 3; ++i) paths_.push_back(FoundTable.Entries[i].CommandLine);
    SetDlgItemText(MainDialog, IDC_GROUP, "Tools");
    Fake().calls.clear();
  }

  void Press(std::vector<DialogAction> actions, std::vector<int> boxAnswers = {}) {
    SetFocus(Item(IDC_ADDFILES));  // as a click on it leaves it
    program::HandleDialogs(std::move(actions));
    program::AnswerBoxes(std::move(boxAnswers));
    SendMessage(MainDialog, WM_COMMAND, MAKEWPARAM(IDC_ADDFILES, BN_CLICKED), (LPARAM)Item(IDC_ADDFILES));
    program::RunQueue();
  }
  std::string Add(int k) { return "[AddItem(" + paths_[k] + ",,,0,0,0,,0,0)]"; }
  std::vector<int> Selected() {
    std::vector<int> selected;
    for (int i = 0; i < 3; ++i)
      if (SendMessage(Item(IDC_FILES), LB_GETSEL, i, 0) > 0) selected.push_back(i);
    return selected;
  }
  void ExpectRunEnded() {
    EXPECT_EQ(Text(IDC_ADDFILES), "Add &Files");
    EXPECT_EQ(program::StatusText(), "Ready...");
    EXPECT_EQ(LastHelpId, NO_HELP_ID);
    EXPECT_EQ(AddRunning, 0);
  }
  void FailFirst(const std::string &command) {
    auto failed = std::make_shared<bool>(false);
    Fake().fails = [command, failed](const fake_dirarada::Call &call) {
      if (*failed || call.function != "Execute" || call.text != command) return false;
      return *failed = true;
    };
  }

  static DialogAction Confirm(bool confirmEach) {
    return [confirmEach](HWND dialog) {
      CheckDlgButton(dialog, IDC_CONFIRMEACH, confirmEach ? BST_CHECKED : BST_UNCHECKED);
      Click(dialog, IDOK);
    };
  }
  // An IDD_ADDITEM action: records the group it shows, optionally types another, clicks.
  DialogAction AddItem(int button, const char *group = nullptr) {
    return [this, button, group](HWND dialog) {
      char shown[GROUP_NAME_SIZE] = "";
      GetDlgItemText(dialog, IDC_GROUP, shown, sizeof shown);
      groupsShown_.push_back(shown);
      char application[MAX_PATH] = "";
      GetDlgItemText(dialog, IDC_APPLICATION, application, sizeof application);
      applicationsShown_.push_back(application);
      if (group) SetDlgItemText(dialog, IDC_GROUP, group);
      Click(dialog, button);
    };
  }

  testsupport::TempFolder dir_;
  Texts paths_, groupsShown_, applicationsShown_;
};

TEST_F(AddFilesTest, ThreeEntriesAtOnce) {
  Press({Confirm(false)});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Tools)]", Add(0), Add(1), Add(2)}));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Text(IDC_SELCOUNT), "0");
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_ADDFILES)));  // the buttons follow the selection
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_LAUNCH)));
  EXPECT_EQ(GetFocus(), Item(IDC_FILES));  // handed on by the disabled Add Files
  EXPECT_EQ(program::Dialogs(), (Texts{"Tavrik"}));
  EXPECT_TRUE(program::Boxes().empty());
  EXPECT_EQ(fake_dirarada::CountOf("GetGroupNames"), 1);
  EXPECT_EQ(Text(IDC_GROUP), "");  // the combo box refilled after the run
  EXPECT_EQ(GetActiveWindow(), MainDialog);
  ExpectRunEnded();
}

TEST_F(AddFilesTest, SkipThenAddAll) {
  Press({Confirm(true), AddItem(IDC_SKIP), AddItem(IDC_ADDALL, "Other")});
  EXPECT_EQ(fake_dirarada::Commands(),
            (Texts{"[CreateGroup(Tools)]", "[CreateGroup(Other)]", Add(1), Add(2)}));
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  EXPECT_EQ(Text(IDC_SELCOUNT), "1");
  EXPECT_EQ(applicationsShown_, (Texts{paths_[0], paths_[1]}));
  EXPECT_EQ(ConfirmEach, 1);
  // The next run's confirm dialog shows Confirm each checked.
  UINT checked = BST_UNCHECKED;
  SetDlgItemText(MainDialog, IDC_GROUP, "Tools");
  Press({[&](HWND dialog) {
    checked = IsDlgButtonChecked(dialog, IDC_CONFIRMEACH);
    Click(dialog, IDCANCEL);
  }});
  EXPECT_EQ(checked, (UINT)BST_CHECKED);
  ExpectRunEnded();
}

TEST_F(AddFilesTest, AddWithAnotherGroupForOneEntry) {
  Press({Confirm(true), AddItem(IDC_ADD, "Other"), AddItem(IDC_ADD), AddItem(IDC_SKIP)});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Tools)]", "[CreateGroup(Other)]", Add(0),
                                              "[CreateGroup(Tools)]", Add(1)}));
  EXPECT_EQ(groupsShown_, (Texts{"Tools", "Tools", "Tools"}));
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_LAUNCH)));  // one left selected
}

TEST_F(AddFilesTest, FailedAddThenAnotherGroupTakesTheLaterEntries) {
  FailFirst(Add(0));
  Press({Confirm(false), AddItem(IDC_ADD, "Other")}, {IDOK});
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "Failed to add the application. Press Ok to select a new group.");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OKCANCEL));
  EXPECT_EQ(fake_dirarada::Commands(),
            (Texts{"[CreateGroup(Tools)]", Add(0), "[CreateGroup(Other)]", Add(0), Add(1), Add(2)}));
  EXPECT_TRUE(Selected().empty());
}

TEST_F(AddFilesTest, FailedAddCancelStopsTheRun) {
  FailFirst(Add(0));
  Press({Confirm(false)}, {IDCANCEL});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Tools)]", Add(0)}));
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  ExpectRunEnded();
}

TEST_F(AddFilesTest, CancelInTheAddDialogEndsTheRun) {
  Press({Confirm(true), AddItem(IDC_ADD), AddItem(IDCANCEL)});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Tools)]", "[CreateGroup(Tools)]", Add(0)}));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Text(IDC_SELCOUNT), "2");
  ExpectRunEnded();
}

TEST_F(AddFilesTest, CancelInTheConfirmDialogStoresConfirmEach) {
  ConfirmEach = 1;
  Press({[](HWND dialog) {
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CONFIRMEACH), (UINT)BST_CHECKED);
    CheckDlgButton(dialog, IDC_CONFIRMEACH, BST_UNCHECKED);
    Click(dialog, IDCANCEL);
  }});
  EXPECT_EQ(ConfirmEach, 0);
  EXPECT_TRUE(fake_dirarada::Commands().empty());
  EXPECT_EQ(Text(IDC_ADDFILES), "Add &Files");
}

// Details: every property typed; an empty X position reads 0.
DialogAction EditDetails(bool ok, std::string shownX = "0") {
  return [ok, shownX](HWND dialog) {
    char x[16] = "";
    GetDlgItemText(dialog, IDC_XPOS, x, sizeof x);
    EXPECT_EQ(x, shownX);  // the entry's value as it stood
    SetDlgItemText(dialog, IDC_CMDLINE, "C:\\Tools\\edit.exe /n");
    SetDlgItemText(dialog, IDC_ITEMNAME, "Editor");
    SetDlgItemText(dialog, IDC_ICONFILE, "C:\\Tools\\edit.ico");
    SetDlgItemText(dialog, IDC_ICONINDEX, "3");
    SetDlgItemText(dialog, IDC_XPOS, "");
    SetDlgItemText(dialog, IDC_YPOS, "-5");  // not an unsigned number: 0
    SetDlgItemText(dialog, IDC_STARTDIR, "C:\\Work");
    SetDlgItemText(dialog, IDC_HOTKEY, "1601");
    CheckDlgButton(dialog, IDC_MINIMIZED, BST_CHECKED);
    Click(dialog, ok ? IDOK : IDCANCEL);
  };
}

TEST_F(AddFilesTest, DetailsOkThenAdd) {
  std::string shownAfterDetails;
  FoundTable.Entries[0].XPos = 77;
  Press({Confirm(true),
         [&](HWND dialog) {
           program::HandleNext(EditDetails(true, "77"));
           Click(dialog, IDC_DETAILS);
           char text[MAX_PATH] = "";
           GetDlgItemText(dialog, IDC_APPLICATION, text, sizeof text);
           shownAfterDetails = text;
           Click(dialog, IDC_ADD);
         },
         AddItem(IDC_SKIP), AddItem(IDC_SKIP)});
  EXPECT_EQ(shownAfterDetails, "C:\\Tools\\edit.exe /n");
  EXPECT_EQ(fake_dirarada::Commands(),
            (Texts{"[CreateGroup(Tools)]", "[CreateGroup(Tools)]",
                   "[AddItem(C:\\Tools\\edit.exe /n,Editor,C:\\Tools\\edit.ico,3,0,0,C:\\Work,1601,1)]"}));
  const AppEntry &entry = FoundTable.Entries[0];
  EXPECT_STREQ(entry.Name, "Editor");
  EXPECT_EQ(entry.XPos, 0u);
  EXPECT_EQ(entry.Minimized, 1);
  EXPECT_EQ(program::Dialogs(), (Texts{"Tavrik", "Tavrik", "Tavrik Details", "Tavrik", "Tavrik"}));
}

TEST_F(AddFilesTest, DetailsOkThenSkipKeepsTheTablesEntry) {
  AppEntry before = FoundTable.Entries[0];
  Press({Confirm(true),
         [](HWND dialog) {
           program::HandleNext(EditDetails(true));
           Click(dialog, IDC_DETAILS);
           Click(dialog, IDC_SKIP);
         },
         AddItem(IDC_SKIP), AddItem(IDC_SKIP)});
  EXPECT_STREQ(FoundTable.Entries[0].CommandLine, before.CommandLine);
  EXPECT_STREQ(FoundTable.Entries[0].Name, "");
  EXPECT_EQ(FoundTable.Entries[0].HotKey, 0u);
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Tools)]"}));
}

TEST_F(AddFilesTest, DetailsCancelChangesNothing) {
  Press({Confirm(true),
         [](HWND dialog) {
           program::HandleNext(EditDetails(false));
           Click(dialog, IDC_DETAILS);
           Click(dialog, IDC_ADD);
         },
         AddItem(IDC_SKIP), AddItem(IDC_SKIP)});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Tools)]", "[CreateGroup(Tools)]", Add(0)}));
}

TEST_F(AddFilesTest, StopPressDuringTheRun) {
  // The user's second press, made while the first item is added and taken when the run pumps.
  Fake().onExecute = [this](const std::string &command) {
    if (command != Add(0)) return;
    RECT rc;
    GetWindowRect(Item(IDC_ADDFILES), &rc);
    display::headless::Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  };
  Press({Confirm(false)});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Tools)]", Add(0)}));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  ExpectRunEnded();
}

TEST_F(AddFilesTest, CloseDuringTheRunEndsItAndTheProgram) {
  Fake().onExecute = [this](const std::string &command) {
    if (command == Add(0)) PostMessage(MainDialog, WM_CLOSE, 0, 0);
  };
  Press({Confirm(false)});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Tools)]", Add(0)}));
  // Nothing is sent after the conversation was closed; the quit message ends the program.
  EXPECT_EQ(Fake().calls.back().function, "Disconnect");
  EXPECT_EQ(program::QuitCode, 0);
  EXPECT_FALSE(IsWindowVisible(MainDialog));
}

TEST_F(AddFilesTest, NothingSelected) {
  SelectAllFiles(MainDialog, 0);
  Press({}, {IDNO});
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "You have not selected any programs. Would you like to create a new group ?");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONQUESTION | MB_YESNO));
  EXPECT_TRUE(program::Dialogs().empty());
  EXPECT_TRUE(fake_dirarada::Commands().empty());

  program::ForgetBoxes();
  SetDlgItemText(MainDialog, IDC_GROUP, "New Group");
  Press({Confirm(false)}, {IDYES});
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(New Group)]"}));
  ExpectRunEnded();
}

TEST_F(AddFilesTest, EmptyGroupName) {
  SetDlgItemText(MainDialog, IDC_GROUP, "");
  Press({}, {IDOK});
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "You must select a Program Manager Group or enter a new group name.");
  EXPECT_TRUE(SendMessage(Item(IDC_GROUP), CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(GetParent(GetFocus()), Item(IDC_GROUP));
  EXPECT_TRUE(program::Dialogs().empty());
  EXPECT_TRUE(fake_dirarada::Commands().empty());
  SendMessage(Item(IDC_GROUP), CB_SHOWDROPDOWN, FALSE, 0);
}

// Add Files pressed by its mnemonic while the group's edit has the focus (as after a first
// group message): the list drops open again, and Esc closes it, not the program.
TEST_F(AddFilesTest, EmptyGroupNameFromTheGroupsEditDropsTheListAgain) {
  SetDlgItemText(MainDialog, IDC_GROUP, "");
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    SetFocus(GetDlgItem(Item(IDC_GROUP), 1001));
    program::AnswerBoxes({IDOK});
    SendMessage(MainDialog, WM_COMMAND, MAKEWPARAM(IDC_ADDFILES, BN_CLICKED), (LPARAM)Item(IDC_ADDFILES));
    program::RunQueue();
    ASSERT_EQ(program::Boxes().size(), (size_t)round);
    EXPECT_TRUE(SendMessage(Item(IDC_GROUP), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetParent(GetFocus()), Item(IDC_GROUP));
    display::headless::InjectKey(display::keysym::kEscape, true);
    display::headless::InjectKey(display::keysym::kEscape, false);
    program::RunQueue();
    EXPECT_FALSE(SendMessage(Item(IDC_GROUP), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(IsWindowVisible(MainDialog)) << "Esc closed the list, not the program";
  }
}

TEST_F(AddFilesTest, RefusedGroupNameEndsTheRunAtItsStart) {
  SetDlgItemText(MainDialog, IDC_GROUP, "Tools, Games");
  Press({Confirm(false)}, {IDOK});
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "Failed to Create/Delete the Program Manager Group");
  EXPECT_TRUE(fake_dirarada::Commands().empty());
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(fake_dirarada::CountOf("GetGroupNames"), 1);  // the group list refreshed
  EXPECT_TRUE(SendMessage(Item(IDC_GROUP), CB_GETDROPPEDSTATE, 0, 0));
  SendMessage(Item(IDC_GROUP), CB_SHOWDROPDOWN, FALSE, 0);
  ExpectRunEnded();
}

// An IDD_ADDITEM action: Details with a name typed, OK, then Add.
DialogAction AddNamed(std::string name) {
  return [name](HWND dialog) {
    program::HandleNext([name](HWND details) {
      SetDlgItemText(details, IDC_ITEMNAME, name.c_str());
      Click(details, IDOK);
    });
    Click(dialog, IDC_DETAILS);
    Click(dialog, IDC_ADD);
  };
}

// An entry whose file name holds a character that no add-item command carries: without
// confirmation the user is told which character of which file it is (not that the group is
// wrong), the entry stays selected and the run goes on with the next.
TEST_F(AddFilesTest, UncarriedCharacterIsNamedAndTheRunGoesOn) {
  struct Case {
    char ch;
    const char *shown;
  } cases[] = {{',', "the character ','"},
               {'(', "the character '('"},
               {')', "the character ')'"},
               {'[', "the character '['"},
               {']', "the character ']'"},
               {'"', "the character '\"'"},
               {'\t', "a tab"},
               {'\n', "a line break"}};
  std::string original = paths_[1];
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shown);
    std::string odd = original.substr(0, original.size() - 5) + c.ch + "x.exe";
    lstrcpy(FoundTable.Entries[1].CommandLine, odd.c_str());
    SelectAllFiles(MainDialog, 1);
    SetDlgItemText(MainDialog, IDC_GROUP, "Tools");
    Fake().calls.clear();
    program::ForgetBoxes();
    size_t dialogs = program::Dialogs().size();
    Press({Confirm(false)}, {IDOK});
    EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Tools)]", Add(0), Add(2)}));
    ASSERT_EQ(program::Boxes().size(), 1u);
    EXPECT_EQ(program::Boxes()[0].text, odd + " cannot be added: it holds " + c.shown +
                                            ", which a Program Manager command cannot carry.");
    EXPECT_EQ(program::Dialogs().size(), dialogs + 1) << "no add dialog follows the confirmation";
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    ExpectRunEnded();
  }
}

TEST_F(AddFilesTest, TextsAtTheirLimitsAndRefusedCharacters) {
  std::string longest(259, 'n');
  // Entry 0 with a name of 259 characters is added; entry 1's name holds parentheses, so its
  // add is refused: the user is told of the character, and the run goes on to entry 2, which
  // is skipped.
  Press({Confirm(true), AddNamed(longest), AddNamed("Tools (new)"), AddItem(IDC_SKIP)}, {IDOK});
  EXPECT_EQ(fake_dirarada::Commands(),
            (Texts{"[CreateGroup(Tools)]", "[CreateGroup(Tools)]", "[AddItem(" + paths_[0] + "," + longest + ",,0,0,0,,0,0)]",
                   "[CreateGroup(Tools)]"}));
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(
      program::Boxes()[0].text,
      paths_[1] +
          " cannot be added: it holds the character '(', which a Program Manager command cannot carry.");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_STREQ(FoundTable.Entries[0].Name, longest.c_str());
  EXPECT_STREQ(FoundTable.Entries[1].Name, "Tools (new)");  // committed edits stay
}

}  // namespace
