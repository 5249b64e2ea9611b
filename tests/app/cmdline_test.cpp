// The built program's command line, run as a process without a display on the real DIRARADA
// over temporary XDG folders: a restore and a save that give back every group and item, --group,
// --common and --personal into their folders, and the exit status of each way it can end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform_path.h"
#include "run_command.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a save file's bytes, each without its CR LF.
Lines LinesOf(const std::string &bytes) {
  Lines lines;
  size_t start = 0, end;
  while ((end = bytes.find("\r\n", start)) != std::string::npos) {
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The fields of a line, split at every comma as the reader splits them.
Lines FieldsOf(const std::string &line) {
  Lines fields;
  std::stringstream s(line);
  std::string field;
  while (std::getline(s, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

class CommandLineProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = folder_.path();
    for (const char *dir : {"home/data", "home/config", "common/data", "common/config", "work"})
      fs::create_directories(top_ / dir);
  }
  // The program with the arguments, in the work folder, with no display and only these roots.
  testsupport::ProgramRun Tavrik(std::vector<std::string> args, const std::string &home = "home",
                                 const std::string &common = "common") {
    args.insert(args.begin(), TAVRIK_PROGRAM);
    return testsupport::RunProgram(args,
                                   {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "XDG_DATA_HOME=" + (top_ / home / "data").string(),
                                    "XDG_CONFIG_HOME=" + (top_ / home / "config").string(),
                                    "XDG_DATA_DIRS=" + (top_ / common / "data").string(),
                                    "XDG_CONFIG_DIRS=" + (top_ / common / "config").string()},
                                   (top_ / "work").string());
  }
  void WriteSave(const std::string &name, const Lines &lines) {
    std::ofstream out(top_ / "work" / name, std::ios::binary);
    for (const std::string &line : lines) out << line << "\r\n";
  }
  // Three groups whose items give every field a value of its own: names with spaces, '&' and
  // letters beyond ASCII, arguments, startup folders, negative positions, hot keys, minimized.
  Lines Desktop() {
    std::string work = testsupport::PlatformPath((top_ / "work").string());
    return {"Tavrik Desktop Save File",
            "\"Main\",x,2,1",
            "\"Editor & Tools\",\"C:\\usr\\bin\\env A=1 B\"," + work + ",C:\\usr\\bin\\env,10,-20,0,1601,1",
            "\"Truth\",\"C:\\bin\\true\",,C:\\bin\\true,-1,-1,0,0,0",
            "\"Grüße\",x,1,1",
            "\"Sleep a while\",\"C:\\bin\\sleep 5\",C:\\tmp,C:\\bin\\sleep,5,6,0,833,0",
            "\"Empty\",x,0,1"};
  }

  testsupport::TempFolder folder_;
  fs::path top_;
};

TEST_F(CommandLineProcessTest, RestoreThenSaveGivesBackEveryGroupAndItem) {
  Lines desktop = Desktop();
  WriteSave("desk.sav", desktop);
  testsupport::ProgramRun restore = Tavrik({"--restore", "desk.sav"});
  ASSERT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(restore.out + restore.err, "");

  // Saved by its POSIX path; the file saved by a person's Save Desktop has the same form.
  testsupport::ProgramRun save = Tavrik({"--save", (top_ / "work" / "again.sav").string()});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(save.out + save.err, "");
  Lines again = LinesOf(ReadFile(top_ / "work" / "again.sav"));
  ASSERT_EQ(again.size(), desktop.size()) << ReadFile(top_ / "work" / "again.sav");
  EXPECT_EQ(again[0], desktop[0]);
  for (size_t k = 1; k < desktop.size(); ++k) {
    Lines want = FieldsOf(desktop[k]), got = FieldsOf(again[k]);
    ASSERT_EQ(got.size(), want.size()) << again[k];
    for (size_t f = 0; f < want.size(); ++f) {
      // A group line's second field names its menu file in this store.
      if (want.size() == 4 && f == 1) continue;
      EXPECT_EQ(got[f], want[f]) << "line " << k + 1 << ", field " << f + 1;
    }
  }

  // Restored again into another empty store, the save is the same but for the menu files.
  fs::create_directories(top_ / "home2");
  fs::create_directories(top_ / "common2");
  ASSERT_EQ(Tavrik({"--restore", "again.sav"}, "home2", "common2").status, 0);
  ASSERT_EQ(Tavrik({"--save", "third.sav"}, "home2", "common2").status, 0);
  std::string third = ReadFile(top_ / "work" / "third.sav"), second = ReadFile(top_ / "work" / "again.sav");
  std::string commonMenus = testsupport::PlatformPath((top_ / "common").string());
  std::string commonMenus2 = testsupport::PlatformPath((top_ / "common2").string());
  for (size_t at; (at = third.find(commonMenus2)) != std::string::npos;) third.replace(at, commonMenus2.size(), commonMenus);
  EXPECT_EQ(third, second);
}

TEST_F(CommandLineProcessTest, ListShowsTheGroupsAndGroupRestoresOnlyThoseNamed) {
  WriteSave("desk.sav", Desktop());
  testsupport::ProgramRun empty = Tavrik({"--list"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out + empty.err, "");

  testsupport::ProgramRun some = Tavrik({"--restore", "desk.sav", "--personal", "--group", "Grüße", "--group=Empty"});
  ASSERT_EQ(some.status, 0) << some.err;
  EXPECT_EQ(Tavrik({"--list"}).out, "Grüße\nEmpty\n");
  EXPECT_FALSE(fs::exists(top_ / "common/config/menus"));

  // Without a setting, a group that is there already is left as it is.
  ASSERT_EQ(Tavrik({"--restore", "desk.sav"}).status, 0);
  EXPECT_EQ(Tavrik({"--list"}).out, "Grüße\nEmpty\nMain (Common)\n");
  EXPECT_NE(ReadFile(top_ / "home/data/applications/tavrik/u1/i1.desktop").find("Name=Sleep a while\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(top_ / "home/data/applications/tavrik/u1/i2.desktop"));
}

// --personal and --common replace only a group of their own kind: a common and a personal group
// of one name each stay what they are.
TEST_F(CommandLineProcessTest, EachKindReplacesOnlyAGroupOfItsOwnKind) {
  WriteSave("desk.sav", Desktop());
  ASSERT_EQ(Tavrik({"--restore", "desk.sav", "--group", "Main"}).status, 0);
  EXPECT_EQ(Tavrik({"--list"}).out, "Main (Common)\n");
  ASSERT_EQ(Tavrik({"--restore", "desk.sav", "--personal", "--group", "Main"}).status, 0);
  EXPECT_EQ(Tavrik({"--list"}).out, "Main\nMain (Common)\n");
  EXPECT_TRUE(fs::exists(top_ / "common/data/applications/tavrik/c1/i2.desktop"));

  testsupport::ProgramRun again = Tavrik({"--restore", "desk.sav", "--common", "--group", "Main"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Tavrik({"--list"}).out, "Main\nMain (Common)\n");
  EXPECT_FALSE(fs::exists(top_ / "common/data/applications/tavrik/c1"));  // made again as c2
  EXPECT_TRUE(fs::exists(top_ / "common/data/applications/tavrik/c2/i2.desktop"));
  EXPECT_TRUE(fs::exists(top_ / "home/data/applications/tavrik/u1/i2.desktop"));
}

// As root, --common writes into the common folders, 0755 and 0644 whatever the umask, and
// nothing into the personal ones.
TEST_F(CommandLineProcessTest, CommonAsRootWritesTheCommonFolders) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, as common groups do";
  WriteSave("desk.sav", Desktop());
  std::vector<std::string> args = {"/bin/sh", "-c", "umask 077 && exec \"$0\" \"$@\"", TAVRIK_PROGRAM,
                                   "--restore", "desk.sav", "--common", "--group", "Main"};
  testsupport::ProgramRun run = testsupport::RunProgram(
      args,
      {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "XDG_DATA_HOME=" + (top_ / "home/data").string(),
       "XDG_CONFIG_HOME=" + (top_ / "home/config").string(), "XDG_DATA_DIRS=" + (top_ / "common/data").string(),
       "XDG_CONFIG_DIRS=" + (top_ / "common/config").string()},
      (top_ / "work").string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Tavrik({"--list"}).out, "Main (Common)\n");
  const fs::path files[] = {"common/config/menus/applications-merged/tavrik-c1.menu",
                            "common/data/desktop-directories/tavrik-c1.directory",
                            "common/data/applications/tavrik/c1/i1.desktop",
                            "common/data/applications/tavrik/c1/i2.desktop"};
  for (const fs::path &file : files) {
    struct stat st;
    ASSERT_EQ(stat((top_ / file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07777, 0644u) << file;
  }
  struct stat folder;
  ASSERT_EQ(stat((top_ / "common/data/applications/tavrik/c1").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0755u);
  EXPECT_FALSE(fs::exists(top_ / "home/data/applications/tavrik/u1"));
  EXPECT_FALSE(fs::exists(top_ / "home/config/menus"));
}

// Each way the program ends: its status and the start of what it writes where.
TEST_F(CommandLineProcessTest, EachEndHasItsStatus) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // what each starts with
  } cases[] = {
      {{"--help"}, 0, "Usage: tavrik\n", ""},
      {{"--version"}, 0, "tavrik 3.3.0\n", ""},
      {{"--restore", "missing.sav"}, 1, "", "tavrik: The file could not be opened.\n"},
      {{"--restore", "foreign.sav"}, 1, "", "tavrik: The file you selected was not saved by Tavrik!\n"},
      {{"--restore", "damaged.sav"}, 1, "", "tavrik: The file you selected cannot be restored: line 3 is damaged.\n"},
      {{"--save", "no-folder/x.sav"}, 1, "", "tavrik: There are no program groups defined in the Program Manager!\n"},
      {{"--list", "extra"}, 2, "", "tavrik: extra operand 'extra'\nTry 'tavrik --help' for more information.\n"},
      {{"--restore"}, 2, "", "tavrik: option '--restore' requires an argument\n"},
  };
  WriteSave("foreign.sav", {"Some Other File"});
  WriteSave("damaged.sav", {"Tavrik Desktop Save File", "\"Main\",x,1,1", "\"A\",\"C:\\bin\\true\",,,1"});
  for (const auto &c : cases) {
    testsupport::ProgramRun run = Tavrik(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << run.err;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << c.args[0];
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.args[0];
    if (c.out.empty()) EXPECT_EQ(run.out, "") << c.args[0];
    if (c.err.empty()) EXPECT_EQ(run.err, "") << c.args[0];
  }

  // A desktop menu that cannot be opened: the personal data folder is a file.
  std::ofstream(top_ / "blocked") << "";
  fs::create_directories(top_ / "blocked-home");
  fs::create_symlink(top_ / "blocked", top_ / "blocked-home/data");
  testsupport::ProgramRun blocked = Tavrik({"--list"}, "blocked-home");
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err, "tavrik: Could not connect to Program Manager\n");

  // Without arguments it is the window's program, which needs a display.
  testsupport::ProgramRun window = Tavrik({});
  EXPECT_EQ(window.status, 1);
  EXPECT_NE(window.err.find("cannot open display"), std::string::npos) << window.err;
}

}  // namespace
