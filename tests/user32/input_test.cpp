// Input routing and focus: hit testing past HTTRANSPARENT and disabled windows, double clicks,
// capture, mouse activation, the focus and activation messages, and a caption drag.
#include <gtest/gtest.h>
#include <windows.h>

#include "display/headless/headless.h"
#include "user32/user_internal.h"
#include "user32/window_internal.h"
#include "user_fixture.h"

using namespace usertest;
namespace hl = display::headless;

namespace {

class InputTest : public UserTest {};

// Who got the button-down messages, in order.
std::vector<std::pair<HWND, UINT>> Clicks() {
  return Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK});
}

TEST_F(InputTest, ClicksRoutePastTransparentAndDisabledWindows) {
  HWND top = MakeTop("route", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
  // Created first, so on top of its later siblings.
  HWND glass = MakeChild(top, 1, WS_VISIBLE, 10, 10, 60, 60);
  HWND under = MakeChild(top, 2, WS_VISIBLE, 20, 20, 60, 60);
  HWND off = MakeChild(top, 3, WS_VISIBLE | WS_DISABLED, 120, 10, 60, 60);
  HWND inOff = MakeChild(off, 4, WS_VISIBLE, 5, 5, 20, 20);
  SetAnswer(glass, WM_NCHITTEST, HTTRANSPARENT);
  Pump();

  struct Case {
    const char *name;
    int x, y;
    HWND expected;
  } cases[] = {
      {"transparent window passes to the sibling below", 130, 130, under},
      {"transparent window over nothing passes to the parent", 112, 112, top},
      {"outside every child", 190, 240, top},
      {"a disabled child's click goes to its parent", 225, 150, top},
      {"never into a disabled window's children", 228, 118, top},
      {"plain child", 175, 175, under},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    hl::Click(c.x, c.y);
    Pump();
    std::vector<std::pair<HWND, UINT>> expected = {{c.expected, WM_LBUTTONDOWN}, {c.expected, WM_LBUTTONUP}};
    EXPECT_EQ(Clicks(), expected);
    EXPECT_EQ(WindowFromPoint(POINT{c.x, c.y}), c.expected);
    Sleep(1);
    hl::InjectPointerMove(0, 0);  // keep clicks apart: no double click between cases
    Pump();
  }
  // The click's position is in the receiving window's client coordinates.
  Log().clear();
  hl::Click(175, 175);
  Pump();
  for (const Rec &r : Log())
    if (r.msg == WM_LBUTTONDOWN) {
      EXPECT_EQ(GET_X_LPARAM(r.lParam), 175 - 100 - 20);
      EXPECT_EQ(GET_Y_LPARAM(r.lParam), 175 - 100 - 20);
      EXPECT_EQ(r.wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    }
  EXPECT_EQ(GetParent(inOff), off);
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
  HWND plain = MakeTop("plain", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND dbl = MakeTop("dbl", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, "RecDbl");
  Pump();
  struct Case {
    HWND hwnd;
    int x, y, x2;
    UINT second;
  } cases[] = {
      {plain, 50, 50, 50, WM_LBUTTONDOWN},
      {dbl, 250, 50, 250, WM_LBUTTONDBLCLK},
      {dbl, 250, 50, 280, WM_LBUTTONDOWN},  // too far apart
  };
  for (const Case &c : cases) {
    Log().clear();
    hl::Click(c.x, c.y);
    hl::Click(c.x2, c.y);
    Pump();
    std::vector<std::pair<HWND, UINT>> expected = {
        {c.hwnd, WM_LBUTTONDOWN}, {c.hwnd, WM_LBUTTONUP}, {c.hwnd, c.second}, {c.hwnd, WM_LBUTTONUP}};
    EXPECT_EQ(Clicks(), expected);
    hl::InjectPointerMove(150, 150);
    Sleep(1);
    Pump();
  }
}

TEST_F(InputTest, FocusMessagesNameTheOtherWindow) {
  HWND top = MakeTop("focus", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100);
  HWND a = MakeChild(top, 1, WS_VISIBLE, 0, 0, 50, 20);
  HWND b = MakeChild(top, 2, WS_VISIBLE, 60, 0, 50, 20);
  Pump();
  EXPECT_EQ(GetFocus(), top);  // activation gave the top-level the focus
  EXPECT_EQ(SetFocus(a), top);
  Log().clear();
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0], (Rec{a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b), 0}));
  EXPECT_EQ(Log()[1], (Rec{b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a), 0}));
  EXPECT_EQ(GetFocus(), b);

  // Disabling an ancestor of the focus takes the focus away.
  HWND inner = MakeChild(b, 3, WS_VISIBLE, 0, 0, 10, 10);
  SetFocus(inner);
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(inner), nullptr);  // a disabled chain cannot take it
  EXPECT_EQ(GetFocus(), nullptr);
  EnableWindow(b, TRUE);

  // Destroying the focus window hands the focus to its parent.
  SetFocus(inner);
  DestroyWindow(inner);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(InputTest, ActivationMovesBetweenTopLevelsAndRemembersTheFocus) {
  HWND first = MakeTop("first", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100);
  HWND edit = MakeChild(first, 1, WS_VISIBLE, 0, 0, 50, 20);
  SetFocus(edit);
  HWND second = MakeTop("second", WS_POPUP | WS_CAPTION, 300, 0, 200, 100);
  Log().clear();
  ShowWindow(second, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), second);
  std::vector<std::pair<HWND, UINT>> expected = {{first, WM_NCACTIVATE}, {first, WM_ACTIVATE}, {second, WM_NCACTIVATE},
                                                 {second, WM_ACTIVATE},  {edit, WM_KILLFOCUS}, {second, WM_SETFOCUS}};
  EXPECT_EQ(Filtered({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS}), expected);
  for (const Rec &r : Log()) {
    if (r.hwnd == first && r.msg == WM_ACTIVATE) {
      EXPECT_EQ(LOWORD(r.wParam), WA_INACTIVE);
      EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), second);
    }
    if (r.hwnd == second && r.msg == WM_ACTIVATE) {
      EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), first);
    }
  }
  SetActiveWindow(first);
  EXPECT_EQ(GetFocus(), edit);  // the first window's focus came back

  // The application losing the display's focus deactivates it; getting it back reactivates.
  Pump();  // the display confirms the focus asked for
  Log().clear();
  user::SurfaceFocusChanged(user::FromHandle(first), false);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  std::vector<std::pair<HWND, UINT>> away = Filtered({WM_ACTIVATEAPP});
  EXPECT_EQ(away.size(), 2u);  // every top-level hears it
  user::SurfaceFocusChanged(user::FromHandle(first), true);
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(GetFocus(), edit);
}

TEST_F(InputTest, ADisabledOwnerPassesActivationToItsPopup) {
  HWND owner = MakeTop("owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200);
  HWND modal = CreateWindowEx(0, "Rec", "modal", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 100, 80, owner, nullptr,
                              nullptr, nullptr);
  EnableWindow(owner, FALSE);
  SetActiveWindow(owner);
  EXPECT_EQ(GetActiveWindow(), modal);
  SetActiveWindow(modal);
  Log().clear();
  hl::Click(250, 150);  // on the disabled owner
  Pump();
  EXPECT_EQ(GetActiveWindow(), modal);
  EXPECT_TRUE(Clicks().empty());

  // A window manager focusing the disabled owner (its click-to-focus): the display's focus
  // goes on to the popup, whether the application had the focus or had lost it.
  display::Surface *modalSurface = user::FromHandle(modal)->surface;
  display::Surface *ownerSurface = user::FromHandle(owner)->surface;
  for (bool appHadFocus : {true, false}) {
    SCOPED_TRACE(appHadFocus ? "from the popup" : "from another program");
    Pump();
    ASSERT_EQ(hl::FocusedSurface(), modalSurface);
    if (!appHadFocus) user::SurfaceFocusChanged(user::FromHandle(modal), false);
    ASSERT_EQ(GetActiveWindow(), appHadFocus ? modal : nullptr);
    display::SetFocus(ownerSurface);
    user::SurfaceFocusChanged(user::FromHandle(owner), true);
    EXPECT_EQ(GetActiveWindow(), modal);
    EXPECT_EQ(hl::FocusedSurface(), modalSurface);
  }
  EnableWindow(owner, TRUE);
}

TEST_F(InputTest, MouseActivationCanEatTheClick) {
  HWND a = MakeTop("a", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = MakeTop("b", WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 0, 100, 100);
  Pump();
  ASSERT_EQ(GetActiveWindow(), b);
  SetAnswer(a, WM_MOUSEACTIVATE, MA_NOACTIVATEANDEAT);
  Log().clear();
  hl::Click(50, 50);
  Pump();
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(Filtered({WM_MOUSEACTIVATE}, a).size(), 1u);
  EXPECT_EQ(Filtered({WM_LBUTTONDOWN}, a).size(), 0u);
  ClearAnswers();
  Log().clear();
  hl::InjectPointerMove(0, 0);
  Sleep(1);
  hl::Click(60, 60);
  Pump();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(Filtered({WM_LBUTTONDOWN}, a).size(), 1u);
}

TEST_F(InputTest, CaptureTakesEveryMouseMessage) {
  HWND top = MakeTop("cap", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND a = MakeChild(top, 1, WS_VISIBLE, 0, 0, 50, 50);
  HWND b = MakeChild(top, 2, WS_VISIBLE, 100, 0, 50, 50);
  Pump();
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  Log().clear();
  hl::InjectPointerMove(120, 10);
  Pump();
  auto moves = Filtered({WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].first, a);
  for (const Rec &r : Log())
    if (r.msg == WM_MOUSEMOVE) {
      EXPECT_EQ(GET_X_LPARAM(r.lParam), 120);  // a's client coordinates
    }
  Log().clear();
  SetCapture(b);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log()[0], (Rec{a, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(b)}));
  Log().clear();
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Filtered({WM_CAPTURECHANGED}, b).size(), 1u);
}

TEST_F(InputTest, TheWheelGoesToTheFocusWindow) {
  HWND top = MakeTop("wheel", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100);
  HWND a = MakeChild(top, 1, WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  SetFocus(a);
  Log().clear();
  hl::InjectPointerMove(150, 80);
  hl::InjectWheel(-120);
  Pump();

  bool seen = false;
  for (const Rec &r : Log())
    if (r.msg == WM_MOUSEWHEEL && r.hwnd == a) {
      seen = true;
      EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(r.wParam), -120);
    }
  EXPECT_TRUE(seen);
}

TEST_F(InputTest, DraggingTheCaptionMovesTheWindow) {
  HWND h = MakeTop("drag", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 40, 200, 120);
  Pump();
  int captionY = 40 + 3 + 8;
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(150, captionY)), HTCAPTION);
  Log().clear();
  hl::InjectPointerMove(150, captionY);
  hl::InjectButton(1, true);
  hl::InjectPointerMove(170, captionY + 10);
  hl::InjectPointerMove(190, captionY + 30);
  hl::InjectButton(1, false);
  Pump();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 90);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right - r.left, 200);
  user::Window *w = user::FromHandle(h);
  display::Rect frame = hl::SurfaceFrame(w->surface);
  EXPECT_EQ(frame.x, 90);
  EXPECT_EQ(frame.y, 70);
  std::vector<std::pair<HWND, UINT>> loop = Filtered({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE, WM_MOVE});
  ASSERT_GE(loop.size(), 3u);
  EXPECT_EQ(loop.front().second, static_cast<UINT>(WM_ENTERSIZEMOVE));
  EXPECT_EQ(loop.back().second, static_cast<UINT>(WM_EXITSIZEMOVE));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, DraggingASizingFrameResizesTheWindow) {
  HWND h = MakeTop("size", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 300, 200);
  Pump();
  // The bottom-right corner of the 4-pixel frame.
  int x = 50 + 300 - 2, y = 40 + 200 - 2;
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTBOTTOMRIGHT);
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(50 + 1, 40 + 100)), HTLEFT);
  hl::InjectPointerMove(x, y);
  hl::InjectButton(1, true);
  hl::InjectPointerMove(x + 25, y + 15);
  hl::InjectButton(1, false);
  Pump();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right - r.left, 325);
  EXPECT_EQ(r.bottom - r.top, 215);
  EXPECT_EQ(hl::SurfaceFrame(user::FromHandle(h)->surface).width, 325);
  // The left side cannot be dragged past the minimum tracking size.
  x = 50 + 1;
  y = 40 + 100;
  hl::InjectPointerMove(x, y);
  hl::InjectButton(1, true);
  hl::InjectPointerMove(x + 1000, y);
  hl::InjectButton(1, false);
  Pump();
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(r.right, 50 + 325);
}

TEST_F(InputTest, TheCloseButtonAndTheWindowManagerCloseTheWindow) {
  HWND h = MakeTop("close", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 120);
  Pump();
  // The close box is the rightmost caption button.
  int x = 200 - 3 - 2 - 8, y = 3 + 9;
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTCLOSE);
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(8, y)), HTSYSMENU);
  Log().clear();
  hl::Click(x, y);
  Pump();
  EXPECT_FALSE(IsWindow(h));
  std::vector<std::pair<HWND, UINT>> expected = {{h, WM_SYSCOMMAND}, {h, WM_CLOSE}, {h, WM_DESTROY}};
  EXPECT_EQ(Filtered({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}), expected);

  HWND g = MakeTop("wm", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 120);
  Pump();
  hl::InjectClose(user::FromHandle(g)->surface);
  Pump();
  EXPECT_FALSE(IsWindow(g));
}

TEST_F(InputTest, KeyStateFollowsInput) {
  HWND h = MakeTop("ks", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 80, 60);
  Pump();
  hl::InjectKey(display::keysym::kShiftL, true);
  Pump();
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
  BYTE state[256];
  GetKeyboardState(state);
  EXPECT_NE(state[VK_SHIFT] & 0x80, 0);
  hl::InjectKey(display::keysym::kShiftL, false);
  Pump();
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  hl::InjectPointerMove(33, 44);
  Pump();
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 33);
  EXPECT_EQ(p.y, 44);
  EXPECT_EQ(GetFocus(), h);
}

// GetKeyState changes as the key messages are taken from the queue, not as the display's
// events are read; GetAsyncKeyState is the physical state.
TEST_F(InputTest, KeyStateChangesAsKeyMessagesAreTaken) {
  MakeTop("order", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 80, 60);
  Pump();
  hl::InjectKey(display::keysym::kShiftL, true);
  hl::TypeKey(display::keysym::kTab);
  hl::InjectKey(display::keysym::kShiftL, false);
  struct Step {
    UINT message;
    WPARAM vk;
    bool shiftDown;  // GetKeyState(VK_SHIFT) once the message is taken
  } steps[] = {
      {WM_KEYDOWN, VK_SHIFT, true},
      {WM_KEYDOWN, VK_TAB, true},
      {WM_KEYUP, VK_TAB, true},
      {WM_KEYUP, VK_SHIFT, false},
  };
  MSG m;
  // Peeking without removing changes nothing.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  for (const Step &step : steps) {
    SCOPED_TRACE(std::to_string(step.message) + " " + std::to_string(step.vk));
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.message, step.message);
    EXPECT_EQ(m.wParam, step.vk);
    EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, step.shiftDown);
  }
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
}

// lParam bit 24 is the display's extended (E0) mark, not a guess from the virtual key: the
// keypad's keys with NumLock off give the same virtual keys as the grey keys, unextended.
TEST_F(InputTest, TheExtendedBitIsTheDisplays) {
  MakeTop("ext", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 80, 60);
  Pump();
  struct Case {
    const char *name;
    uint32_t keysym;
    WPARAM vk;
    unsigned scan;
    bool extended;
  } cases[] = {
      {"grey Home", display::keysym::kHome, VK_HOME, 0x47, true},
      {"keypad Home", display::keysym::kKpHome, VK_HOME, 0x47, false},
      {"grey Left", display::keysym::kLeft, VK_LEFT, 0x4B, true},
      {"keypad Left", 0xff96, VK_LEFT, 0x4B, false},
      {"Return", display::keysym::kReturn, VK_RETURN, 0x1C, false},
      {"keypad Enter", display::keysym::kKpEnter, VK_RETURN, 0x1C, true},
      {"right Control", display::keysym::kControlR, VK_CONTROL, 0x1D, true},
      {"left Control", display::keysym::kControlL, VK_CONTROL, 0x1D, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    hl::TypeKey(c.keysym);
    MSG down, up;
    ASSERT_TRUE(PeekMessage(&down, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&up, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE));
    for (const MSG &m : {down, up}) {
      EXPECT_EQ(m.wParam, c.vk);
      EXPECT_EQ((static_cast<unsigned>(m.lParam) >> 16) & 0xFF, c.scan);
      EXPECT_EQ(((static_cast<unsigned>(m.lParam) >> 24) & 1) != 0, c.extended);
    }
  }
}

}  // namespace
