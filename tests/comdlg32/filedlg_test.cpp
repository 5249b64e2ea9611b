// The open and save dialogs, run modally on a folder tree made for each test and driven from a
// thread timer: each tick runs the next step of a script against the dialog, with input
// injected through the headless display; what the dialog showed is captured and checked after
// GetOpenFileName or GetSaveFileName returns.
#include <commdlg.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "comdlg32/filedlg.h"
#include "display/headless/headless.h"
#include "kernel32/paths.h"
#include "temp_folder.h"
#include "user32/user_internal.h"

namespace {

// Control IDs of the dialog, as documented for its templates.
constexpr int kStc1 = 0x0440, kStc2 = 0x0441, kLst1 = 0x0460, kLst2 = 0x0461, kCmb1 = 0x0470, kCmb2 = 0x0471,
              kEdt1 = 0x0480, kChx1 = 0x0410;
constexpr int kMessageText = 0xFFFF;  // the message box's text static

const char kFilter[] =
    "Text Files (*.txt)\0*.txt\0Documents (*.doc; *.txt)\0*.doc; *.txt\0All Files (*.*)\0*.*\0";

// ---- The script runner ----

using Step = std::function<void(HWND dialog)>;
std::vector<Step> steps;
size_t nextStep = 0;
int ticks = 0;
HWND dialog = nullptr;
std::string dialogTitle;
bool timedOut = false;

HWND OwnedPopup(HWND owner);

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!dialog) dialog = FindWindow(nullptr, dialogTitle.c_str());
  if (!dialog || !IsWindow(dialog)) return;
  if (++ticks > 400) {  // a step that never led anywhere: give up so the test can fail
    timedOut = true;
    if (HWND box = OwnedPopup(dialog)) {  // a message box nobody expected: answer it first
      PostMessage(box, WM_COMMAND, IDOK, 0);
      PostMessage(box, WM_COMMAND, IDNO, 0);
    }
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (nextStep < steps.size()) steps[nextStep++](dialog);
}

std::string Text(HWND hwnd) {
  char buffer[1024] = {};
  GetWindowText(hwnd, buffer, sizeof buffer);
  return buffer;
}

std::vector<std::string> Items(HWND list) {
  std::vector<std::string> out;
  LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buffer[1024] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    out.push_back(buffer);
  }
  return out;
}

std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> out;
  LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buffer[1024] = {};
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    out.push_back(buffer);
  }
  return out;
}

// A click at client coordinates of a window, through the display.
void ClickAt(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  display::headless::Click(p.x, p.y);
}
void ClickCentre(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  ClickAt(hwnd, rc.right / 2, rc.bottom / 2);
}

// Clicks (once or twice) on the item of a list box that reads `text`.
void ClickItem(HWND list, const std::string &text, int clicks = 1) {
  LRESULT index =
      SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  ASSERT_NE(index, LB_ERR) << text;
  SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
  RECT rc{};
  SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
  for (int i = 0; i < clicks; ++i) ClickAt(list, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void TypeText(const std::string &ascii) {
  for (char c : ascii) display::headless::TypeKey(static_cast<unsigned char>(c));
}

// Replaces the name edit's text by typing over its whole text.
void TypeName(HWND dlg, const std::string &ascii) {
  HWND edit = GetDlgItem(dlg, kEdt1);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, -1);
  TypeText(ascii);
}

// The top-level window that the dialog owns (a message box it raised), or null.
HWND OwnedPopup(HWND owner) {
  struct Search {
    HWND owner, found;
  } s{owner, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto *s = reinterpret_cast<Search *>(lp);
        if (GetWindow(hwnd, GW_OWNER) == s->owner && IsWindowVisible(hwnd)) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The dialog's own control that holds `focus` (a combo box for the edit inside it).
HWND DialogChild(HWND dlg, HWND focus) {
  while (focus && GetParent(focus) != dlg) focus = GetParent(focus);
  return focus;
}

std::string PlatformPath(const std::string &posix) {
  std::string out;
  EXPECT_TRUE(kernel32::PosixToPlatform(posix.c_str(), &out)) << posix;
  return out;
}

// ---- The fixture ----

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user::Initialize());
    for (const char *d : {"sub", "sub/deeper", "sub/deeper/more", "Zeta"}) tree_.MakeDir(d);
    for (const char *f : {"a.txt", "B.TXT", "notes.doc", "readme", "image.bmp", "r\xC3\xA9sum\xC3\xA9.txt",
                          "sub/inner.txt", "sub/deeper/x.doc"})
      tree_.MakeFile(f, "x");
    root_ = PlatformPath(tree_.path());
    char cwd[MAX_PATH] = {};
    GetCurrentDirectory(sizeof cwd, cwd);
    savedCwd_ = cwd;
    Reset();
  }
  // A fresh structure and script, back in the directory the test started in.
  void Reset() {
    SetCurrentDirectory(savedCwd_.c_str());
    steps.clear();
    nextStep = 0;
    ticks = 0;
    dialog = nullptr;
    timedOut = false;
    std::memset(&ofn_, 0, sizeof ofn_);
    std::memset(file_, 0, sizeof file_);
    ofn_.lStructSize = sizeof ofn_;
    ofn_.lpstrFilter = kFilter;
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = sizeof file_;
    ofn_.lpstrInitialDir = root_.c_str();
  }
  void TearDown() override {
    display::headless::InjectButton(1, false);
    SetCurrentDirectory(savedCwd_.c_str());
  }

  // Runs the dialog with the script; the steps after the last one are the dialog's own.
  BOOL Run(std::vector<Step> script, bool save = false) {
    steps = std::move(script);
    dialogTitle = ofn_.lpstrTitle ? ofn_.lpstrTitle : (save ? "Save As" : "Open");
    UINT_PTR timer = SetTimer(nullptr, 0, 1, Tick);
    BOOL result = save ? GetSaveFileName(&ofn_) : GetOpenFileName(&ofn_);
    KillTimer(nullptr, timer);
    EXPECT_FALSE(timedOut) << "the script did not end the dialog";
    EXPECT_EQ(nextStep, steps.size()) << "steps left unrun";
    EXPECT_FALSE(dialog && IsWindow(dialog));
    return result;
  }

  std::string CurrentDir() {
    char cwd[MAX_PATH] = {};
    GetCurrentDirectory(sizeof cwd, cwd);
    return cwd;
  }

  testsupport::TempFolder tree_;
  std::string root_;
  std::string savedCwd_;
  OPENFILENAMEA ofn_;
  char file_[MAX_PATH];
};

Step Escape() {
  return [](HWND) { display::headless::TypeKey(display::keysym::kEscape); };
}
Step PressOk() {
  return [](HWND dlg) { ClickCentre(GetDlgItem(dlg, IDOK)); };
}

// A step that answers the message box the dialog raised, keeping its text.
Step Answer(std::string *text, int button) {
  return [text, button](HWND dlg) {
    HWND box = OwnedPopup(dlg);
    ASSERT_TRUE(box) << "no message box";
    *text = Text(GetDlgItem(box, kMessageText));
    PostMessage(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
  };
}

// ---- What the lists show ----

TEST_F(FileDialogTest, FileListFollowsTheChosenFilter) {
  const std::vector<std::string> txt = {"a.txt", "B.TXT", "r\xC3\xA9sum\xC3\xA9.txt"};
  const std::vector<std::string> docs = {"a.txt", "B.TXT", "notes.doc", "r\xC3\xA9sum\xC3\xA9.txt"};
  const std::vector<std::string> all = {"a.txt",     "B.TXT",  "image.bmp",
                                        "notes.doc", "readme", "r\xC3\xA9sum\xC3\xA9.txt"};
  const struct {
    DWORD index;
    const char *pattern;
    std::vector<std::string> files;
  } cases[] = {{0, "*.txt", txt}, {1, "*.txt", txt}, {2, "*.doc; *.txt", docs}, {3, "*.*", all}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    Reset();
    ofn_.nFilterIndex = c.index;
    std::vector<std::string> files, dirs, types;
    std::string edit, path;
    ASSERT_FALSE(Run({[&](HWND dlg) {
                        files = Items(GetDlgItem(dlg, kLst1));
                        dirs = Items(GetDlgItem(dlg, kLst2));
                        types = ComboItems(GetDlgItem(dlg, kCmb1));
                        edit = Text(GetDlgItem(dlg, kEdt1));
                        path = Text(GetDlgItem(dlg, kStc1));
                      },
                      Escape()}));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(dirs, (std::vector<std::string>{"[..]", "[sub]", "[Zeta]"}));
    EXPECT_EQ(types, (std::vector<std::string>{"Text Files (*.txt)", "Documents (*.doc; *.txt)",
                                               "All Files (*.*)"}));
    EXPECT_EQ(edit, c.pattern);
    // The path static shows the folder, shortened with "..." when it is too long to fit.
    EXPECT_TRUE(path == root_ ||
                (path.find("...") != std::string::npos && root_.ends_with(path.substr(path.find("...") + 3))))
        << path;
  }
}

TEST_F(FileDialogTest, ChoosingAnotherTypeInTheComboRefreshesTheList) {
  std::vector<std::string> before, after;
  std::string edit;
  ASSERT_FALSE(Run({[&](HWND dlg) {
                      before = Items(GetDlgItem(dlg, kLst1));
                      HWND combo = GetDlgItem(dlg, kCmb1);
                      SetFocus(combo);
                      display::headless::TypeKey(display::keysym::kDown);
                      display::headless::TypeKey(display::keysym::kDown);
                    },
                    [&](HWND dlg) {
                      after = Items(GetDlgItem(dlg, kLst1));
                      edit = Text(GetDlgItem(dlg, kEdt1));
                    },
                    Escape()}));
  EXPECT_EQ(before.size(), 3u);
  EXPECT_EQ(after.size(), 6u);
  EXPECT_EQ(edit, "*.*");
  EXPECT_EQ(ofn_.nFilterIndex, 0u) << "a cancelled dialog changes nothing";
}

TEST_F(FileDialogTest, DrivesComboListsTheLogicalDrivesWithTheCurrentOneChosen) {
  char buffer[27 * 4 + 1] = {};
  GetLogicalDriveStrings(sizeof buffer - 1, buffer);
  std::vector<std::string> expected;
  for (const char *p = buffer; *p; p += std::strlen(p) + 1)
    expected.push_back({static_cast<char>(*p | 0x20), ':'});
  std::vector<std::string> drives;
  std::string chosen;
  ASSERT_FALSE(Run({[&](HWND dlg) {
                      drives = ComboItems(GetDlgItem(dlg, kCmb2));
                      chosen = Text(GetDlgItem(dlg, kCmb2));
                    },
                    Escape()}));
  EXPECT_EQ(drives, expected);
  EXPECT_EQ(chosen, std::string({static_cast<char>(root_[0] | 0x20), ':'}));
}

// The custom filter comes first and is chosen by index 0; on OK it keeps the pattern in use.
TEST_F(FileDialogTest, CustomFilterIsOfferedFirstAndKeepsThePatternInUse) {
  char custom[40] = "Mine\0*.bmp";
  ofn_.lpstrCustomFilter = custom;
  ofn_.nMaxCustFilter = sizeof custom;
  const struct {
    DWORD index;
    std::vector<std::string> files;
    DWORD indexAfter;
  } cases[] = {{0, {"image.bmp"}, 0},
               {3, {"a.txt", "B.TXT", "image.bmp", "notes.doc", "readme", "r\xC3\xA9sum\xC3\xA9.txt"}, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    Reset();
    std::memcpy(custom, "Mine\0*.bmp\0", 11);
    ofn_.lpstrCustomFilter = custom;
    ofn_.nMaxCustFilter = sizeof custom;
    ofn_.nFilterIndex = c.index;
    std::vector<std::string> files, types;
    ASSERT_TRUE(Run({[&](HWND dlg) {
                       files = Items(GetDlgItem(dlg, kLst1));
                       types = ComboItems(GetDlgItem(dlg, kCmb1));
                       TypeName(dlg, "*.doc");
                     },
                     [](HWND) { display::headless::TypeKey(display::keysym::kReturn); },
                     [](HWND dlg) { SetDlgItemText(dlg, kEdt1, "notes.doc"); }, PressOk()}));
    EXPECT_EQ(files, c.files);
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0], "Mine");
    EXPECT_EQ(ofn_.nFilterIndex, c.indexAfter);
    EXPECT_STREQ(custom, "Mine");
    EXPECT_STREQ(custom + 5, "*.doc");
  }
  // A custom filter without its terminating zero is refused.
  Reset();
  char bad[4] = {'M', 'i', 'n', 'e'};
  ofn_.lpstrCustomFilter = bad;
  ofn_.nMaxCustFilter = sizeof bad;
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

// With a second drive mounted on one of the tree's folders, choosing it in the drives combo
// goes to its root; choosing c: comes back to C:'s current directory.
TEST_F(FileDialogTest, ChoosingADriveGoesToItsCurrentDirectory) {
  tree_.MakeFile("Zeta/z.txt", "z");
  std::string table =
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n40 28 8:17 / " + tree_.path() + "/Zeta rw - ext4 /dev/sdb1 rw\n";
  kernel32::SetMountInfoForTesting(table.c_str());
  root_ = PlatformPath(tree_.path());
  ofn_.lpstrInitialDir = root_.c_str();
  std::vector<std::string> drives, files, dirs;
  std::string path, back;
  BOOL result = Run({[&](HWND dlg) {
                       drives = ComboItems(GetDlgItem(dlg, kCmb2));
                       SetFocus(GetDlgItem(dlg, kCmb2));
                       display::headless::TypeKey(display::keysym::kDown);
                     },
                     [&](HWND dlg) {
                       files = Items(GetDlgItem(dlg, kLst1));
                       dirs = Items(GetDlgItem(dlg, kLst2));
                       path = Text(GetDlgItem(dlg, kStc1));
                       display::headless::TypeKey(display::keysym::kUp);
                     },
                     [&](HWND dlg) { back = Text(GetDlgItem(dlg, kStc1)); }, Escape()});
  kernel32::SetMountInfoForTesting(nullptr);
  ASSERT_FALSE(result);
  EXPECT_EQ(drives, (std::vector<std::string>{"c:", "d:"}));
  EXPECT_EQ(files, (std::vector<std::string>{"z.txt"}));
  EXPECT_TRUE(dirs.empty()) << "a drive's root has no [..]";
  EXPECT_EQ(path, "D:\\");
  EXPECT_EQ(back.substr(0, 3), "C:\\");
}

// A drive that cannot be entered is reported, and the combo goes back to the folder's drive.
TEST_F(FileDialogTest, ADriveThatCannotBeEnteredIsReportedAndNotChosen) {
  std::string table =
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n40 28 8:17 / " + tree_.path() + "/gone rw - ext4 /dev/sdb1 rw\n";
  kernel32::SetMountInfoForTesting(table.c_str());
  root_ = PlatformPath(tree_.path());
  ofn_.lpstrInitialDir = root_.c_str();
  std::string message, chosen, path;
  BOOL result = Run({[](HWND dlg) {
                       SetFocus(GetDlgItem(dlg, kCmb2));
                       display::headless::TypeKey(display::keysym::kDown);
                     },
                     Answer(&message, IDOK),
                     [&](HWND dlg) {
                       chosen = Text(GetDlgItem(dlg, kCmb2));
                       path = CurrentDir();
                     },
                     Escape()});
  kernel32::SetMountInfoForTesting(nullptr);
  ASSERT_FALSE(result);
  EXPECT_NE(message.find("Path does not exist."), std::string::npos) << message;
  EXPECT_EQ(chosen, "c:");
  EXPECT_EQ(path, root_);
}

// ---- Moving between folders ----

TEST_F(FileDialogTest, DoubleClickGoesIntoAFolderAndDotDotComesBack) {
  std::vector<std::string> subFiles, subDirs, backDirs;
  std::string subPath;
  ASSERT_FALSE(Run({[](HWND dlg) { ClickItem(GetDlgItem(dlg, kLst2), "[sub]", 2); },
                    [&](HWND dlg) {
                      subFiles = Items(GetDlgItem(dlg, kLst1));
                      subDirs = Items(GetDlgItem(dlg, kLst2));
                      subPath = CurrentDir();
                      ClickItem(GetDlgItem(dlg, kLst2), "[..]", 2);
                    },
                    [&](HWND dlg) { backDirs = Items(GetDlgItem(dlg, kLst2)); }, Escape()}));
  EXPECT_EQ(subFiles, (std::vector<std::string>{"inner.txt"}));
  EXPECT_EQ(subDirs, (std::vector<std::string>{"[..]", "[deeper]"}));
  EXPECT_EQ(subPath, root_ + "\\sub");
  EXPECT_EQ(backDirs, (std::vector<std::string>{"[..]", "[sub]", "[Zeta]"}));
}

// Enter on a directory goes into it; then a name typed there is found in that folder. Without
// OFN_NOCHANGEDIR the process stays in the folder the user went to; with it, it is restored.
TEST_F(FileDialogTest, EnterOnADirectoryGoesInAndTheCurrentDirectoryFollowsTheFlag) {
  for (DWORD flags : {0ul, static_cast<unsigned long>(OFN_NOCHANGEDIR)}) {
    SCOPED_TRACE(flags);
    Reset();
    ofn_.Flags = flags;
    std::vector<std::string> files;
    ASSERT_TRUE(Run({[](HWND dlg) { ClickItem(GetDlgItem(dlg, kLst2), "[sub]"); },
                     [](HWND) { display::headless::TypeKey(display::keysym::kReturn); },
                     [&](HWND dlg) {
                       files = Items(GetDlgItem(dlg, kLst1));
                       TypeName(dlg, "inner.txt");
                     },
                     [](HWND) { display::headless::TypeKey(display::keysym::kReturn); }}));
    EXPECT_EQ(files, (std::vector<std::string>{"inner.txt"}));
    EXPECT_EQ(std::string(file_), root_ + "\\sub\\inner.txt");
    EXPECT_EQ(CurrentDir(), flags ? savedCwd_ : root_ + "\\sub");
  }
}

TEST_F(FileDialogTest, TypedPatternBecomesTheFileListsPattern) {
  std::vector<std::string> files, subFiles;
  std::string edit;
  ASSERT_FALSE(Run({[](HWND dlg) { TypeName(dlg, "*.doc"); },
                    [](HWND) { display::headless::TypeKey(display::keysym::kReturn); },
                    [&](HWND dlg) {
                      files = Items(GetDlgItem(dlg, kLst1));
                      edit = Text(GetDlgItem(dlg, kEdt1));
                      // A pattern with a folder goes there too.
                      TypeName(dlg, "sub\\deeper\\*.doc");
                    },
                    [](HWND) { display::headless::TypeKey(display::keysym::kReturn); },
                    [&](HWND dlg) { subFiles = Items(GetDlgItem(dlg, kLst1)); }, Escape()}));
  EXPECT_EQ(files, (std::vector<std::string>{"notes.doc"}));
  EXPECT_EQ(edit, "*.doc");
  EXPECT_EQ(subFiles, (std::vector<std::string>{"x.doc"}));
}

TEST_F(FileDialogTest, TypedFolderNameGoesIntoIt) {
  std::vector<std::string> dirs;
  std::string edit;
  ASSERT_FALSE(Run({[](HWND dlg) { TypeName(dlg, "sub\\deeper"); },
                    [](HWND) { display::headless::TypeKey(display::keysym::kReturn); },
                    [&](HWND dlg) {
                      dirs = Items(GetDlgItem(dlg, kLst2));
                      edit = Text(GetDlgItem(dlg, kEdt1));
                    },
                    Escape()}));
  EXPECT_EQ(dirs, (std::vector<std::string>{"[..]", "[more]"}));
  EXPECT_EQ(edit, "*.txt");
}

// ---- The chosen name ----

TEST_F(FileDialogTest, TypedNamesResolveAgainstTheDialogsFolder) {
  const struct {
    std::string typed;
    const char *defExt;
    std::string expected;  // relative to the tree
    bool extensionDifferent;
  } cases[] = {
      {"a.txt", nullptr, "\\a.txt", false},
      {"sub\\inner.txt", nullptr, "\\sub\\inner.txt", false},
      {"sub/../notes.doc", nullptr, "\\notes.doc", false},
      {"missing.txt", nullptr, "\\missing.txt", false},  // Open without OFN_FILEMUSTEXIST returns it
      {"newname", "txt", "\\newname.txt", false},
      {"notes.doc", "txt", "\\notes.doc", true},
      {"noext", nullptr, "\\noext", false},
      {"odd.", nullptr, "\\odd.", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    Reset();
    ofn_.lpstrDefExt = c.defExt;
    ASSERT_TRUE(Run({[&](HWND dlg) { SetDlgItemText(dlg, kEdt1, c.typed.c_str()); }, PressOk()}));
    std::string full = root_ + c.expected;
    EXPECT_EQ(std::string(file_), full);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    size_t name = full.find_last_of('\\') + 1;
    EXPECT_EQ(ofn_.nFileOffset, name);
    size_t dot = full.find_last_of('.');
    size_t ext = dot == std::string::npos || dot < name ? full.size() : dot + 1 == full.size() ? 0 : dot + 1;
    EXPECT_EQ(ofn_.nFileExtension, ext);
    EXPECT_EQ((ofn_.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.extensionDifferent);
    EXPECT_EQ(ofn_.nFilterIndex, 1u);
  }
}

TEST_F(FileDialogTest, AbsoluteNameAndInitialNameWithAFolder) {
  std::string target = root_ + "\\sub\\deeper\\x.doc";
  ASSERT_TRUE(Run({[&](HWND dlg) { SetDlgItemText(dlg, kEdt1, target.c_str()); }, PressOk()}));
  EXPECT_EQ(std::string(file_), target);

  // An initial name with a folder opens that folder, with the name in the edit.
  Reset();
  std::string initial = root_ + "\\sub\\inner.txt";
  std::strcpy(file_, initial.c_str());
  std::string edit;
  std::vector<std::string> files;
  ASSERT_TRUE(Run({[&](HWND dlg) {
                     edit = Text(GetDlgItem(dlg, kEdt1));
                     files = Items(GetDlgItem(dlg, kLst1));
                   },
                   PressOk()}));
  EXPECT_EQ(edit, "inner.txt");
  EXPECT_EQ(files, (std::vector<std::string>{"inner.txt"}));
  EXPECT_EQ(std::string(file_), initial);
}

TEST_F(FileDialogTest, ClickingAFileFillsTheEditAndDoubleClickChoosesIt) {
  char title[64] = {};
  ofn_.lpstrFileTitle = title;
  ofn_.nMaxFileTitle = sizeof title;
  const std::string unicode = "r\xC3\xA9sum\xC3\xA9.txt";
  std::string edit;
  ASSERT_TRUE(Run({[&](HWND dlg) { ClickItem(GetDlgItem(dlg, kLst1), "B.TXT"); },
                   [&](HWND dlg) {
                     edit = Text(GetDlgItem(dlg, kEdt1));
                     ClickItem(GetDlgItem(dlg, kLst1), unicode, 2);
                   }}));
  EXPECT_EQ(edit, "B.TXT");
  EXPECT_EQ(std::string(file_), root_ + "\\" + unicode);
  EXPECT_EQ(std::string(title), unicode);
  // The platform path names the very file on disk.
  std::string posix;
  ASSERT_TRUE(kernel32::PlatformToPosix(file_, &posix));
  EXPECT_EQ(posix, tree_.path() + "/" + unicode);
}

// A Linux name that is not valid UTF-8 still names its file when chosen from the list.
TEST_F(FileDialogTest, NameThatIsNotUtf8RoundTrips) {
  const std::string odd = "bad\xFF\xFEname.txt";
  tree_.MakeFile(odd, "x");
  ASSERT_TRUE(Run({[&](HWND dlg) { ClickItem(GetDlgItem(dlg, kLst1), odd, 2); }}));
  std::string posix;
  ASSERT_TRUE(kernel32::PlatformToPosix(file_, &posix));
  EXPECT_EQ(posix, tree_.path() + "/" + odd);
}

TEST_F(FileDialogTest, ReadOnlyBoxReportsItsStateAndHidesOnRequest) {
  ofn_.Flags = OFN_READONLY;
  bool checkedAtStart = false;
  ASSERT_TRUE(Run({[&](HWND dlg) {
                     checkedAtStart = IsDlgButtonChecked(dlg, kChx1) == BST_CHECKED;
                     ClickCentre(GetDlgItem(dlg, kChx1));
                     SetDlgItemText(dlg, kEdt1, "a.txt");
                   },
                   PressOk()}));
  EXPECT_TRUE(checkedAtStart);
  EXPECT_FALSE(ofn_.Flags & OFN_READONLY);

  Reset();
  ofn_.Flags = OFN_HIDEREADONLY;
  HWND box = reinterpret_cast<HWND>(1);
  ASSERT_FALSE(Run({[&](HWND dlg) { box = GetDlgItem(dlg, kChx1); }, Escape()}));
  EXPECT_EQ(box, nullptr);
}

// ---- Ending without a name ----

TEST_F(FileDialogTest, CancelEscapeAndTheCloseBoxReturnFalseWithNoError) {
  const struct {
    const char *how;
    Step step;
  } cases[] = {
      {"Cancel", [](HWND dlg) { ClickCentre(GetDlgItem(dlg, IDCANCEL)); }},
      {"Esc", Escape()},
      {"close box", [](HWND dlg) { PostMessage(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"window manager's close",
       [](HWND) {
         for (display::Surface *s : display::headless::Surfaces())
           if (display::headless::SurfaceTitle(s) == "Open") display::headless::InjectClose(s);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.how);
    Reset();
    std::strcpy(file_, "keep.txt");
    ASSERT_FALSE(Run({[](HWND dlg) { SetDlgItemText(dlg, kEdt1, "a.txt"); }, c.step}));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file_, "keep.txt");
  }
}

// The path and its zero must fit; when they do not, the size needed is in the first two bytes
// (when the buffer has two bytes to hold it).
TEST_F(FileDialogTest, TooSmallABufferReturnsTheSizeNeeded) {
  const size_t needed = (root_ + "\\a.txt").size() + 1;
  const struct {
    DWORD size;
    bool fits;
  } cases[] = {
      {static_cast<DWORD>(needed), true}, {static_cast<DWORD>(needed - 1), false}, {8, false}, {1, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    Reset();
    std::memset(file_, 'z', sizeof file_);
    file_[0] = 0;
    ofn_.nMaxFile = c.size;
    EXPECT_EQ(Run({[](HWND dlg) { SetDlgItemText(dlg, kEdt1, "a.txt"); }, PressOk()}), c.fits ? TRUE : FALSE);
    EXPECT_EQ(file_[c.size], 'z') << "written past nMaxFile";
    if (c.fits) {
      EXPECT_EQ(CommDlgExtendedError(), 0u);
      EXPECT_EQ(std::string(file_), root_ + "\\a.txt");
      continue;
    }
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    if (c.size >= 2) {
      WORD size = 0;
      std::memcpy(&size, file_, sizeof size);
      EXPECT_EQ(size, needed);
    } else {
      EXPECT_EQ(file_[0], 0) << "a one-byte buffer cannot hold the size";
    }
  }
}

TEST_F(FileDialogTest, BadStructuresAndUnsupportedFlagsFailWithoutADialog) {
  const struct {
    const char *what;
    std::function<void(OPENFILENAMEA *)> spoil;
    DWORD error;
  } cases[] = {
      {"size 0", [](OPENFILENAMEA *o) { o->lStructSize = 0; }, CDERR_STRUCTSIZE},
      {"size short", [](OPENFILENAMEA *o) { o->lStructSize = sizeof(OPENFILENAMEA) - 8; }, CDERR_STRUCTSIZE},
      {"size long", [](OPENFILENAMEA *o) { o->lStructSize = sizeof(OPENFILENAMEA) + 16; }, CDERR_STRUCTSIZE},
      {"hook", [](OPENFILENAMEA *o) { o->Flags = OFN_ENABLEHOOK; }, CDERR_DIALOGFAILURE},
      {"multiple selection", [](OPENFILENAMEA *o) { o->Flags = OFN_ALLOWMULTISELECT; }, CDERR_DIALOGFAILURE},
      {"template", [](OPENFILENAMEA *o) { o->Flags = OFN_ENABLETEMPLATE; }, CDERR_DIALOGFAILURE},
      {"help button", [](OPENFILENAMEA *o) { o->Flags = OFN_SHOWHELP; }, CDERR_DIALOGFAILURE},
      {"explorer look", [](OPENFILENAMEA *o) { o->Flags = OFN_EXPLORER; }, CDERR_DIALOGFAILURE},
      {"short names", [](OPENFILENAMEA *o) { o->Flags = OFN_NOLONGNAMES; }, CDERR_DIALOGFAILURE},
      {"an undefined flag", [](OPENFILENAMEA *o) { o->Flags = 0x80000000; }, CDERR_DIALOGFAILURE},
      {"no buffer", [](OPENFILENAMEA *o) { o->lpstrFile = nullptr; }, CDERR_INITIALIZATION},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.spoil(&ofn_);
    for (bool save : {false, true}) {
      SetLastError(0);
      // Run gives up on a dialog that does appear, and says so.
      EXPECT_FALSE(Run({}, save));
      EXPECT_EQ(CommDlgExtendedError(), c.error);
      if (c.error == CDERR_DIALOGFAILURE) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
      }
    }
  }
  EXPECT_FALSE(GetOpenFileName(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

// ---- The owner and the flags' questions ----

TEST_F(FileDialogTest, OwnerIsDisabledWhileTheDialogRuns) {
  HWND owner = CreateWindowEx(0, "Static", "owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  ofn_.hwndOwner = owner;
  BOOL enabledInside = TRUE;
  HWND ownerOfDialog = nullptr;
  ASSERT_FALSE(Run({[&](HWND dlg) {
                      enabledInside = IsWindowEnabled(owner);
                      ownerOfDialog = GetWindow(dlg, GW_OWNER);
                    },
                    Escape()}));
  EXPECT_FALSE(enabledInside);
  EXPECT_EQ(ownerOfDialog, owner);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

// What the flags ask or warn about before a name is returned. A warning, or a question
// answered No, keeps the dialog open (it is then cancelled); a Yes ends it with the name.
TEST_F(FileDialogTest, FlagsWarnOrAskBeforeANameIsReturned) {
  tree_.MakeFile("locked.txt", "x", 0444);
  const struct {
    const char *what;
    bool save;
    DWORD flags;
    const char *typed;
    const char *message;  // a part of the message box's text; null: no message box
    int answer;
    bool chosen;
  } cases[] = {
      {"missing file", false, OFN_FILEMUSTEXIST, "missing.txt", "missing.txt\nFile not found.", IDOK, false},
      {"existing file", false, OFN_FILEMUSTEXIST, "a.txt", nullptr, 0, true},
      {"missing folder", false, OFN_PATHMUSTEXIST, "nowhere\\x.txt", "Path does not exist.", IDOK, false},
      {"missing folder, no flag", false, 0, "nowhere\\x.txt", nullptr, 0, true},
      {"create: yes", false, OFN_CREATEPROMPT, "new.txt", "This file does not exist.", IDYES, true},
      {"create: no", false, OFN_CREATEPROMPT, "new.txt", "Create the file?", IDNO, false},
      {"replace: no", true, OFN_OVERWRITEPROMPT, "a.txt", "a.txt already exists.", IDNO, false},
      {"replace: yes", true, OFN_OVERWRITEPROMPT, "a.txt", "Do you want to replace it?", IDYES, true},
      {"replace a new name", true, OFN_OVERWRITEPROMPT, "fresh.txt", nullptr, 0, true},
      {"open never asks to replace", false, OFN_OVERWRITEPROMPT, "a.txt", nullptr, 0, true},
      {"read-only refused", true, OFN_NOREADONLYRETURN, "locked.txt", "read-only", IDOK, false},
      {"read-only allowed", true, 0, "locked.txt", nullptr, 0, true},
      {"folder name that is not there", false, 0, "nowhere\\", "The filename is not valid.", IDOK, false},
      {"flags that hold by construction", false,
       OFN_NONETWORKBUTTON | OFN_LONGNAMES | OFN_NODEREFERENCELINKS | OFN_SHAREAWARE | OFN_NOTESTFILECREATE |
           OFN_NOVALIDATE,
       "a.txt", nullptr, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    ofn_.Flags = c.flags;
    std::string message;
    std::vector<Step> script = {[&](HWND dlg) { SetDlgItemText(dlg, kEdt1, c.typed); }, PressOk()};
    if (c.message) script.push_back(Answer(&message, c.answer));
    // Kept open: the name is selected in its focused edit, ready to be retyped.
    bool editReady = false;
    if (!c.chosen)
      script.push_back([&](HWND dlg) {
        HWND edit = GetDlgItem(dlg, kEdt1);
        DWORD start = 0, end = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        editReady = GetFocus() == edit && start == 0 && end == std::strlen(c.typed);
        display::headless::TypeKey(display::keysym::kEscape);
      });
    EXPECT_EQ(Run(script, c.save), c.chosen ? TRUE : FALSE);
    if (c.message) {
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    if (c.chosen) {
      EXPECT_EQ(std::string(file_), root_ + "\\" + c.typed);
    }
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(editReady, !c.chosen);
  }
}

// A folder too long for the path static is shown as its root, "..." and its last components.
TEST_F(FileDialogTest, LongFolderIsShortenedInThePathStatic) {
  std::string rel = "sub";
  for (int i = 0; i < 6; ++i) {
    rel += "/long_folder_" + std::to_string(i);
    tree_.MakeDir(rel);
  }
  std::string dir = PlatformPath(tree_.path() + "/" + rel);
  ofn_.lpstrInitialDir = dir.c_str();
  std::string shown;
  int textWidth = 0, staticWidth = 0;
  ASSERT_FALSE(Run({[&](HWND dlg) {
                      HWND label = GetDlgItem(dlg, kStc1);
                      shown = Text(label);
                      RECT rc;
                      GetClientRect(label, &rc);
                      staticWidth = rc.right;
                      HDC dc = GetDC(label);
                      HGDIOBJ old =
                          SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0)));
                      SIZE size{};
                      GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
                      textWidth = size.cx;
                      SelectObject(dc, old);
                      ReleaseDC(label, dc);
                    },
                    Escape()}));
  EXPECT_EQ(shown.substr(0, 6), dir.substr(0, 3) + "...") << shown;
  EXPECT_TRUE(dir.ends_with(shown.substr(6))) << shown;
  EXPECT_TRUE(shown.ends_with("\\long_folder_5")) << shown;
  EXPECT_LE(textWidth, staticWidth);
}

// The dialog works from the keyboard alone: mnemonics reach the lists, arrows choose, Enter
// goes into a directory, and Tab walks the controls in their order.
TEST_F(FileDialogTest, KeyboardAloneGoesIntoAFolderAndTabWalksTheControls) {
  std::vector<int> order;
  std::vector<std::string> dirs;
  auto alt = [](uint32_t key) {
    display::headless::InjectKey(display::keysym::kAltL, true);
    display::headless::TypeKey(key);
    display::headless::InjectKey(display::keysym::kAltL, false);
  };
  std::vector<Step> script = {[&](HWND) { alt('d'); },
                              [](HWND) {
                                display::headless::TypeKey(display::keysym::kHome);
                                display::headless::TypeKey(display::keysym::kDown);
                              },
                              [](HWND) { display::headless::TypeKey(display::keysym::kReturn); },
                              [&](HWND dlg) {
                                dirs = Items(GetDlgItem(dlg, kLst2));
                                alt('n');
                              }};
  // Each step notes where the focus is, then presses Tab.
  for (int i = 0; i < 9; ++i)
    script.push_back([&](HWND dlg) {
      order.push_back(GetDlgCtrlID(DialogChild(dlg, GetFocus())));
      display::headless::TypeKey(display::keysym::kTab);
    });
  script.push_back(Escape());
  ASSERT_FALSE(Run(script));
  EXPECT_EQ(dirs, (std::vector<std::string>{"[..]", "[deeper]"}));
  EXPECT_EQ(order, (std::vector<int>{kEdt1, kLst1, kLst2, kCmb1, kCmb2, IDOK, IDCANCEL, kChx1, kEdt1}));
}

// ---- The look ----

// Both dialogs, with their default titles and their own label for the type list, written as
// PNG artefacts into the working folder.
TEST_F(FileDialogTest, ScreenshotsOfTheOpenAndSaveDialogs) {
  const struct {
    bool save;
    const char *title;
    const char *typeLabel;
    const char *png;
  } cases[] = {{false, "Open", "List Files of &Type:", "comdlg_open.png"},
               {true, "Save As", "Save File as &Type:", "comdlg_save.png"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    Reset();
    bool written = false;
    std::string label, caption;
    // The dialog moves the process into the tree, so the artefact's place is fixed beforehand.
    const std::string png = (std::filesystem::current_path() / c.png).string();
    ASSERT_FALSE(Run({[](HWND dlg) { ClickItem(GetDlgItem(dlg, kLst1), "B.TXT"); },
                      [&](HWND dlg) {
                        label = Text(GetDlgItem(dlg, kStc2));
                        caption = Text(dlg);
                        user::FlushSurfaces();
                        for (display::Surface *s : display::headless::Surfaces())
                          if (display::headless::SurfaceTitle(s) == c.title &&
                              display::headless::SurfaceVisible(s))
                            written = display::headless::WritePng(s, png);
                      },
                      Escape()},
                     c.save));
    EXPECT_TRUE(written);
    EXPECT_EQ(label, c.typeLabel);
    EXPECT_EQ(caption, c.title);
  }
}

// ---- The pure helpers ----

TEST(FileDialogHelpers, FiltersMasksAndOffsets) {
  auto filters = comdlg::ParseFilters("A\0*.a\0B\0*.b;*.c\0\0");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[1].text, "B");
  EXPECT_EQ(filters[1].pattern, "*.b;*.c");
  EXPECT_TRUE(comdlg::ParseFilters(nullptr).empty());
  EXPECT_EQ(comdlg::ParseFilters("A\0*.a\0B\0\0").size(), 1u) << "a name without a pattern ends the list";
  const char unterminated[4] = {'A', 0, '*', 'x'};
  EXPECT_TRUE(comdlg::ParseFilters(unterminated, sizeof unterminated).empty());

  EXPECT_EQ(comdlg::SplitMasks(" *.a ; *.b;;"), (std::vector<std::string>{"*.a", "*.b"}));

  const struct {
    const char *path;
    size_t name, ext;
  } offsets[] = {{"C:\\d\\f.txt", 5, 7},
                 {"C:\\d\\f", 5, 6},
                 {"C:\\d\\f.", 5, 0},
                 {"C:\\d.x\\f", 7, 8},
                 {"C:\\f.tar.gz", 3, 9}};
  for (const auto &o : offsets) {
    comdlg::NameOffsets at = comdlg::OffsetsOf(o.path);
    EXPECT_EQ(at.name, o.name) << o.path;
    EXPECT_EQ(at.extension, o.ext) << o.path;
  }
}

}  // namespace
