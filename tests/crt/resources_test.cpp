// FindResource, LoadResource, SizeofResource and LoadString on resources compiled from
// resources.rc and linked into this program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "resources.h"

namespace {

HMODULE Self() {
  return GetModuleHandle(NULL);
}

TEST(Resources, TheProgramModuleIsFixedAndNotNull) {
  EXPECT_NE(Self(), nullptr);
  EXPECT_EQ(Self(), GetModuleHandle(NULL));
}

TEST(Resources, FoundByOrdinalNameAndNumberString) {
  struct Case {
    const char *what;
    LPCSTR name;
  };
  const Case cases[] = {
      {"ordinal", MAKEINTRESOURCE(IDD_NUMBERED)},
      {"#number", "#123"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HRSRC found = FindResource(Self(), c.name, RT_DIALOG);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, FindResource(NULL, MAKEINTRESOURCE(IDD_NUMBERED), RT_DIALOG));
    const BYTE *bytes = static_cast<const BYTE *>(LockResource(LoadResource(Self(), found)));
    ASSERT_NE(bytes, nullptr);
    // DLGTEMPLATE: style, exStyle, cdit, x, y, cx, cy
    DWORD style;
    std::memcpy(&style, bytes, 4);
    EXPECT_EQ(style, DWORD(WS_POPUP | WS_BORDER | WS_SYSMENU));
    WORD words[5];
    std::memcpy(words, bytes + 8, sizeof words);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[4], 40);
    EXPECT_GE(SizeofResource(Self(), found), 18u + 6 + 20);
  }
  // Names are found without regard to case; the type may be given as "#5".
  for (LPCSTR name : {"NamedDialog", "NAMEDDIALOG", "nameddialog"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(FindResource(Self(), name, RT_DIALOG), nullptr);
    EXPECT_NE(FindResource(Self(), name, "#5"), nullptr);
  }
}

TEST(Resources, FailuresSayWhatWasMissing) {
  struct Case {
    const char *what;
    LPCSTR type, name;
    WORD language;  // 0: FindResource
    DWORD error;
  };
  const Case cases[] = {
      {"no such type", RT_MENU, MAKEINTRESOURCE(1), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"no such named type", "MYTYPE", MAKEINTRESOURCE(1), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"no such name", RT_DIALOG, MAKEINTRESOURCE(999), 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no such string name", RT_DIALOG, "Missing", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"bad number string", RT_DIALOG, "#12x", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no such language", RT_DIALOG, MAKEINTRESOURCE(IDD_NUMBERED), 0x0407, ERROR_RESOURCE_LANG_NOT_FOUND},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    HRSRC found = c.language ? FindResourceEx(Self(), c.type, c.name, c.language)
                             : FindResource(Self(), c.name, c.type);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_EQ(SizeofResource(Self(), reinterpret_cast<HRSRC>(const_cast<Case *>(&cases[0]))), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(LoadResource(Self(), nullptr), nullptr);
  EXPECT_EQ(FindResource(reinterpret_cast<HMODULE>(0x1234), MAKEINTRESOURCE(IDD_NUMBERED), RT_DIALOG),
            nullptr);
}

TEST(Resources, LanguagesAreKeptApart) {
  HRSRC german = FindResourceEx(Self(), RT_STRING, MAKEINTRESOURCE(1), 0x0407);
  HRSRC english = FindResourceEx(Self(), RT_STRING, MAKEINTRESOURCE(1), 0x0409);
  ASSERT_NE(german, nullptr);
  ASSERT_NE(english, nullptr);
  EXPECT_NE(german, english);
  // Without a language, the user interface language (US English) comes first...
  EXPECT_EQ(FindResource(Self(), MAKEINTRESOURCE(1), RT_STRING), english);
  EXPECT_EQ(FindResourceEx(Self(), RT_STRING, MAKEINTRESOURCE(1), 0), english);
  // ... and a neutral resource before that.
  HRSRC neutral = FindResourceEx(Self(), RT_DIALOG, MAKEINTRESOURCE(IDD_NEUTRAL), 0);
  EXPECT_NE(neutral, nullptr);
  EXPECT_EQ(FindResourceEx(Self(), RT_DIALOG, MAKEINTRESOURCE(IDD_NEUTRAL), 0x0409), nullptr);
}

TEST(LoadString, TruncatesAtTheBufferAndAlwaysTerminates) {
  struct Case {
    UINT id;
    int size;
    int result;
    const char *text;
  };
  const Case cases[] = {
      {IDS_HELLO, 1, 0, ""},           {IDS_HELLO, 2, 1, "H"},
      {IDS_HELLO, 5, 4, "Hell"},       {IDS_HELLO, 6, 5, "Hello"},  // exact: the text and its NUL
      {IDS_HELLO, 7, 5, "Hello"},      {IDS_ONE, 2, 1, "x"},
      {IDS_CAFE, 5, 3, "caf"},  // "é" is two bytes: not cut in half
      {IDS_CAFE, 6, 5, "caf\xC3\xA9"}, {IDS_LAST, 64, 17, "last of its block"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " in " + std::to_string(c.size));
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(LoadString(reinterpret_cast<HINSTANCE>(Self()), c.id, buffer, c.size), c.result);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
  }
}

TEST(LoadString, AbsentStringsAndBadBuffers) {
  char buffer[16];
  for (UINT id : {3u, UINT(IDS_EMPTY), 1000u, 0x10000u}) {
    SCOPED_TRACE(id);
    std::strcpy(buffer, "old");
    SetLastError(0);
    EXPECT_EQ(LoadString(NULL, id, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
  }
  // A zero-sized buffer cannot take even the NUL: nothing is written.
  std::strcpy(buffer, "old");
  EXPECT_EQ(LoadString(NULL, IDS_HELLO, buffer, 0), 0);
  EXPECT_STREQ(buffer, "old");
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(LoadString(NULL, IDS_HELLO, nullptr, 10), 0);
}

}  // namespace
