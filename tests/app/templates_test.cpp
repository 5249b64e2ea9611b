// The compiled dialog templates and strings, read back from the program's own resources
// and compared with the tables the program is built from.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "resource.h"

namespace {

enum : WORD { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85, kNamed = 0 };
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

struct Control {
  int id;
  WORD classOrdinal;  // kNamed: a class name follows in `className`
  const char *text;
  short x, y, cx, cy;
  DWORD style;  // besides WS_CHILD | WS_VISIBLE
  const char *className = nullptr;
};

struct Dialog {
  int id;
  const char *caption;
  short x, y, cx, cy;
  DWORD style;
  WORD pointSize;  // 0: no DS_SETFONT
  const char *face;
  std::vector<Control> controls;
};

// Reads UTF-16 up to its terminator and returns it as UTF-8; advances `p`.
std::string ReadString(const WORD *&p) {
  std::u16string wide;
  while (*p) wide.push_back(char16_t(*p++));
  p++;
  char out[1024];
  int n = WideCharToMultiByte(CP_UTF8, 0, (LPCWSTR)wide.c_str(), (int)wide.size(), out, sizeof(out), NULL, NULL);
  return std::string(out, n > 0 ? n : 0);
}

const WORD *AlignDword(const WORD *p, const BYTE *base) {
  size_t offset = (const BYTE *)p - base;
  return (const WORD *)(base + ((offset + 3) & ~size_t(3)));
}

void ExpectTemplate(const Dialog &want) {
  SCOPED_TRACE("dialog " + std::to_string(want.id));
  HRSRC found = FindResource(GetModuleHandle(NULL), MAKEINTRESOURCE(want.id), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  const BYTE *base = (const BYTE *)LockResource(LoadResource(GetModuleHandle(NULL), found));
  ASSERT_NE(base, nullptr);
  DWORD size = SizeofResource(GetModuleHandle(NULL), found);

  const DLGTEMPLATE *dlg = (const DLGTEMPLATE *)base;
  DWORD expectedStyle = want.style | (want.pointSize ? DS_SETFONT : 0);
  EXPECT_EQ(dlg->style, expectedStyle);
  EXPECT_EQ(dlg->dwExtendedStyle, 0u);
  EXPECT_EQ(dlg->x, want.x);
  EXPECT_EQ(dlg->y, want.y);
  EXPECT_EQ(dlg->cx, want.cx);
  EXPECT_EQ(dlg->cy, want.cy);
  ASSERT_EQ(dlg->cdit, want.controls.size());

  const WORD *p = (const WORD *)(base + sizeof(DLGTEMPLATE));
  EXPECT_EQ(*p++, 0) << "no menu";
  EXPECT_EQ(*p++, 0) << "the platform's dialog class";
  EXPECT_EQ(ReadString(p), want.caption);
  if (want.pointSize) {
    EXPECT_EQ(*p++, want.pointSize);
    EXPECT_EQ(ReadString(p), want.face);
  }

  for (const Control &c : want.controls) {
    SCOPED_TRACE("control " + std::to_string(c.id) + " " + c.text);
    p = AlignDword(p, base);
    ASSERT_LE((const BYTE *)p + sizeof(DLGITEMTEMPLATE), base + size);
    const DLGITEMTEMPLATE *item = (const DLGITEMTEMPLATE *)p;
    EXPECT_EQ(item->style, kChild | c.style);
    EXPECT_EQ(item->dwExtendedStyle, 0u);
    EXPECT_EQ(item->x, c.x);
    EXPECT_EQ(item->y, c.y);
    EXPECT_EQ(item->cx, c.cx);
    EXPECT_EQ(item->cy, c.cy);
    EXPECT_EQ(item->id, WORD(c.id));
    p = (const WORD *)((const BYTE *)p + sizeof(DLGITEMTEMPLATE));
    if (c.classOrdinal == kNamed) {
      EXPECT_EQ(ReadString(p), c.className);
    } else {
      EXPECT_EQ(*p++, 0xFFFF);
      EXPECT_EQ(*p++, c.classOrdinal);
    }
    EXPECT_EQ(ReadString(p), c.text);
    WORD extra = *p++;
    EXPECT_EQ(extra, 0) << "no creation data";
  }
}

const DWORD kTab = WS_TABSTOP, kGroup = WS_GROUP;

TEST(Templates, MainDialog) {
  ExpectTemplate({IDD_MAIN, "Tavrik to Program Manager", 23, 47, 350, 179,
                  WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME, 8, "Helv",
                  {
                      {-1, kStatic, "D&irectory:", 6, 8, 60, 9, SS_LEFT | kGroup},
                      {IDC_DIRECTORY, kEdit, "", 6, 17, 115, 12, WS_BORDER | kTab | ES_AUTOHSCROLL},
                      {IDC_SUBDIRS, kButton, "and &Below", 73, 7, 47, 10, kTab | BS_AUTOCHECKBOX},
                      {-1, kStatic, "File &Mask:", 6, 34, 48, 9, SS_LEFT},
                      {IDC_FILEMASK, kEdit, "", 6, 43, 71, 12, WS_BORDER | kTab | ES_AUTOHSCROLL},
                      {-1, kStatic, "Dri&ves:", 83, 34, 30, 9, SS_LEFT},
                      {IDC_DRIVES, kListBox, "", 83, 43, 30, 48,
                       WS_BORDER | WS_VSCROLL | kTab | LBS_NOTIFY | LBS_SORT | LBS_MULTIPLESEL},
                      {-1, kStatic, "Program Manager &Group", 7, 99, 85, 9, SS_LEFT},
                      {IDC_GROUP, kComboBox, "", 7, 111, 155, 89, WS_VSCROLL | kTab | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT},
                      {IDC_SEARCH, kButton, "&Start Search", 15, 68, 50, 14, kTab | BS_PUSHBUTTON},
                      {IDC_VIEWICONS, kButton, "View Ico&n", 304, 5, 46, 10, kTab | BS_AUTOCHECKBOX},
                      {-1, kStatic, "Fil&es found:", 182, 6, 39, 9, SS_LEFT},
                      {IDC_FILES, kListBox, "", 182, 17, 165, 129,
                       WS_BORDER | WS_VSCROLL | WS_HSCROLL | kTab | LBS_NOTIFY | LBS_MULTIPLESEL |
                           LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS},
                      {IDC_FOUNDCOUNT, kStatic, "0", 221, 6, 20, 8, SS_RIGHT},
                      {IDC_ADDFILES, kButton, "Add &Files", 123, 43, 50, 14, kGroup | kTab | BS_PUSHBUTTON},
                      {IDCANCEL, kButton, "E&xit", 14, 150, 50, 14, kTab | BS_PUSHBUTTON},
                      {IDC_ABOUT, kButton, "Ab&out", 80, 150, 50, 14, kTab | BS_PUSHBUTTON},
                      {IDC_DELETEGROUP, kButton, "&Delete Group", 46, 126, 55, 14, kTab | BS_PUSHBUTTON},
                      {IDC_STATUSBAR, kNamed, "", 0, 171, 350, 8, WS_BORDER, "RidorivAzoriv"},
                      {-1, kStatic, "Selected:", 246, 6, 32, 8, SS_LEFT | kGroup},
                      {IDC_SELCOUNT, kStatic, "0", 277, 6, 20, 8, kGroup | SS_RIGHT},
                      {IDC_LAUNCH, kButton, "&Launch!", 123, 64, 50, 14, kTab | BS_PUSHBUTTON},
                      {IDC_SAVEDESKTOP, kButton, "S&ave Desktop", 205, 150, 60, 14, kTab | BS_PUSHBUTTON},
                      {IDC_RESTOREDESKTOP, kButton, "&Restore Desktop", 270, 150, 60, 14, kTab | BS_PUSHBUTTON},
                  }});
}

TEST(Templates, AboutAndAddDialogs) {
  ExpectTemplate({IDD_ABOUT, "About Tavrik", 22, 17, 203, 64, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "",
                  {
                      {IDOK, kButton, "OK", 167, 7, 32, 14, kGroup | kTab | BS_DEFPUSHBUTTON},
                      {-1, kStatic, "SearchIcon", 3, 2, 16, 16, SS_ICON},
                      {IDC_VERSIONKEY0, kStatic, "CompanyName", 26, 15, 100, 8, SS_LEFT | kGroup},
                      {IDC_VERSIONKEY0 + 1, kStatic, "FileDescription", 26, 27, 115, 8, SS_LEFT | kGroup},
                      {IDC_VERSIONKEY0 + 2, kStatic, "ProductVersion", 151, 27, 17, 8, SS_LEFT | kGroup},
                      {IDC_VERSIONKEY0 + 3, kStatic, "LegalCopyright", 26, 39, 170, 8, SS_LEFT | kGroup},
                  }});
  const DWORD modal = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
  ExpectTemplate({IDD_CONFIRMADD, "Tavrik", 102, 63, 160, 77, modal, 8, "MS Sans Serif",
                  {
                      {-1, kStatic, "You are about to add the selected applications to the selected group.", 11,
                       12, 140, 20, kGroup | SS_CENTER},
                      {IDC_CONFIRMEACH, kButton, "Confirm &each", 50, 36, 62, 10, kTab | BS_AUTOCHECKBOX},
                      {IDOK, kButton, "&OK", 32, 57, 40, 14, kTab | BS_DEFPUSHBUTTON},
                      {IDCANCEL, kButton, "&Cancel", 88, 57, 40, 14, kTab | BS_PUSHBUTTON},
                  }});
  ExpectTemplate({IDD_ADDITEM, "Tavrik", 79, 44, 248, 88, modal, 8, "MS Sans Serif",
                  {
                      {-1, kStatic, "&Application", 9, 7, 49, 8, SS_LEFT | kGroup},
                      {IDC_APPLICATION, kEdit, "", 9, 18, 199, 12,
                       WS_BORDER | kTab | ES_AUTOHSCROLL | ES_READONLY},
                      {-1, kStatic, "&Program Manager Group", 9, 34, 106, 8, SS_LEFT | kGroup},
                      {IDC_GROUP, kComboBox, "", 9, 45, 199, 114, WS_VSCROLL | kTab | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT},
                      {IDC_ADD, kButton, "&Add", 8, 68, 40, 14, kTab | BS_DEFPUSHBUTTON},
                      {IDC_SKIP, kButton, "&Skip", 56, 68, 40, 14, kTab | BS_PUSHBUTTON},
                      {IDC_ADDALL, kButton, "Add a&ll", 104, 68, 40, 14, kTab | BS_PUSHBUTTON},
                      {IDCANCEL, kButton, "&Cancel", 152, 68, 40, 14, kTab | BS_PUSHBUTTON},
                      {IDC_DETAILS, kButton, "&Details...", 200, 68, 40, 14, kTab | BS_PUSHBUTTON},
                  }});
}

TEST(Templates, DetailsAndRestoreDialogs) {
  const DWORD modal = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  const DWORD edit = WS_BORDER | kTab | ES_AUTOHSCROLL;
  ExpectTemplate({IDD_ITEMDETAILS, "Tavrik Details", 62, 39, 240, 121, modal, 8, "MS Sans Serif",
                  {
                      {-1, kStatic, "&Command Line", 8, 12, 54, 8, SS_LEFT | kGroup},
                      {IDC_CMDLINE, kEdit, "", 80, 10, 150, 12, edit},
                      {-1, kStatic, "&Name", 8, 27, 20, 8, SS_LEFT | kGroup},
                      {IDC_ITEMNAME, kEdit, "", 80, 25, 150, 12, edit},
                      {-1, kStatic, "&Icon File", 8, 42, 56, 8, SS_LEFT | kGroup},
                      {IDC_ICONFILE, kEdit, "", 80, 40, 84, 12, edit},
                      {-1, kStatic, "I&ndex", 173, 42, 22, 8, SS_LEFT | kGroup},
                      {IDC_ICONINDEX, kEdit, "", 199, 40, 32, 12, edit},
                      {501, kStatic, "&Location", 8, 57, 34, 8, SS_LEFT | kGroup},
                      {IDC_XPOS, kEdit, "", 80, 55, 36, 12, edit},
                      {IDC_YPOS, kEdit, "", 128, 55, 36, 12, edit},
                      {-1, kStatic, "&Startup Directory", 8, 72, 59, 8, SS_LEFT | kGroup},
                      {IDC_STARTDIR, kEdit, "", 80, 70, 84, 12, edit},
                      {-1, kStatic, "&Hot key", 8, 87, 36, 8, SS_LEFT | kGroup},
                      {IDC_HOTKEY, kEdit, "", 80, 85, 32, 12, edit},
                      {IDC_MINIMIZED, kButton, "Start &Minimized", 8, 102, 63, 10, kTab | BS_AUTOCHECKBOX},
                      {IDOK, kButton, "&OK", 189, 74, 40, 14, kTab | BS_DEFPUSHBUTTON},
                      {IDCANCEL, kButton, "&Cancel", 189, 91, 40, 14, kTab | BS_PUSHBUTTON},
                  }});
  ExpectTemplate({IDD_RESTOREGROUPS, "Choose Groups to restore", 33, 33, 202, 136, modal, 8, "MS Sans Serif",
                  {
                      {IDC_GROUP, kListBox, "", 5, 37, 191, 75,
                       WS_BORDER | WS_VSCROLL | kTab | LBS_NOTIFY | LBS_SORT | LBS_MULTIPLESEL |
                           LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT},
                      {202, kStatic,
                       "Double-click on the group name, or press Space, to change it's setting. Press Restore to add "
                       "the groups.",
                       6, 5, 192, 17, SS_LEFT | kGroup},
                      {203, kStatic, "Group Name", 5, 26, 46, 8, SS_LEFT | kGroup},
                      {204, kStatic, "Setting", 142, 26, 29, 8, SS_LEFT | kGroup},
                      {IDOK, kButton, "Restore", 53, 116, 40, 14, kTab | BS_DEFPUSHBUTTON},
                      {IDCANCEL, kButton, "Cancel", 109, 116, 40, 14, kTab | BS_PUSHBUTTON},
                  }});
}

TEST(Strings, TableTexts) {
  struct Case {
    UINT id;
    const char *text;
  } cases[] = {
      {2, "Press here to exit the program."},
      {IDS_STARTHELP, "Move the mouse button over an item for help."},
      {1001, "Enter a new Program Manager Group to add the selected applications to."},
      {IDC_FOUNDCOUNT, "Number of applicaitons found."},
      {IDS_SAVEHEADER, "Tavrik Desktop Save File\n"},
      {IDS_READY, "Ready..."},
      {IDS_COMMON, "(Common)"},
      {IDS_CONFIRM_DELETE, "You are about to delete the Group %s. Press 'Ok' to continue."},
      {IDS_ADD_FAILED, "Failed to add the application. Press Ok to select a new group."},
      {IDS_TABLE_FULL, "The list is full: only the first %u files found are listed."},
      {IDS_RESTORING, "Restoring %s: %d of %d items..."},
      {IDS_CANNOT_CARRY, "%s cannot be added: it holds %s, which a Program Manager command cannot carry."},
  };
  for (const Case &c : cases) {
    char text[256];
    EXPECT_EQ(LoadString(GetModuleHandle(NULL), c.id, text, sizeof(text)), (int)strlen(c.text));
    EXPECT_STREQ(text, c.text);
  }
  char about[256], bar[256];
  ASSERT_GT(LoadString(GetModuleHandle(NULL), IDC_ABOUT, about, sizeof(about)), 0);
  ASSERT_GT(LoadString(GetModuleHandle(NULL), IDC_STATUSBAR, bar, sizeof(bar)), 0);
  EXPECT_STREQ(about, bar);
  EXPECT_EQ(std::string(about).rfind("Tavrik to Program Manager Version 3.0 - ", 0), 0u);
}

}  // namespace
