// Menus: building them, and TrackPopupMenu driven by keys and clicks, including the system menu.
#include <gtest/gtest.h>
#include <windows.h>

#include "display/headless/headless.h"
#include "display/keymap.h"
#include "user32/window_internal.h"
#include "user_fixture.h"

using namespace usertest;
namespace hl = display::headless;

namespace {

class MenuTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 10, "&Open");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_GRAYED, 11, "&Grayed");
    AppendMenu(menu, MF_STRING | MF_CHECKED, 12, "E&xit\tAlt+F4");
  }
  void TearDown() override {
    DestroyMenu(menu);
    UserTest::TearDown();
  }
  HMENU menu = nullptr;
};

TEST_F(MenuTest, ItemsKeepTheirStateAndText) {
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 3), 12u);
  char buf[32];
  EXPECT_EQ(GetMenuString(menu, 12, buf, sizeof buf, MF_BYCOMMAND), 12);
  EXPECT_STREQ(buf, "E&xit\tAlt+F4");
  EXPECT_EQ(GetMenuState(menu, 12, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_TRUE(InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING, 9, "First"));
  EXPECT_EQ(GetMenuItemID(menu, 0), 9u);
  EXPECT_TRUE(RemoveMenu(menu, 9, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  HMENU stale = CreatePopupMenu();
  DestroyMenu(stale);
  EXPECT_EQ(GetMenuItemCount(stale), -1);
  EXPECT_FALSE(AppendMenu(stale, MF_STRING, 1, "x"));
}

TEST_F(MenuTest, KeysChooseFromAPopupMenu) {
  HWND owner = MakeTop("owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  using namespace display::keysym;
  struct Case {
    const char *name;
    std::vector<uint32_t> keys;
    BOOL result;
  } cases[] = {
      {"down and enter takes the first item", {kDown, kReturn}, 10},
      {"the separator is skipped, a grayed item cannot be chosen", {kDown, kDown, kReturn}, 0},
      {"a mnemonic chooses at once", {'x'}, 12},
      {"up wraps to the last item", {kUp, kReturn}, 12},
      {"escape cancels", {kEscape}, 0},
      {"a grayed item's mnemonic does nothing", {'g', kEscape}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t k : c.keys) hl::TypeKey(k);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), c.result);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(MenuTest, AClickChoosesAndNotifiesTheOwner) {
  HWND owner = MakeTop("owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  // The menu opens at (40, 30): its first item spans y 33..51 inside the 3-pixel frame.
  hl::InjectPointerMove(60, 40);
  hl::InjectButton(1, true);
  hl::InjectButton(1, false);
  Log().clear();
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 40, 30, 0, owner, nullptr));
  Pump();
  bool commanded = false;
  for (const Rec &r : Log())
    if (r.hwnd == owner && r.msg == WM_COMMAND) {
      commanded = true;
      EXPECT_EQ(LOWORD(r.wParam), 10);
    }
  EXPECT_TRUE(commanded);
  EXPECT_EQ(Filtered({WM_INITMENUPOPUP}, owner).size(), 1u);
  // A click outside the menu closes it without a choice.
  hl::InjectPointerMove(280, 180);
  hl::InjectButton(1, true);
  hl::InjectButton(1, false);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 40, 30, 0, owner, nullptr), 0);
}

TEST_F(MenuTest, TheSystemMenuFollowsTheWindowStateWhenShown) {
  HWND h = MakeTop("state", WS_OVERLAPPED | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  HMENU m = GetSystemMenu(h, FALSE);
  EXPECT_EQ(GetMenuState(m, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  ShowWindow(h, SW_MINIMIZE);
  MakeTop("keys go here", WS_POPUP | WS_CAPTION | WS_VISIBLE, 400, 0, 100, 100);
  Pump();
  hl::TypeKey(display::keysym::kEscape);
  SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  EXPECT_EQ(GetMenuState(m, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(m, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

TEST_F(MenuTest, MoveAndSizeFromTheSystemMenuFollowTheArrows) {
  HWND h = MakeTop("arrows", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  Pump();
  using namespace display::keysym;
  struct Case {
    const char *name;
    std::vector<uint32_t> keys;
    RECT expected;
  } cases[] = {
      {"move", {'m', kRight, kRight, kDown, kReturn}, {116, 108, 416, 308}},
      {"escape puts it back", {'m', kLeft, kEscape}, {116, 108, 416, 308}},
      {"size: the first arrow picks the side", {'s', kRight, kRight, kReturn}, {116, 108, 432, 308}},
      {"size the top", {'s', kUp, kReturn}, {116, 100, 432, 308}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t k : c.keys) hl::TypeKey(k);
    SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(MenuTest, TheSystemMenuCommandsTheWindow) {
  HWND h = MakeTop("sys", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  hl::TypeKey('c');  // &Close
  SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  Pump();
  EXPECT_FALSE(IsWindow(h));

  // The same from the keyboard: Alt+Space opens the menu, its mnemonic chooses.
  HWND k = MakeTop("keys", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  using namespace display::keysym;
  hl::InjectKey(kAltL, true);
  hl::TypeKey(kSpace);
  hl::InjectKey(kAltL, false);
  hl::TypeKey('c');
  Pump();
  EXPECT_FALSE(IsWindow(k));
}

}  // namespace
