// The command line's save, restore and list in the program's own process, with the test
// DIRARADA: the bytes of Save Desktop, the commands of the restore dialog's replay, the dialogs'
// texts on standard error with the exit status, and no message box ever.
#include "desktop_fixture.h"
#include "desktop.h"

namespace {

using desktop_test::AddOf;
using desktop_test::DesktopTest;
using desktop_test::Group;
using desktop_test::ItemLine;
using desktop_test::kHeader;
using fake_dirarada::Fake;
using Texts = std::vector<std::string>;

struct Outcome {
  int status;
  std::string out, err;
};

class CommandLineTest : public DesktopTest {
 protected:
  Outcome Tavrik(std::vector<std::string> args) {
    args.insert(args.begin(), "tavrik");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome run;
    run.status = RunCommandLine((int)args.size(), argv.data());
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(program::Boxes().empty()) << program::Boxes()[0].text;
    EXPECT_EQ(ConsoleMode, 0);
    return run;
  }
  // A file of two groups: Main of two items, Games of one.
  std::string TwoGroups() {
    Write("desk.sav", std::string(kHeader) + Group("Main", 2) + ItemLine("Editor", "C:\\ED.EXE") +
                          ItemLine("Calc") + Group("Games", 1) + ItemLine("Chess", "C:\\CHESS.EXE"));
    return PlatformPathOf("desk.sav");
  }
};

TEST_F(CommandLineTest, SaveWritesTheBytesOfSaveDesktop) {
  Fake().groupNames = "Main\r\nGames (Common)\r\n";
  // Contents lines that end in CR LF, which the file keeps as CR CR LF.
  Fake().contents["Main"] = "\"Main\",ref,1,1\r\n\"Editor\",\"C:\\ED.EXE\",C:\\WORK,C:\\ED.EXE,1,2,0,0,0\r\n";
  Fake().contents["Games"] = "\"Games\",ref,0,1\n";
  program::HandleDialogs({ChooseFile(PlatformPathOf("dialog.sav"))});
  Command(IDC_SAVEDESKTOP);
  ASSERT_TRUE(program::Boxes().empty());
  Fake().calls.clear();

  Outcome run = Tavrik({"--save", PlatformPathOf("line.sav")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(Read("line.sav"), Read("dialog.sav"));
  EXPECT_EQ(Read("line.sav").substr(0, 26), kHeader);
  EXPECT_EQ(Fake().calls.front().function, "Connect");
  EXPECT_EQ(Fake().calls.back().function, "Disconnect");
}

// Groups that the save file cannot hold are left out, as Save Desktop leaves them out, but the
// save then fails: the file is not the whole desktop.
TEST_F(CommandLineTest, SaveOfPartOfTheDesktopFails) {
  std::string names;
  for (int i = 0; i < 501; ++i) {
    names += "G" + std::to_string(i) + "\r\n";
    Fake().contents["G" + std::to_string(i)] = Group("G" + std::to_string(i), 0);
  }
  names += std::string(300, 'L') + "\r\n";
  Fake().groupNames = names;
  Outcome run = Tavrik({"--save", PlatformPathOf("part.sav")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("tavrik: Program Manager has 501 groups; Tavrik lists only the first 500."),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("\ntavrik: The file holds 500 of Program Manager's 502 groups.\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(fake_dirarada::CountOf("GetProgramNames"), 500);
  EXPECT_NE(Read("part.sav").find("\"G499\",tavrik-u1.menu,0,1"), std::string::npos);
}

// A file of more groups than the restore dialog lists is restored as far, but the restore fails.
TEST_F(CommandLineTest, RestoreOfMoreThan500GroupsFailsAfterTheFirst500) {
  std::string file = kHeader;
  for (int i = 0; i < 501; ++i) file += Group("G" + std::to_string(i), 1) + ItemLine("x");
  Write("many.sav", file);
  Outcome run = Tavrik({"--restore", PlatformPathOf("many.sav")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavrik: The file holds more than 500 groups; only the first 500 were restored.\n");
  Texts commands = fake_dirarada::Commands();
  ASSERT_EQ(commands.size(), 1000u);
  EXPECT_EQ(commands[998], "[CreateGroup(G499)]");

  Write("many.sav", file.substr(0, file.rfind("\"G500\"")));
  EXPECT_EQ(Tavrik({"--restore", PlatformPathOf("many.sav")}).status, 0);
}

// Each case: the options after --restore FILE, the desktop's groups before, the commands sent.
TEST_F(CommandLineTest, RestoreSendsTheReplayOfTheSettingsChosen) {
  const struct {
    Texts options;
    std::string groupNames;
    Texts commands;
  } cases[] = {
      // The dialog's first settings: a new group Common, one that exists not restored.
      {{}, "Games (Common)\r\n", {"[CreateGroup(Main)]", AddOf("Editor", "C:\\ED.EXE"), AddOf("Calc")}},
      {{},
       "",
       {"[CreateGroup(Main)]", AddOf("Editor", "C:\\ED.EXE"), AddOf("Calc"), "[CreateGroup(Games)]",
        AddOf("Chess", "C:\\CHESS.EXE")}},
      // Given a setting, a group of that kind that exists is deleted first without a question,
      // and a common group is made only as a common group.
      {{"--common"},
       "Games (Common)\r\n",
       {"[CreateGroup(Main,1)]", AddOf("Editor", "C:\\ED.EXE"), AddOf("Calc"), "[DeleteGroup(Games,1)]",
        "[CreateGroup(Games,1)]", AddOf("Chess", "C:\\CHESS.EXE")}},
      {{"--personal", "--group", "Games"},
       "Games\r\n",
       {"[DeleteGroup(Games,0)]", "[CreateGroup(Games,0)]", AddOf("Chess", "C:\\CHESS.EXE")}},
      {{"--group=Main", "--personal"}, "", {"[CreateGroup(Main,0)]", AddOf("Editor", "C:\\ED.EXE"), AddOf("Calc")}},
      // A name as --list shows a common group names the group of the file.
      {{"--group", "Main (Common)", "--common"},
       "",
       {"[CreateGroup(Main,1)]", AddOf("Editor", "C:\\ED.EXE"), AddOf("Calc")}},
      {{"--group", "Games", "--group", "Main"},
       "",
       {"[CreateGroup(Main)]", AddOf("Editor", "C:\\ED.EXE"), AddOf("Calc"), "[CreateGroup(Games)]",
        AddOf("Chess", "C:\\CHESS.EXE")}},
      // The only group named exists and is left as it is.
      {{"--group", "Games"}, "Games\r\n", {}},
  };
  for (const auto &c : cases) {
    std::string file = TwoGroups();
    Fake().groupNames = c.groupNames;
    Fake().calls.clear();
    Texts args = {"--restore", file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Outcome run = Tavrik(args);
    EXPECT_EQ(run.status, 0) << c.options.size() << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(fake_dirarada::Commands(), c.commands) << testing::PrintToString(c.options);
  }
}

// Each case: the file, or none; the options; the text on standard error. Nothing is sent.
TEST_F(CommandLineTest, FilesThatCannotBeRestoredFailWithTheDialogsTexts) {
  const struct {
    const char *bytes;  // null: no file
    Texts options;
    const char *text;
  } cases[] = {
      {nullptr, {}, "The file could not be opened."},
      {"Other Save File\r\n\"Main\",x,0,1\r\n", {}, "The file you selected was not saved by Tavrik!"},
      {"", {}, "The file you selected was not saved by Tavrik!"},
      {"Tavrik Desktop Save File\r\n\"Main\",x,1,1\r\n\"A\",\"C:\\A.EXE\",,,1,2,x\r\n", {},
       "The file you selected cannot be restored: line 3 is damaged."},
      {"Tavrik Desktop Save File\r\n\"Main\",x,99999,1\r\n", {},
       "The file you selected cannot be restored: line 2 is damaged."},
      {"Tavrik Desktop Save File\r\n\"Main\",x,0,1\r\n", {"--group", "Nope"},
       "The file you selected has no group \"Nope\"."},
  };
  for (const auto &c : cases) {
    std::remove((dir_.path() + "/bad.sav").c_str());
    if (c.bytes) Write("bad.sav", c.bytes);
    Fake().calls.clear();
    Texts args = {"--restore", PlatformPathOf("bad.sav")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Outcome run = Tavrik(args);
    EXPECT_EQ(run.status, 1) << c.text;
    EXPECT_EQ(run.err, std::string("tavrik: ") + c.text + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(fake_dirarada::Commands(), Texts{}) << c.text;
  }
}

// What Program Manager refuses ends the work with 1 and the messages the window would show.
TEST_F(CommandLineTest, RefusalsOfProgramManagerFailWithTheDialogsTexts) {
  const struct {
    Texts args;            // FILE stands for the file of two groups, SAVE for a file to save
    std::string groupNames;
    std::string refused;   // the call that fails, with a text that holds `part`
    std::string part;
    std::string err;
  } cases[] = {
      {{"--list"}, "Main\r\n", "Connect", "", "tavrik: Could not connect to Program Manager\n"},
      {{"--list"}, "Main\r\n", "GetGroupNames", "", "tavrik: Could not get group names from Program Manager\n"},
      {{"--save", "SAVE"}, "", "", "", "tavrik: There are no program groups defined in the Program Manager!\n"},
      {{"--save", "SAVE"}, "Main\r\n", "GetProgramNames", "",
       "tavrik: Could not get program names from Program Manager.\n"},
      {{"--restore", "FILE"}, "", "Execute", "[CreateGroup(Games)]",
       "tavrik: Failed to Create/Delete the Program Manager Group\ntavrik: Could not create group.\n"},
      {{"--restore", "FILE"}, "", "Execute", "Calc",
       "tavrik: Could not add program.\n\nThe group \"Main\" was restored without 1 of its 2 items, from \"Calc\" on. "
       "The group chosen after it was not restored.\n"},
  };
  for (const auto &c : cases) {
    std::string file = TwoGroups();
    Fake().groupNames = c.groupNames;
    Fake().contents["Main"] = Group("Main", 0);
    Fake().fails = [&c](const fake_dirarada::Call &call) {
      return call.function == c.refused && call.text.find(c.part) != std::string::npos;
    };
    Texts args = c.args;
    for (std::string &a : args) {
      if (a == "SAVE") a = PlatformPathOf("out.sav");
      if (a == "FILE") a = file;
    }
    Outcome run = Tavrik(args);
    Fake().fails = nullptr;
    EXPECT_EQ(run.status, 1) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CommandLineTest, UsageErrorsEndWith2BeforeAnyWork) {
  const struct {
    Texts args;
    const char *message;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-l"}, "invalid option '-l'"},
      {{"list"}, "extra operand 'list'"},
      {{"--save"}, "option '--save' requires an argument"},
      {{"--restore"}, "option '--restore' requires an argument"},
      {{"--list=all"}, "option '--list' doesn't allow an argument"},
      {{"--list", "--save", "F"}, "only one of --save, --restore and --list may be given"},
      {{"--common"}, "option '--common' goes only with --restore"},
      {{"--list", "--group", "Main"}, "option '--group' goes only with --restore"},
      {{"--restore", "F", "--common", "--personal"}, "--common and --personal exclude each other"},
      {{"--restore", "F", "--group"}, "option '--group' requires an argument"},
  };
  for (const auto &c : cases) {
    Fake().calls.clear();
    Outcome run = Tavrik(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, std::string("tavrik: ") + c.message + "\nTry 'tavrik --help' for more information.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Fake().calls.empty()) << c.message;
  }
}

TEST_F(CommandLineTest, ListPrintsTheGroupNamesOneALine) {
  Fake().groupNames = "Main\r\nTools & Games\r\nGames (Common)\r\n";
  Outcome run = Tavrik({"--list"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Main\nTools & Games\nGames (Common)\n");
  EXPECT_EQ(run.err, "");

  Fake().groupNames = "";
  run = Tavrik({"--list"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
}

TEST_F(CommandLineTest, HelpAndVersionPrintOnStandardOutput) {
  Fake().calls.clear();
  Outcome help = Tavrik({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: tavrik\n  or:  tavrik --save FILE\n", 0), 0u) << help.out;
  for (const char *option : {"--restore FILE", "--common", "--personal", "--group NAME", "--list", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(help.err, "");
  // --help and --version answer whatever follows them.
  EXPECT_EQ(Tavrik({"--help", "--bogus"}).out, help.out);

  Outcome version = Tavrik({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tavrik 3.3.0\nCopyright (C) ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("There is NO WARRANTY"), std::string::npos) << version.out;
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(Fake().calls.empty());
}

}  // namespace
