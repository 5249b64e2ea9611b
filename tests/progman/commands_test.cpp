// The commands sent to Program Manager: their exact texts, the value check that refuses the
// command syntax's characters, commands too long for the link, and Delete Group with its boxes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fake_dirarada.h"
#include "program_fixture.h"
#include "progman.h"
#include "tavrik.h"

namespace {

using fake_dirarada::Fake;
using Texts = std::vector<std::string>;

const char kGroupFailed[] = "Failed to Create/Delete the Program Manager Group";

// These tests call the Exec functions directly, without the dialogs that lead to them, and compare
// the text that reached the fake with the box shown, if there was one. An empty command log
// together with a failure result means that the value was refused before sending.
class CommandsTest : public program::MainDialogTest {
 protected:
  void BeforeStart() override { Fake().groupNames = "Main\r\nGames\r\n"; }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MainDialogTest::SetUp());
    Fake().calls.clear();
  }

  // Makes every matching command fail, not just the first. The prefix decides how much is hit:
  // "[DeleteGroup(Main)]" fails only the plain form, while "[DeleteGroup(" also fails
  // "[DeleteGroup(Main,0)]".
  void FailCommandsStartingWith(std::vector<std::string> prefixes) {
    Fake().fails = [prefixes](const fake_dirarada::Call &call) {
      // rfind from position 0 can match only at the start of the text, which makes it a prefix
      // test.
      for (const std::string &p : prefixes)
        if (call.function == "Execute" && call.text.rfind(p, 0) == 0) return true;
      return false;
    };
  }
  // The caller supplies the room for the command text. The tests check what the fake received and
  // not what is left in here.
  char command_[COMMAND_SIZE];
};

// The last argument chooses the form: 0 sends the name alone, 1 adds ",0" after it.
TEST_F(CommandsTest, CreateGroupTexts) {
  EXPECT_EQ(ExecCreateGroup(MainDialog, "Office Tools", command_, 0), 1);
  EXPECT_EQ(ExecCreateGroup(MainDialog, "Games", command_, 1), 1);
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Office Tools)]", "[CreateGroup(Games,0)]"}));
  EXPECT_TRUE(program::Boxes().empty());
}

TEST_F(CommandsTest, RefusedOrFailedCreateGroupShowsTheFailureBox) {
  // The last name shows why the characters are refused: put into the command unchecked, it would
  // give "[CreateGroup(Main)][DeleteGroup(Games)]", two commands where one was meant.
  for (const char *name : {"a,b", "a(b", "a)b", "a[b", "a]b", "a\"b", "Main)][DeleteGroup(Games"}) {
    program::ForgetBoxes();
    program::AnswerBoxes({IDOK});
    EXPECT_EQ(ExecCreateGroup(MainDialog, name, command_, 0), 0) << name;
    ASSERT_EQ(program::Boxes().size(), 1u) << name;
    EXPECT_EQ(program::Boxes()[0].text, kGroupFailed);
    EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
  }
  EXPECT_TRUE(fake_dirarada::Commands().empty());

  // Now the name is acceptable and the link fails. The command is in the log this time, but the
  // user sees the same box.
  FailCommandsStartingWith({"[CreateGroup("});
  program::ForgetBoxes();
  program::AnswerBoxes({IDOK});
  EXPECT_EQ(ExecCreateGroup(MainDialog, "Main", command_, 0), 0);
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[CreateGroup(Main)]"}));
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, kGroupFailed);
}

// Every field has a value different from its zero default, so a field left out or put in the wrong
// place changes the expected text.
AppEntry Entry() {
  AppEntry entry = {};
  lstrcpy(entry.CommandLine, "C:\\Program Files\\Edit\\edit.exe /n");
  lstrcpy(entry.Name, "My Editor");
  lstrcpy(entry.IconPath, "C:\\icons\\edit.ico");
  entry.IconIndex = 2;
  entry.XPos = 10;
  // The largest 32-bit unsigned value has the same bits as -1, and -1 is what the command must
  // show.
  entry.YPos = 4294967295u;
  lstrcpy(entry.StartupDir, "C:\\Work");
  entry.HotKey = 1601;
  entry.Minimized = 1;
  return entry;
}

// The icon index and the positions go signed, the hot key and the minimized flag unsigned.
TEST_F(CommandsTest, AddItemText) {
  AppEntry entry = Entry();
  EXPECT_NE(ExecAddItem(&entry, command_), 0);
  // Only the command line is filled, which gives empty texts and zeros for the rest.
  AppEntry found = {};
  lstrcpy(found.CommandLine, "C:\\TOOLS\\CALC.EXE");
  EXPECT_NE(ExecAddItem(&found, command_), 0);
  EXPECT_EQ(fake_dirarada::Commands(),
            (Texts{"[AddItem(C:\\Program Files\\Edit\\edit.exe /n,My Editor,C:\\icons\\edit.ico,2,10,-1,"
                   "C:\\Work,1601,1)]",
                   "[AddItem(C:\\TOOLS\\CALC.EXE,,,0,0,0,,0,0)]"}));
  FailCommandsStartingWith({"[AddItem("});
  EXPECT_EQ(ExecAddItem(&entry, command_), 0);
  EXPECT_TRUE(program::Boxes().empty());  // its callers report a failed add
}

TEST_F(CommandsTest, AddItemRefusesTheSyntaxCharactersInEachText) {
  for (char bad : {',', '(', ')', '[', ']', '"'}) {
    // Built anew for each character because the loop appends to the texts. Entry i gets the
    // character in text i alone, so each refusal can come only from that field.
    AppEntry entries[4] = {Entry(), Entry(), Entry(), Entry()};
    char *texts[4] = {entries[0].CommandLine, entries[1].Name, entries[2].IconPath, entries[3].StartupDir};
    for (int i = 0; i < 4; ++i) {
      size_t n = strlen(texts[i]);
      texts[i][n] = bad;
      texts[i][n + 1] = '\0';
      EXPECT_EQ(ExecAddItem(&entries[i], command_), 0) << bad << " in text " << i;
    }
  }
  EXPECT_TRUE(fake_dirarada::Commands().empty());
  EXPECT_TRUE(program::Boxes().empty());
}

TEST_F(CommandsTest, CommandsLongerThan1023CharactersAreRefusedNotCut) {
  AppEntry entry = {};
  // "[AddItem(", three commas, "0,0,0," and ",0,0)]" make 24 characters around the texts.
  std::string a(259, 'a'), b(259, 'b'), c(259, 'c'), d(1023 - 24 - 3 * 259, 'd');
  // The three texts of 259 make 777 characters and the fixed part 24, which leaves 1023 - 24 - 777
  // = 222 for the start directory. The command is then exactly as long as allowed.
  lstrcpy(entry.CommandLine, a.c_str());
  lstrcpy(entry.Name, b.c_str());
  lstrcpy(entry.IconPath, c.c_str());
  lstrcpy(entry.StartupDir, d.c_str());
  EXPECT_NE(ExecAddItem(&entry, command_), 0);
  ASSERT_EQ(fake_dirarada::Commands().size(), 1u);
  EXPECT_EQ(fake_dirarada::Commands()[0].size(), 1023u);
  EXPECT_TRUE(program::Boxes().empty());

  // With 223 characters in the start directory the command would have 1024. The command count
  // stays at 1, so no shortened text was sent, and here ExecAddItem itself shows the box.
  lstrcat(entry.StartupDir, "d");  // one more character does not fit
  program::AnswerBoxes({IDOK});
  EXPECT_EQ(ExecAddItem(&entry, command_), 0);
  EXPECT_EQ(fake_dirarada::Commands().size(), 1u);
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text,
            "The command for Program Manager would be longer than 1023 characters. It was not sent.");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
}

TEST_F(CommandsTest, DeleteGroupFallsBackToTheUserGroupCommand) {
  // The first form succeeded, so the second is not tried.
  EXPECT_NE(ExecDeleteGroup("Main", command_), 0);
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[DeleteGroup(Main)]"}));

  Fake().calls.clear();
  FailCommandsStartingWith({"[DeleteGroup(Main)]"});
  EXPECT_NE(ExecDeleteGroup("Main", command_), 0);
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[DeleteGroup(Main)]", "[DeleteGroup(Main,0)]"}));

  Fake().calls.clear();
  // When both forms fail the result is 0, after exactly two attempts.
  FailCommandsStartingWith({"[DeleteGroup("});
  EXPECT_EQ(ExecDeleteGroup("Main", command_), 0);
  EXPECT_EQ(fake_dirarada::Commands().size(), 2u);

  Fake().calls.clear();
  // Unchecked, this name in the plain form would read "[DeleteGroup(Main,0)]", the same text as
  // the second form for "Main".
  EXPECT_EQ(ExecDeleteGroup("Main,0", command_), 0);
  EXPECT_TRUE(fake_dirarada::Commands().empty());
  EXPECT_TRUE(program::Boxes().empty());
}

class DeleteGroupButtonTest : public CommandsTest {
 protected:
  // BM_CLICK returns only after the button's command has been handled, boxes included, so the
  // answers must be queued before this call.
  void Press() { SendMessage(GetDlgItem(MainDialog, IDC_DELETEGROUP), BM_CLICK, 0, 0); }
  std::string ComboText() {
    char text[GROUP_NAME_SIZE] = "";
    GetDlgItemText(MainDialog, IDC_GROUP, text, sizeof text);
    return text;
  }
};

TEST_F(DeleteGroupButtonTest, EmptyGroupBoxAsksForAGroup) {
  program::AnswerBoxes({IDOK});
  Press();
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "You must select a Program Manager Group or enter a new group name.");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
  EXPECT_TRUE(SendDlgItemMessage(MainDialog, IDC_GROUP, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(GetAncestor(GetFocus(), GA_PARENT), GetDlgItem(MainDialog, IDC_GROUP));
  EXPECT_TRUE(fake_dirarada::Commands().empty());
  SendDlgItemMessage(MainDialog, IDC_GROUP, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(DeleteGroupButtonTest, OkDeletesTheGroupAndTheComboBoxLosesIt) {
  // Takes Games off the list the fake reports once the delete arrives. The combo box can lose the
  // name only by asking for the groups again.
  Fake().onExecute = [](const std::string &command) {
    if (command == "[DeleteGroup(Games)]") Fake().groupNames = "Main\r\n";
  };
  // A start index of -1 makes the search cover the list from its first entry.
  SendDlgItemMessage(MainDialog, IDC_GROUP, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)"Games");
  ASSERT_EQ(ComboText(), "Games");
  program::AnswerBoxes({IDOK});
  Press();
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "You are about to delete the Group Games. Press 'Ok' to continue.");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONQUESTION | MB_OKCANCEL));
  EXPECT_EQ(program::Boxes()[0].caption, "Tavrik");
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[DeleteGroup(Games)]"}));
  EXPECT_EQ(SendDlgItemMessage(MainDialog, IDC_GROUP, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(ComboText(), "");
  EXPECT_EQ(GetActiveWindow(), MainDialog);
}

TEST_F(DeleteGroupButtonTest, CancelSendsNothingYetRefreshes) {
  SetDlgItemText(MainDialog, IDC_GROUP, "Typed Name");
  // A group is added after the combo box was filled, so a count of 3 proves that the list was read
  // again even though the delete was cancelled.
  Fake().groupNames = "Main\r\nGames\r\nNew\r\n";
  program::AnswerBoxes({IDCANCEL});
  Press();
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_TRUE(fake_dirarada::Commands().empty());
  EXPECT_EQ(fake_dirarada::CountOf("GetGroupNames"), 1);
  EXPECT_EQ(SendDlgItemMessage(MainDialog, IDC_GROUP, CB_GETCOUNT, 0, 0), 3);
}

TEST_F(DeleteGroupButtonTest, BothDeletesFailing) {
  FailCommandsStartingWith({"[DeleteGroup("});
  // The name is not in the list. What was typed is sent as it stands, and the failure is left to
  // the answer from Program Manager.
  SetDlgItemText(MainDialog, IDC_GROUP, "Nowhere");
  program::AnswerBoxes({IDOK, IDCANCEL});
  Press();
  ASSERT_EQ(program::Boxes().size(), 2u);
  EXPECT_EQ(program::Boxes()[1].text, kGroupFailed);
  // This failure box offers Cancel as well, unlike the one for a group that could not be created.
  EXPECT_EQ(program::Boxes()[1].type, UINT(MB_ICONEXCLAMATION | MB_OKCANCEL));
  EXPECT_EQ(fake_dirarada::Commands(), (Texts{"[DeleteGroup(Nowhere)]", "[DeleteGroup(Nowhere,0)]"}));
  EXPECT_EQ(GetActiveWindow(), MainDialog);
}

TEST_F(DeleteGroupButtonTest, NameWithACommaIsRefusedAndReported) {
  SetDlgItemText(MainDialog, IDC_GROUP, "Games,0");
  program::AnswerBoxes({IDOK, IDOK});
  Press();
  // The question comes first and the name is refused only after OK, so there are two boxes but no
  // command in either form.
  ASSERT_EQ(program::Boxes().size(), 2u);
  EXPECT_EQ(program::Boxes()[1].text, kGroupFailed);
  EXPECT_TRUE(fake_dirarada::Commands().empty());
}

}  // namespace
