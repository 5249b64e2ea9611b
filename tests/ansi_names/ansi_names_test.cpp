// The ANSI names: every A form the public headers give must compile and link (the table below),
// and a few of them run and answer as their unsuffixed names do; the memory-block macros.
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <winver.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace {

// The A names of the text structures are the structures themselves.
static_assert(std::is_same_v<WNDCLASSA, WNDCLASS> && std::is_same_v<WNDCLASSEXA, WNDCLASSEX>);
static_assert(std::is_same_v<CREATESTRUCTA, CREATESTRUCT> && std::is_same_v<LOGFONTA, LOGFONT>);
static_assert(std::is_same_v<TEXTMETRICA, TEXTMETRIC> && std::is_same_v<WIN32_FIND_DATAA, WIN32_FIND_DATA>);
static_assert(std::is_same_v<OPENFILENAMEA, OPENFILENAME> && std::is_same_v<STARTUPINFOA, STARTUPINFO>);

struct Named {
  const char *name;
  const void *address;
};
#define ANSI(f) {#f, reinterpret_cast<const void *>(&f)}

// Every A name that is a function, by address, so that a name the headers lose or the layer does
// not define breaks the build. The function-like macros (CreateWindowA, CreateDialogA,
// CreateDialogIndirectA, DialogBoxA, DialogBoxIndirectA) are called in the tests instead.
const Named kAnsiNames[] = {
    // kernel32
    ANSI(lstrlenA), ANSI(lstrcmpA), ANSI(lstrcmpiA), ANSI(lstrcpyA), ANSI(lstrcpynA), ANSI(lstrcatA),
    ANSI(GetModuleHandleA), ANSI(GetModuleFileNameA), ANSI(FindResourceA), ANSI(FindResourceExA),
    ANSI(GetCommandLineA), ANSI(FindFirstFileA), ANSI(FindNextFileA), ANSI(GetFileAttributesA),
    ANSI(GetCurrentDirectoryA), ANSI(SetCurrentDirectoryA), ANSI(GetFullPathNameA),
    ANSI(GetLogicalDriveStringsA), ANSI(GetDriveTypeA), ANSI(GetTempPathA), ANSI(CreateProcessA),
    ANSI(GetTempFileNameA), ANSI(DeleteFileA), ANSI(MoveFileA), ANSI(MoveFileExA),
    // gdi32
    ANSI(GetObjectA), ANSI(CreateFontA), ANSI(CreateFontIndirectA), ANSI(GetTextMetricsA),
    ANSI(GetTextExtentPoint32A), ANSI(GetTextExtentPointA), ANSI(GetTextFaceA), ANSI(TextOutA),
    ANSI(ExtTextOutA),
    // user32: classes and windows
    ANSI(RegisterClassA), ANSI(RegisterClassExA), ANSI(UnregisterClassA), ANSI(GetClassInfoA),
    ANSI(GetClassInfoExA), ANSI(GetClassNameA), ANSI(GetClassLongA), ANSI(SetClassLongA),
    ANSI(GetClassLongPtrA), ANSI(SetClassLongPtrA), ANSI(CreateWindowExA), ANSI(FindWindowA),
    ANSI(FindWindowExA), ANSI(GetWindowLongA), ANSI(SetWindowLongA), ANSI(GetWindowLongPtrA),
    ANSI(SetWindowLongPtrA), ANSI(CallWindowProcA), ANSI(DefWindowProcA), ANSI(GetWindowTextA),
    ANSI(GetWindowTextLengthA), ANSI(SetWindowTextA), ANSI(SetPropA), ANSI(GetPropA), ANSI(RemovePropA),
    // user32: the queue, painting and input
    ANSI(GetMessageA), ANSI(PeekMessageA), ANSI(PostMessageA), ANSI(PostThreadMessageA), ANSI(SendMessageA),
    ANSI(DispatchMessageA), ANSI(DrawTextA), ANSI(GrayStringA), ANSI(MapVirtualKeyA),
    // user32: dialogs
    ANSI(CreateDialogParamA), ANSI(CreateDialogIndirectParamA), ANSI(DialogBoxParamA),
    ANSI(DialogBoxIndirectParamA), ANSI(DefDlgProcA), ANSI(IsDialogMessageA), ANSI(GetDlgItemTextA),
    ANSI(SetDlgItemTextA), ANSI(SendDlgItemMessageA), ANSI(DlgDirListA), ANSI(DlgDirSelectExA),
    // user32: resources, menus, message boxes, text
    ANSI(LoadStringA), ANSI(LoadIconA), ANSI(LoadCursorA), ANSI(LoadImageA), ANSI(AppendMenuA),
    ANSI(InsertMenuA), ANSI(GetMenuStringA), ANSI(MessageBoxA), ANSI(wsprintfA), ANSI(wvsprintfA),
    ANSI(CharUpperA), ANSI(CharLowerA), ANSI(CharNextA), ANSI(CharPrevA), ANSI(IsCharAlphaA),
    ANSI(IsCharAlphaNumericA), ANSI(IsCharUpperA), ANSI(IsCharLowerA),
    // comdlg32, shell32, version
    ANSI(GetOpenFileNameA), ANSI(GetSaveFileNameA), ANSI(ExtractIconA), ANSI(GetFileVersionInfoSizeA),
    ANSI(GetFileVersionInfoA), ANSI(VerQueryValueA),
};

TEST(AnsiNames, EveryNameInTheTableIsALayerFunction) {
  for (const Named &n : kAnsiNames) {
    EXPECT_NE(n.address, nullptr) << n.name;
    EXPECT_EQ(n.name[std::strlen(n.name) - 1], 'A') << n.name;
  }
}

TEST(AnsiNames, MemoryMacrosTakeTheirArgumentsInTheDocumentedOrder) {
  unsigned char buf[8];
  FillMemory(buf, sizeof buf, 0xAB);
  for (unsigned char c : buf) EXPECT_EQ(c, 0xAB);
  ZeroMemory(buf + 2, 4);
  const unsigned char zeroed[8] = {0xAB, 0xAB, 0, 0, 0, 0, 0xAB, 0xAB};
  EXPECT_EQ(std::memcmp(buf, zeroed, sizeof buf), 0);

  const unsigned char source[4] = {1, 2, 3, 4};
  CopyMemory(buf, source, sizeof source);
  const unsigned char copied[8] = {1, 2, 3, 4, 0, 0, 0xAB, 0xAB};
  EXPECT_EQ(std::memcmp(buf, copied, sizeof buf), 0);

  // Overlapping blocks move as if through a temporary.
  MoveMemory(buf + 1, buf, 4);
  const unsigned char moved[8] = {1, 1, 2, 3, 4, 0, 0xAB, 0xAB};
  EXPECT_EQ(std::memcmp(buf, moved, sizeof buf), 0);
}

TEST(AnsiNames, StringFunctions) {
  char text[32];
  lstrcpyA(text, "Group");
  lstrcatA(text, " one");
  EXPECT_EQ(lstrlenA(text), 9);
  EXPECT_EQ(lstrcmpiA(text, "GROUP ONE"), 0);
  lstrcpynA(text, "Program", 5);
  EXPECT_STREQ(text, "Prog");
  EXPECT_STREQ(CharUpperA(text), "PROG");
  EXPECT_STREQ(CharLowerA(text), "prog");
  EXPECT_EQ(CharNextA(text), text + 1);
  EXPECT_EQ(CharPrevA(text, text + 2), text + 1);
  EXPECT_TRUE(IsCharAlphaA('q'));
  EXPECT_FALSE(IsCharAlphaNumericA('-'));
  EXPECT_TRUE(IsCharUpperA('Q'));
  EXPECT_TRUE(IsCharLowerA('q'));
  EXPECT_EQ(wsprintfA(text, "%s=%d", "x", 7), 3);
  EXPECT_STREQ(text, "x=7");
}

// A class whose procedure keeps the window name it was created with and answers WM_USER with
// wParam + 1.
std::string createdName;

LRESULT CALLBACK NamedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) createdName = reinterpret_cast<const CREATESTRUCTA *>(lParam)->lpszName;
  if (msg == WM_USER) return LRESULT(wParam + 1);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr char kClass[] = "AnsiNamesWindow";

TEST(AnsiNames, WindowsAndClasses) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = NamedProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClass;
  ASSERT_TRUE(RegisterClassA(&wc));

  HWND top = CreateWindowExA(0, kClass, "Tavrik", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             instance, nullptr);
  ASSERT_TRUE(top);
  EXPECT_EQ(createdName, "Tavrik");
  EXPECT_EQ(GetWindowTextLengthA(top), 6);
  ASSERT_TRUE(SetWindowTextA(top, "Groups"));
  char text[32];
  EXPECT_EQ(GetWindowTextA(top, text, sizeof text), 6);
  EXPECT_STREQ(text, "Groups");
  EXPECT_EQ(SendMessageA(top, WM_GETTEXTLENGTH, 0, 0), 6);
  EXPECT_EQ(GetClassNameA(top, text, sizeof text), int(sizeof kClass) - 1);
  EXPECT_STREQ(text, kClass);
  EXPECT_EQ(FindWindowA(kClass, "Groups"), top);

  HWND child = CreateWindowA("AnsiNamesWindow", "item", WS_CHILD, 0, 0, 10, 10, top, (HMENU)5, instance,
                             nullptr);
  ASSERT_TRUE(child);
  EXPECT_EQ(FindWindowExA(top, nullptr, kClass, "item"), child);
  ASSERT_TRUE(SetDlgItemTextA(top, 5, "renamed"));
  EXPECT_EQ(GetDlgItemTextA(top, 5, text, sizeof text), 7u);
  EXPECT_STREQ(text, "renamed");
  EXPECT_EQ(SendDlgItemMessageA(top, 5, WM_GETTEXTLENGTH, 0, 0), 7);

  SetWindowLongPtrA(top, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrA(top, GWLP_USERDATA), 1234);
  EXPECT_EQ(GetClassLongA(top, GCL_STYLE), DWORD(CS_DBLCLKS));
  EXPECT_EQ(SetClassLongPtrA(top, GCL_STYLE, CS_DBLCLKS | CS_HREDRAW), ULONG_PTR(CS_DBLCLKS));
  EXPECT_EQ(GetClassLongPtrA(top, GCL_STYLE), ULONG_PTR(CS_DBLCLKS | CS_HREDRAW));
  EXPECT_EQ(CallWindowProcA(NamedProc, top, WM_GETTEXTLENGTH, 0, 0), 6);

  ASSERT_TRUE(PostMessageA(top, WM_USER, 77, 0));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, top, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 77u);
  EXPECT_EQ(DispatchMessageA(&msg), 78);

  WNDCLASSEXA wcx = {};
  wcx.cbSize = sizeof wcx;
  ASSERT_TRUE(GetClassInfoExA(instance, kClass, &wcx));
  EXPECT_EQ(wcx.lpfnWndProc, NamedProc);
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(child));
  ASSERT_TRUE(UnregisterClassA(kClass, instance));
  EXPECT_FALSE(GetClassInfoA(instance, kClass, &wc));
}

// An in-memory dialog without controls or font, whose procedure answers with its parameter.
struct EmptyDialog {
  DLGTEMPLATE head;
  WORD menu, windowClass, title;
};
alignas(4) const EmptyDialog kDialog = {{WS_POPUP | WS_CAPTION, 0, 0, 0, 0, 100, 50}, 0, 0, 0};

INT_PTR CALLBACK EndingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG && lParam) EndDialog(hDlg, lParam);
  return msg == WM_INITDIALOG;
}

TEST(AnsiNames, Dialogs) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  EXPECT_EQ(DialogBoxIndirectParamA(instance, &kDialog.head, nullptr, EndingProc, 42), 42);
  HWND modeless = CreateDialogIndirectParamA(instance, &kDialog.head, nullptr, EndingProc, 0);
  ASSERT_TRUE(modeless);
  HWND other = CreateDialogIndirectA(instance, &kDialog.head, nullptr, EndingProc);
  ASSERT_TRUE(other);
  EXPECT_NE(other, modeless);
  DestroyWindow(other);
  DestroyWindow(modeless);
  // This program has no resources, so the named forms find no template.
  EXPECT_EQ(CreateDialogA(instance, "NoSuchDialog", nullptr, EndingProc), nullptr);
  EXPECT_EQ(DialogBoxA(instance, "NoSuchDialog", nullptr, EndingProc), -1);
}

TEST(AnsiNames, MenusFontsFilesAndTheCommonDialog) {
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 10, "&Open"));
  char text[MAX_PATH];
  EXPECT_EQ(GetMenuStringA(menu, 10, text, sizeof text, MF_BYCOMMAND), 5);
  EXPECT_STREQ(text, "&Open");
  DestroyMenu(menu);

  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTA lf = {};
  lf.lfHeight = -11;
  lstrcpyA(lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  SIZE extent, extent32;
  ASSERT_TRUE(GetTextExtentPointA(dc, "Tavrik", 6, &extent));
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "Tavrik", 6, &extent32));
  EXPECT_EQ(extent.cx, extent32.cx);
  EXPECT_GT(extent.cx, 0);
  EXPECT_EQ(extent.cy, tm.tmHeight);
  int faceLength = GetTextFaceA(dc, sizeof text, text);
  EXPECT_GT(faceLength, 1);
  EXPECT_EQ(lstrlenA(text) + 1, faceLength);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);

  ASSERT_GT(GetCurrentDirectoryA(sizeof text, text), 0u);
  DWORD attributes = GetFileAttributesA(text);
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA("*", &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  EXPECT_NE(GetCommandLineA(), nullptr);
  EXPECT_GT(GetTempPathA(sizeof text, text), 0u);
  EXPECT_GT(GetLogicalDriveStringsA(sizeof text, text), 0u);
  EXPECT_EQ(std::string(text, 3), "C:\\");

  OPENFILENAMEA ofn = {};
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

}  // namespace
