// The clipboard: CF_TEXT set here reaches the display's selection, the display's text comes
// back with CR LF line ends, and calls without OpenClipboard fail.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "display/headless/headless.h"
#include "user_fixture.h"

using namespace usertest;
namespace hl = display::headless;

namespace {

class ClipboardTest : public UserTest {};

HGLOBAL TextHandle(const char *text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  memcpy(GlobalLock(h), text, strlen(text) + 1);
  GlobalUnlock(h);
  return h;
}

TEST_F(ClipboardTest, TextGoesToTheDisplayAndComesBack) {
  HWND h = MakeTop("clip", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50);
  SetLastError(0);
  HGLOBAL refused = TextHandle("x");
  EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr);  // not open: the caller keeps it
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));

  ASSERT_TRUE(OpenClipboard(h));
  EXPECT_FALSE(OpenClipboard(h));  // once at a time
  EXPECT_TRUE(EmptyClipboard());
  HGLOBAL mine = TextHandle("Grüße");
  EXPECT_EQ(SetClipboardData(CF_TEXT, mine), mine);
  EXPECT_EQ(hl::ClipboardText(false), "Grüße");
  EXPECT_EQ(GetClipboardData(CF_TEXT), mine);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, refused), nullptr);
  GlobalFree(refused);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());

  // Text another program put on the display's clipboard.
  display::SetClipboardText(false, "one\ntwo");
  ASSERT_TRUE(OpenClipboard(h));
  EmptyClipboard();
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(got);
  EXPECT_STREQ(static_cast<const char *>(GlobalLock(got)), "one\r\ntwo");
  GlobalUnlock(got);
  CloseClipboard();
  // Nothing of ours is left on the clipboard.
  ASSERT_TRUE(OpenClipboard(h));
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace
