// The group table: the group-names text parsed into it, the common suffix, the lookup, the
// text routines, and the main dialog's combo box filled from it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/headless/headless.h"
#include "fake_dirarada.h"
#include "program_fixture.h"
#include "progman.h"
#include "tavrik.h"

namespace {

using fake_dirarada::Fake;

class GroupsTest : public program::MainDialogTest {
 protected:
  std::vector<std::string> Table() {
    std::vector<std::string> names;
    for (int i = 0; i < GroupTable.Count; ++i) names.push_back(GroupTable.Names[i]);
    return names;
  }
  std::vector<std::string> Refresh(const std::string &text) {
    Fake().groupNames = text;
    RefreshGroups(MainDialog);
    return Table();
  }
  std::vector<std::string> ComboItems() {
    std::vector<std::string> items;
    LRESULT n = SendDlgItemMessage(MainDialog, IDC_GROUP, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char text[GROUP_NAME_SIZE] = "";
      SendDlgItemMessage(MainDialog, IDC_GROUP, CB_GETLBTEXT, i, (LPARAM)text);
      items.push_back(text);
    }
    return items;
  }
};

using Names = std::vector<std::string>;

TEST_F(GroupsTest, GroupNamesTexts) {
  std::string longName(255, 'n'), tooLong(256, 'x');
  struct Case {
    std::string text;
    Names names;
  } cases[] = {
      {"Main\r\nAccessories (Common)\r\n", {"Main", "Accessories"}},
      {"", {}},
      {"Games(Common)\r\n(Common)\r\n", {"Game", "(Common)"}},
      {"Tools (common)\r\n", {"Tools (common)"}},
      {longName + "\r\n", {longName}},
      // Names the link never delivers: an empty line, one too long for its slot, a line
      // without its CR; none of them becomes a wrong name.
      {"A\r\n\r\n" + tooLong + "\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
  };
  for (const Case &c : cases) EXPECT_EQ(Refresh(c.text), c.names) << c.text;
}

TEST_F(GroupsTest, OnlyTheFirst500LinesAreKeptAndTheOthersNamedOnce) {
  std::string text;
  for (int i = 0; i < 502; ++i) text += "G" + std::to_string(i) + "\r\n";
  program::AnswerBoxes({IDOK});
  Names names = Refresh(text);
  ASSERT_EQ(names.size(), 500u);
  EXPECT_EQ(names.front(), "G0");
  EXPECT_EQ(names.back(), "G499");
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text,
            "Program Manager has 502 groups; Tavrik lists only the first 500. The 2 groups from \"G500\" on are "
            "not listed: they cannot be chosen, deleted or saved here.");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
  // The same groups left over are not told again at every refresh; another set is.
  Refresh(text);
  EXPECT_EQ(program::Boxes().size(), 1u);
  program::AnswerBoxes({IDOK, IDOK});
  Refresh(text + "G502\r\n");
  text.erase(text.rfind("G501"));
  Refresh(text);
  ASSERT_EQ(program::Boxes().size(), 3u);
  EXPECT_NE(program::Boxes()[1].text.find("The 3 groups from \"G500\" on"), std::string::npos);
  EXPECT_EQ(program::Boxes()[2].text,
            "Program Manager has 501 groups; Tavrik lists only the first 500. The group \"G500\" is not listed: "
            "it cannot be chosen, deleted or saved here.");
}

// A text longer than the group-names buffer is asked for again with room enough: 152 groups
// of 24 characters are 4,104 bytes.
TEST_F(GroupsTest, GroupNamesTextOfAnyLength) {
  for (int groups : {152, 500}) {
    std::string text;
    for (int i = 0; i < groups; ++i) {
      char name[48];
      snprintf(name, sizeof name, "Group number %05d (Common)", i);
      text += name + std::string("\r\n");
    }
    ASSERT_GT(text.size(), size_t(GROUP_NAMES_SIZE));
    Names names = Refresh(text);
    EXPECT_TRUE(program::Boxes().empty()) << program::Boxes()[0].text;
    ASSERT_EQ(names.size(), size_t(groups));
    EXPECT_EQ(names.back(), "Group number " + std::string(groups == 152 ? "00151" : "00499"));
  }
}

// A common group's line is its name, a space and "(Common)": a name of 247 to 255 characters
// still has its slot once the suffix is gone.
TEST_F(GroupsTest, LongCommonNamesAreListed) {
  for (int length : {247, 255}) {
    std::string name(length, 'c');
    EXPECT_EQ(Refresh("A\r\n" + name + " (Common)\r\nB\r\n"), (Names{"A", name, "B"})) << length;
  }
  EXPECT_EQ(Refresh(std::string(256, 'c') + " (Common)\r\nB\r\n"), (Names{"B"}));
}

// The group's edit takes a name typed as long as the program allows, and scrolls: two names
// that differ only at their end stay two names.
TEST_F(GroupsTest, TheGroupEditTakesTheWholeTypedName) {
  HWND combo = GetDlgItem(MainDialog, IDC_GROUP);
  const std::string base = "Development Tools and Utilities for the Accounting Department ";
  std::string letters(300, 'w');
  for (const std::string &typed : {base + "2024", base + "2025", letters}) {
    SetDlgItemText(MainDialog, IDC_GROUP, "");
    SetFocus(combo);
    program::RunQueue();
    for (char c : typed) {
      display::headless::TypeKey(static_cast<unsigned char>(c));
      program::RunQueue();
    }
    char text[512] = "";
    GetDlgItemText(MainDialog, IDC_GROUP, text, sizeof text);
    EXPECT_EQ(std::string(text), typed.substr(0, GROUP_NAME_SIZE - 1));
  }
}

TEST_F(GroupsTest, FailedRefreshKeepsTheTableAndTheComboBox) {
  Refresh("Main\r\nGames\r\n");
  FillGroupCombo(MainDialog);
  Fake().fails = [](const fake_dirarada::Call &call) { return call.function == "GetGroupNames"; };
  program::AnswerBoxes({IDOK});
  EXPECT_EQ(Refresh("Other\r\n"), (Names{"Main", "Games"}));
  ASSERT_EQ(program::Boxes().size(), 1u);
  EXPECT_EQ(program::Boxes()[0].text, "Could not get group names from Program Manager");
  EXPECT_EQ(program::Boxes()[0].caption, "Tavrik");
  EXPECT_EQ(program::Boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_OK));
  FillGroupCombo(MainDialog);
  EXPECT_EQ(ComboItems(), (Names{"Games", "Main"}));
}

TEST_F(GroupsTest, ComboBoxIsRefilledSortedWithNothingChosen) {
  Refresh("Zeta\r\nAlpha\r\nMid (Common)\r\n");
  SetDlgItemText(MainDialog, IDC_GROUP, "typed");
  FillGroupCombo(MainDialog);
  EXPECT_EQ(ComboItems(), (Names{"Alpha", "Mid", "Zeta"}));
  EXPECT_EQ(SendDlgItemMessage(MainDialog, IDC_GROUP, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(GetWindowTextLength(GetDlgItem(MainDialog, IDC_GROUP)), 0);
  Refresh("");
  FillGroupCombo(MainDialog);
  EXPECT_TRUE(ComboItems().empty());
}

TEST_F(GroupsTest, FindGroupIsCaseSensitiveAndTakesTheFirst) {
  EXPECT_EQ(FindGroup("Main"), -1);  // empty table
  Refresh("Main\r\nGames\r\nMain (Common)\r\n");
  EXPECT_EQ(FindGroup("Main"), 0);
  EXPECT_EQ(FindGroup("Games"), 1);
  EXPECT_EQ(FindGroup("main"), -1);
  EXPECT_EQ(FindGroup("Main (Common)"), -1);
  EXPECT_EQ(FindGroup(""), -1);
}

TEST_F(GroupsTest, StripCommonSuffix) {
  struct Case {
    const char *name, *stripped;
  } cases[] = {
      {"Accessories (Common)", "Accessories"}, {"Games(Common)", "Game"}, {"(Common)", "(Common)"},
      {"x(Common)", ""},                       {"Main", "Main"},          {"Main (common)", "Main (common)"},
      {"", ""},                                {"(Common) Main", "(Common) Main"},
  };
  for (const Case &c : cases) {
    char name[GROUP_NAME_SIZE];
    lstrcpy(name, c.name);
    StripCommonSuffix(name);
    EXPECT_STREQ(name, c.stripped) << c.name;
  }
}

TEST(TextRoutines, IndexOfChar) {
  EXPECT_EQ(IndexOfChar("Main\r\nGames", '\n'), 5);
  EXPECT_EQ(IndexOfChar("Main", '\n'), 4);
  EXPECT_EQ(IndexOfChar("", ','), 0);
  EXPECT_EQ(IndexOfChar(",a", ','), 0);
}

TEST(TextRoutines, CopyBounded) {
  struct Case {
    const char *source;
    int count;
    const char *copied;
  } cases[] = {
      {"abcdef", 3, "abc"}, {"ab", 5, "ab"}, {"abc", 0, ""}, {"abc", -4, ""}, {"abc", 3, "abc"},
  };
  for (const Case &c : cases) {
    char destination[8];
    memset(destination, 'X', sizeof destination);
    EXPECT_EQ(CopyBounded(destination, c.source, c.count), destination);
    EXPECT_STREQ(destination, c.copied) << c.source << " " << c.count;
  }
}

}  // namespace
