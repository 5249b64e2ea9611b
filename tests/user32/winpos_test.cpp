// Showing, moving, sizing, minimizing and enabling windows; the system menu; class icons and
// cursors reaching the display.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "display/headless/headless.h"
#include "gdi32/gdi_internal.h"
#include "user32/window_internal.h"
#include "user_fixture.h"

using namespace usertest;
namespace hl = display::headless;

namespace {

class WinPosTest : public UserTest {};

display::Surface *SurfaceOf(HWND h) { return user::FromHandle(h)->surface; }

TEST_F(WinPosTest, ShowWindowReturnsThePreviousVisibility) {
  HWND h = MakeTop("show", WS_POPUP | WS_CAPTION, 10, 10, 100, 80);
  HWND child = MakeChild(h, 1, WS_VISIBLE, 0, 0, 10, 10);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  Log().clear();
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(hl::SurfaceVisible(SurfaceOf(h)));
  EXPECT_TRUE(ShowWindow(h, SW_SHOW));
  std::vector<std::pair<HWND, UINT>> shown = Filtered({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}, h);
  std::vector<std::pair<HWND, UINT>> expected = {{h, WM_SHOWWINDOW}, {h, WM_WINDOWPOSCHANGING}, {h, WM_WINDOWPOSCHANGED}};
  EXPECT_EQ(shown, expected);  // a second SW_SHOW changes nothing
  EXPECT_EQ(Log().front().wParam, static_cast<WPARAM>(TRUE));
  EXPECT_TRUE(ShowWindow(h, SW_HIDE));
  EXPECT_FALSE(hl::SurfaceVisible(SurfaceOf(h)));
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_FALSE(ShowWindow(h, SW_HIDE));
  EXPECT_FALSE(ShowWindow(h, 77));
}

TEST_F(WinPosTest, SetWindowPosAnnouncesMovesAndSizes) {
  HWND h = MakeTop("pos", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80);
  HWND child = MakeChild(h, 1, WS_VISIBLE | WS_BORDER, 5, 5, 40, 30);
  Pump();
  Log().clear();
  ASSERT_TRUE(SetWindowPos(child, nullptr, 20, 25, 60, 50, SWP_NOZORDER | SWP_NOACTIVATE));
  std::vector<std::pair<HWND, UINT>> expected = {{child, WM_WINDOWPOSCHANGING}, {child, WM_NCCALCSIZE},
                                                 {child, WM_WINDOWPOSCHANGED}, {child, WM_SIZE}, {child, WM_MOVE}};
  EXPECT_EQ(Filtered({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}), expected);
  for (const Rec &r : Log()) {
    if (r.msg == WM_SIZE) {
      EXPECT_EQ(r.lParam, MAKELPARAM(58, 48));  // inside the border
    }
    if (r.msg == WM_MOVE) {
      EXPECT_EQ(r.lParam, MAKELPARAM(21, 26));  // the client origin in the parent
    }
  }
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 10 + 20);
  EXPECT_EQ(r.bottom - r.top, 50);
  // Moving a top-level moves its surface; a move alone sends no WM_SIZE.
  Log().clear();
  MoveWindow(h, 200, 150, 100, 80, TRUE);
  display::Rect f = hl::SurfaceFrame(SurfaceOf(h));
  EXPECT_EQ(f.x, 200);
  EXPECT_EQ(f.y, 150);
  EXPECT_TRUE(Filtered({WM_SIZE}, h).empty());
  EXPECT_EQ(Filtered({WM_MOVE}, h).size(), 1u);
  MoveWindow(h, 200, 150, 130, 90, TRUE);
  f = hl::SurfaceFrame(SurfaceOf(h));
  EXPECT_EQ(f.width, 130);
  EXPECT_EQ(f.height, 90);
  EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_HIDEWINDOW));
}

// Minimized and restored follow the window manager's word: the layer asks, the state changes
// when the manager says so.
TEST_F(WinPosTest, MinimizeAndRestoreWaitForTheManager) {
  HWND h = MakeTop("min", WS_OVERLAPPED | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 10, 10, 200, 120);
  Pump();
  Log().clear();
  SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(IsIconic(h));  // asked, not yet carried out
  Pump();
  EXPECT_TRUE(IsIconic(h));
  EXPECT_TRUE(hl::SurfaceIconic(SurfaceOf(h)));
  bool sawMinimized = false;
  for (const Rec &r : Log())
    if (r.msg == WM_SIZE && r.wParam == SIZE_MINIMIZED) sawMinimized = true;
  EXPECT_TRUE(sawMinimized);
  ShowWindow(h, SW_RESTORE);
  Pump();
  EXPECT_FALSE(IsIconic(h));
  EXPECT_FALSE(hl::SurfaceIconic(SurfaceOf(h)));
}

// A window that the manager shows must paint, take keys and show its active caption, whatever
// the manager did with it in between.
class ManagerStateTest : public WinPosTest {
 protected:
  void SetUp() override {
    WinPosTest::SetUp();
    top_ = MakeTop("managed", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 10, 10, 200, 120);
    child_ = MakeChild(top_, 1, WS_VISIBLE, 10, 10, 50, 30);
    Pump();
    SetFocus(child_);
    Pump();
    ASSERT_EQ(GetActiveWindow(), top_);
  }
  void TearDown() override {
    hl::RefuseIconify(false);
    WinPosTest::TearDown();
  }
  display::Surface *Surface() { return SurfaceOf(top_); }
  // Paints the whole surface over, so that only painting done afterwards shows.
  void Scribble() {
    display::Pixels p = display::SurfacePixels(Surface());
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) p.bits[y * p.stride + x] = 0x123456;
  }
  // Live: drawn anew (active caption, client background), and a typed key reaches the focus.
  void ExpectLive(const char *how) {
    SCOPED_TRACE(how);
    EXPECT_FALSE(IsIconic(top_));
    EXPECT_EQ(GetActiveWindow(), top_);
    EXPECT_EQ(GetFocus(), child_);
    EXPECT_EQ(PixelAt(top_, 100, 8), Rgb(GetSysColor(COLOR_ACTIVECAPTION)));
    EXPECT_EQ(PixelAt(top_, 100, 100), Rgb(GetSysColor(COLOR_WINDOW)));
    Log().clear();
    hl::TypeKey('a');
    Pump();
    EXPECT_EQ(Filtered({WM_KEYDOWN}, child_).size(), 1u);
  }
  HWND top_ = nullptr, child_ = nullptr;
};

TEST_F(ManagerStateTest, AnIconifyTheManagerRefusesLeavesTheWindowAsItWas) {
  hl::RefuseIconify(true);  // a manager without iconify (a tiling one)
  Scribble();
  Log().clear();
  SendMessage(top_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump();
  EXPECT_FALSE(hl::SurfaceIconic(Surface()));
  EXPECT_TRUE(Filtered({WM_SIZE}, top_).empty());
  InvalidateRect(top_, nullptr, TRUE);
  RedrawWindow(top_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  Pump();
  ExpectLive("refused");
}

TEST_F(ManagerStateTest, EveryWayBackRestoresPaintingInputAndTheActiveCaption) {
  using WmState = display::ManagerState::WmState;
  struct Case {
    const char *name;
    std::function<void(display::Surface *)> iconify, restore;
  } cases[] = {
      {"iconified and mapped again (a classic manager)", [](display::Surface *s) { display::IconifySurface(s); },
       [](display::Surface *s) { hl::InjectRestore(s); }},
      {"WM_STATE Iconic while mapped, then Normal (a compositing manager)",
       [](display::Surface *s) { hl::InjectWmState(s, WmState::Iconic); },
       [](display::Surface *s) { hl::InjectWmState(s, WmState::Normal); }},
      {"_NET_WM_STATE_HIDDEN set and taken away", [](display::Surface *s) { hl::InjectHidden(s, true); },
       [](display::Surface *s) { hl::InjectHidden(s, false); }},
      {"Iconic while mapped, then activated with no word on its state",
       [](display::Surface *s) { hl::InjectWmState(s, WmState::Iconic); }, [](display::Surface *) {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    c.iconify(Surface());
    Pump();
    ASSERT_TRUE(IsIconic(top_));
    EXPECT_TRUE(hl::SurfaceVisible(Surface()));
    EXPECT_EQ(Filtered({WM_SIZE}, top_).size(), 1u);
    Scribble();
    c.restore(Surface());
    hl::InjectActivate(Surface());  // _NET_ACTIVE_WINDOW: the manager focuses it
    Pump();
    ExpectLive(c.name);
  }
}

TEST_F(ManagerStateTest, TheFocusBeforeTheRestoreStillReachesTheFocusWindow) {
  // The manager's focus is handled while the window is still minimized; its restore follows.
  hl::InjectWmState(Surface(), display::ManagerState::WmState::Iconic);
  Pump();
  ASSERT_TRUE(IsIconic(top_));
  SetActiveWindow(top_);  // activated while minimized: WM_ACTIVATE says so and sets no focus
  Pump();
  EXPECT_NE(GetFocus(), child_);
  Scribble();
  hl::InjectWmState(Surface(), display::ManagerState::WmState::Normal);
  Pump();
  ExpectLive("activated, then restored");
}

// The display learns where a captioned window's client area lies in its surface (a manager that
// frames the window shows only that part); a window without a caption of its own shows whole.
TEST_F(WinPosTest, TheSurfaceKnowsWhereTheClientAreaIs) {
  struct Case {
    const char *what;
    DWORD style;
    bool captioned;
  } cases[] = {
      {"caption and system menu", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, true},
      {"a bordered popup", WS_POPUP | WS_BORDER, false},
      {"a bare popup", WS_POPUP, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HWND h = MakeTop(c.what, c.style, 10, 10, 200, 120);
    for (int size : {0, 1}) {
      if (size) MoveWindow(h, 10, 10, 260, 150, TRUE);
      RECT client, window;
      GetClientRect(h, &client);
      GetWindowRect(h, &window);
      POINT origin{0, 0};
      ClientToScreen(h, &origin);
      display::Rect area = hl::SurfaceClientArea(SurfaceOf(h));
      if (c.captioned) {
        EXPECT_EQ(area.x, origin.x - window.left);
        EXPECT_EQ(area.y, origin.y - window.top);
        EXPECT_EQ(area.width, client.right);
        EXPECT_EQ(area.height, client.bottom);
      } else {
        EXPECT_EQ(area.x, 0);
        EXPECT_EQ(area.y, 0);
        EXPECT_EQ(area.width, window.right - window.left);
        EXPECT_EQ(area.height, window.bottom - window.top);
      }
    }
    DestroyWindow(h);
  }
}

TEST_F(WinPosTest, SurfacesFollowTheirWindows) {
  HWND owner = MakeTop("owner", WS_OVERLAPPED | WS_SYSMENU, 10, 20, 200, 100);
  HWND owned = CreateWindowEx(0, "Rec", "owned", WS_POPUP | WS_CAPTION, 30, 40, 100, 50, owner, nullptr, nullptr, nullptr);
  display::Surface *s = SurfaceOf(owned);
  EXPECT_EQ(hl::SurfaceOwner(s), SurfaceOf(owner));  // transient for its owner
  EXPECT_EQ(hl::SurfaceTitle(s), "owned");
  display::Rect f = hl::SurfaceFrame(SurfaceOf(owner));
  EXPECT_EQ(f.x, 10);
  EXPECT_EQ(f.y, 20);
  EXPECT_EQ(f.width, 200);
  EXPECT_EQ(f.height, 100);
  EXPECT_FALSE(hl::SurfacePopup(SurfaceOf(owner)));
  EXPECT_FALSE(hl::SurfaceVisible(s));
  SetWindowText(owner, "renamed");
  EXPECT_EQ(hl::SurfaceTitle(SurfaceOf(owner)), "renamed");
}

// Only the layer's own transient popups (built-in classes made as captionless tool windows)
// get a popup surface; a program's frameless window is an ordinary top-level surface.
TEST_F(WinPosTest, OnlyTheLayersOwnPopupsGetPopupSurfaces) {
  struct Case {
    const char *cls;
    DWORD exStyle, style;
    bool popup;
  } cases[] = {
      {"ComboLBox", WS_EX_TOOLWINDOW, WS_POPUP | WS_BORDER, true},
      {"ComboLBox", 0, WS_POPUP | WS_BORDER, false},
      {"ComboLBox", WS_EX_TOOLWINDOW, WS_POPUP | WS_CAPTION, false},
      {"Rec", WS_EX_TOOLWINDOW, WS_POPUP | WS_BORDER, false},
      {"Rec", 0, WS_POPUP, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " style " + std::to_string(c.style) + " ex " + std::to_string(c.exStyle));
    HWND h = CreateWindowEx(c.exStyle, c.cls, "", c.style, 0, 0, 50, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(hl::SurfacePopup(SurfaceOf(h)), c.popup);
    DestroyWindow(h);
  }
}

// A program's frameless popup activates when shown and its child takes the focus.
TEST_F(WinPosTest, AFramelessProgramPopupActivatesAndTakesTheFocus) {
  HWND other = MakeTop("other", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100);
  ASSERT_EQ(GetActiveWindow(), other);
  HWND top = MakeTop("frameless", WS_POPUP, 100, 100, 300, 200);
  HWND child = CreateWindowEx(0, "Rec", "child", WS_CHILD | WS_VISIBLE | WS_BORDER, 40, 50, 120, 80, top, nullptr,
                              nullptr, nullptr);
  for (int how : {SW_SHOWNA, SW_SHOWNOACTIVATE}) {
    ShowWindow(top, how);
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_EQ(GetActiveWindow(), other) << "show command " << how;
    ShowWindow(top, SW_HIDE);
  }
  ShowWindow(top, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), top);
  SetActiveWindow(other);
  ASSERT_EQ(GetActiveWindow(), other);
  Log().clear();
  EXPECT_NE(SetFocus(child), nullptr);
  EXPECT_EQ(GetActiveWindow(), top);  // focus on another top-level's child activates it
  EXPECT_EQ(GetFocus(), child);
  bool activated = false, focused = false;
  for (const Rec &r : Log()) {
    if (r.hwnd == top && r.msg == WM_ACTIVATE && LOWORD(r.wParam) == WA_ACTIVE) activated = true;
    if (r.hwnd == child && r.msg == WM_SETFOCUS) focused = true;
  }
  EXPECT_TRUE(activated);
  EXPECT_TRUE(focused);
}

TEST_F(WinPosTest, EnableWindowSendsEnableAndReturnsThePreviousState) {
  HWND h = MakeTop("en", WS_POPUP, 0, 0, 10, 10);
  Log().clear();
  EXPECT_FALSE(EnableWindow(h, FALSE));  // was enabled
  EXPECT_FALSE(IsWindowEnabled(h));
  EXPECT_TRUE(EnableWindow(h, FALSE));   // was disabled; nothing sent
  EXPECT_TRUE(EnableWindow(h, TRUE));
  EXPECT_TRUE(IsWindowEnabled(h));
  std::vector<Rec> enables;
  for (const Rec &r : Log())
    if (r.msg == WM_ENABLE) enables.push_back(r);
  ASSERT_EQ(enables.size(), 2u);
  EXPECT_EQ(enables[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(enables[1].wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(WinPosTest, TheSystemMenuIsAPerWindowCopy) {
  HWND h = MakeTop("menu", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 100);
  HWND plain = MakeTop("nomenu", WS_POPUP | WS_CAPTION, 0, 0, 200, 100);
  EXPECT_EQ(GetSystemMenu(plain, FALSE), nullptr);
  HMENU m = GetSystemMenu(h, FALSE);
  ASSERT_TRUE(m);
  EXPECT_EQ(GetSystemMenu(h, FALSE), m);
  const UINT ids[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
  ASSERT_EQ(GetMenuItemCount(m), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(GetMenuItemID(m, i), ids[i]) << i;
  EXPECT_EQ(GetMenuState(m, 5, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));

  EXPECT_EQ(EnableMenuItem(m, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(m, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 6, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(m, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), static_cast<UINT>(MF_DISABLED));
  EXPECT_EQ(EnableMenuItem(m, 0x1234, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(GetMenuState(m, 0x1234, MF_BYCOMMAND), static_cast<UINT>(-1));
  // A disabled Close item disables the close box and SC_CLOSE.
  SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(h));

  EXPECT_TRUE(DeleteMenu(m, SC_MOVE, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(m), 6);
  EXPECT_FALSE(DeleteMenu(m, SC_MOVE, MF_BYCOMMAND));
  EXPECT_EQ(GetSystemMenu(h, TRUE), nullptr);  // reverting gives the default back
  EXPECT_EQ(GetMenuItemCount(m), 7);
  EXPECT_EQ(GetMenuState(m, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
  SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetMenuItemCount(m), -1);  // the window's menu went with it
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(WinPosTest, TheClassIconReachesTheSurface) {
  gdi::IconPixels px;
  px.width = px.height = 16;
  px.argb.assign(16 * 16, 0xFF112233);
  HICON icon = gdi::CreateIconFromPixels(px);
  ASSERT_TRUE(icon);
  HWND h = MakeTop("icon", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 100);
  int w = 0, hgt = 0;
  EXPECT_TRUE(hl::SurfaceIcon(SurfaceOf(h), &w, &hgt).empty());
  EXPECT_EQ(SetClassLongPtr(h, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)), 0u);
  std::vector<uint32_t> got = hl::SurfaceIcon(SurfaceOf(h), &w, &hgt);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(hgt, 16);
  ASSERT_EQ(got.size(), 256u);
  EXPECT_EQ(got[0], 0xFF112233u);
  EXPECT_EQ(GetClassLongPtr(h, GCLP_HICON), reinterpret_cast<ULONG_PTR>(icon));
  SetClassLongPtr(h, GCLP_HICON, 0);
  DestroyWindow(h);
  DestroyIcon(icon);
}

TEST_F(WinPosTest, CursorsAreRealHandlesAndReachTheDisplay) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR beam = LoadCursor(nullptr, IDC_IBEAM);
  ASSERT_TRUE(arrow);
  ASSERT_TRUE(beam);
  EXPECT_NE(arrow, beam);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(12)), nullptr);
  ICONINFO info{};
  EXPECT_TRUE(GetIconInfo(arrow, &info));
  EXPECT_FALSE(info.fIcon);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hCursor = beam;
  wc.lpszClassName = "BeamCursor";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "BeamCursor", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  Pump();
  hl::InjectPointerMove(50, 50);
  Pump();
  EXPECT_EQ(GetCursor(), beam);
  EXPECT_EQ(hl::SurfacePointerShape(SurfaceOf(h)), display::PointerShape::IBeam);
  EXPECT_EQ(SetCursor(arrow), beam);
  EXPECT_EQ(hl::SurfacePointerShape(SurfaceOf(h)), display::PointerShape::Arrow);
  // A sizing frame shows the way it drags.
  HWND sizable = MakeTop("sizable", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 0, 200, 100);
  Pump();
  struct Case {
    int x, y;
    display::PointerShape shape;
  } frames[] = {{201, 50, display::PointerShape::SizeWE},
                {300, 99, display::PointerShape::SizeNS},
                {399, 99, display::PointerShape::SizeNWSE},
                {300, 10, display::PointerShape::Arrow}};
  for (const Case &c : frames) {
    hl::InjectPointerMove(c.x, c.y);
    Pump();
    EXPECT_EQ(hl::SurfacePointerShape(SurfaceOf(sizable)), c.shape) << c.x << "," << c.y;
  }
  EXPECT_TRUE(SetCursorPos(20, 30));
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 30);
}

}  // namespace
