// The message queue: retrieval order, the window filter, WM_QUIT, timers, TranslateMessage and
// DispatchMessage.
#include <gtest/gtest.h>
#include <windows.h>

#include "display/headless/headless.h"
#include "display/keymap.h"
#include "user32/window_internal.h"
#include "user_fixture.h"

using namespace usertest;
namespace hl = display::headless;

namespace {

class QueueTest : public UserTest {};

// Retrieves (and dispatches) everything, returning the messages in the order they came.
std::vector<UINT> Drain(HWND filter = nullptr) {
  std::vector<UINT> got;
  MSG m;
  for (int i = 0; i < 100 && PeekMessage(&m, filter, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) {
      got.push_back(WM_QUIT);
      break;
    }
    got.push_back(m.message);
    DispatchMessage(&m);
  }
  return got;
}

TEST_F(QueueTest, SentBeforePostedBeforeInputBeforePaintBeforeTimer) {
  HWND h = MakeTop("order", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 80);
  ASSERT_TRUE(h);
  Pump();
  ASSERT_EQ(GetFocus(), h);
  SetTimer(h, 1, 10, nullptr);
  Sleep(30);
  InvalidateRect(h, nullptr, TRUE);
  hl::TypeKey('q');
  PostMessage(h, WM_USER + 1, 0, 0);
  Log().clear();
  SendMessage(h, WM_USER, 0, 0);  // a sent message runs at once
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_USER));
  std::vector<UINT> got = Drain();
  std::vector<UINT> expected = {WM_USER + 1, WM_KEYDOWN, WM_KEYUP, WM_PAINT, WM_TIMER};
  EXPECT_EQ(got, expected);
  KillTimer(h, 1);
}

TEST_F(QueueTest, AWindowFilterTakesTheWindowAndItsDescendants) {
  HWND a = MakeTop("a", WS_POPUP, 0, 0, 50, 50);
  HWND a1 = MakeChild(a, 1, 0, 0, 0, 10, 10);
  HWND a11 = MakeChild(a1, 2, 0, 0, 0, 5, 5);
  HWND b = MakeTop("b", WS_POPUP, 0, 0, 50, 50);
  PostMessage(b, WM_USER + 1, 0, 0);
  PostMessage(a11, WM_USER + 2, 0, 0);
  PostThreadMessage(user::kThreadId, WM_USER + 3, 0, 0);
  PostMessage(a, WM_USER + 4, 0, 0);
  PostMessage(a1, WM_USER + 5, 0, 0);

  std::vector<std::pair<HWND, UINT>> got;
  MSG m;
  while (PeekMessage(&m, a, 0, 0, PM_REMOVE)) got.emplace_back(m.hwnd, m.message);
  std::vector<std::pair<HWND, UINT>> expected = {{a11, WM_USER + 2}, {a, WM_USER + 4}, {a1, WM_USER + 5}};
  EXPECT_EQ(got, expected);

  // (HWND)-1 takes thread messages only; a range narrows further.
  EXPECT_FALSE(PeekMessage(&m, reinterpret_cast<HWND>(-1), WM_USER + 4, WM_USER + 9, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
  EXPECT_EQ(m.hwnd, nullptr);
  ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));  // NOREMOVE left it there
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, QuitComesWhenNothingMatchingIsPendingAndIgnoresTheWindowFilter) {
  HWND a = MakeTop("a", WS_POPUP, 0, 0, 50, 50);
  HWND b = MakeTop("b", WS_POPUP, 0, 0, 50, 50);
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(b, WM_USER + 2, 0, 0);
  PostQuitMessage(3);
  PostMessage(a, WM_USER + 3, 0, 0);  // posted after the quit request, still comes first
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
  // Nothing else for `a`: the quit comes through the filter, although `b` has a message.
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  // A range that leaves WM_QUIT out does not get it.
  EXPECT_FALSE(PeekMessage(&m, a, WM_USER, WM_USER + 10, PM_REMOVE));
  // Unfiltered, b's message still comes first; then GetMessage returns 0 for the quit, once.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, QuitComesBeforePaintAndTimers) {
  HWND h = MakeTop("p", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  InvalidateRect(h, nullptr, FALSE);
  PostQuitMessage(0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  DispatchMessage(&m);
}

TEST_F(QueueTest, GetMessageFailsForABadFilterWindow) {
  HWND h = MakeTop("x", WS_POPUP, 0, 0, 5, 5);
  DestroyWindow(h);
  MSG m;
  EXPECT_EQ(GetMessage(&m, h, 0, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(PostThreadMessage(12345, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

int timerProcCalls = 0;
UINT_PTR timerProcId = 0;
void CALLBACK CountTimer(HWND, UINT msg, UINT_PTR id, DWORD) {
  if (msg == WM_TIMER) {
    ++timerProcCalls;
    timerProcId = id;
  }
}

TEST_F(QueueTest, TimersCoalesceAndStopWhenKilled) {
  HWND h = MakeTop("t", WS_POPUP, 0, 0, 5, 5);
  EXPECT_EQ(SetTimer(h, 5, 10, nullptr), 5u);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));  // not due yet
  Sleep(45);  // several periods pass: one message
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.hwnd, h);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_TRUE(KillTimer(h, 5));
  Sleep(20);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(KillTimer(h, 5));

  // A timer procedure is called by DispatchMessage; a thread timer gets an id of its own.
  timerProcCalls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 10, CountTimer);
  ASSERT_NE(id, 0u);
  Sleep(20);
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  DispatchMessage(&m);
  EXPECT_EQ(timerProcCalls, 1);
  EXPECT_EQ(timerProcId, id);
  EXPECT_TRUE(KillTimer(nullptr, id));
  // A destroyed window's timers go with it.
  SetTimer(h, 6, 10, nullptr);
  DestroyWindow(h);
  Sleep(20);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

// Types keys into a focused window and returns the characters TranslateMessage made.
std::vector<std::pair<UINT, WPARAM>> TypeAndTranslate(const std::vector<std::pair<uint32_t, bool>> &keys) {
  for (auto [sym, down] : keys) hl::InjectKey(sym, down);
  std::vector<std::pair<UINT, WPARAM>> chars;
  MSG m;
  for (int i = 0; i < 100 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) chars.emplace_back(m.message, m.wParam);
    TranslateMessage(&m);
    if (m.message != WM_SYSKEYDOWN && m.message != WM_SYSCHAR) DispatchMessage(&m);
  }
  return chars;
}

TEST_F(QueueTest, TranslateMessageMakesCharacters) {
  HWND h = MakeTop("keys", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 80, 60);
  Pump();
  ASSERT_EQ(GetFocus(), h);
  using namespace display::keysym;
  struct Case {
    const char *name;
    std::vector<std::pair<uint32_t, bool>> keys;
    std::vector<std::pair<UINT, WPARAM>> chars;
  } cases[] = {
      {"letter", {{'a', true}, {'a', false}}, {{WM_CHAR, 'a'}}},
      {"shifted", {{kShiftL, true}, {'a', true}, {'a', false}, {kShiftL, false}}, {{WM_CHAR, 'A'}}},
      {"return", {{kReturn, true}, {kReturn, false}}, {{WM_CHAR, '\r'}}},
      {"control", {{kControlL, true}, {'c', true}, {'c', false}, {kControlL, false}}, {{WM_CHAR, 3}}},
      {"arrow", {{kLeft, true}, {kLeft, false}}, {}},
      // Outside ASCII: one WM_CHAR per UTF-8 byte, in order.
      {"e acute", {{0xe9, true}, {0xe9, false}}, {{WM_CHAR, 0xC3}, {WM_CHAR, 0xA9}}},
      {"alt letter", {{kAltL, true}, {'f', true}, {'f', false}, {kAltL, false}}, {{WM_SYSCHAR, 'f'}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypeAndTranslate(c.keys), c.chars);
  }
}

TEST_F(QueueTest, KeysCarryTheDocumentedLParamBits) {
  HWND h = MakeTop("bits", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 80, 60);
  Pump();
  Log().clear();
  hl::InjectKey('x', true);
  hl::InjectKey('x', true);  // auto-repeat
  hl::InjectKey('x', false);
  hl::InjectKey(display::keysym::kAltL, true);
  hl::InjectKey(display::keysym::kF1 + 3, true);  // Alt+F4
  hl::InjectKey(display::keysym::kF1 + 3, false);
  hl::InjectKey(display::keysym::kAltL, false);
  std::vector<MSG> keys;
  MSG m;
  while (PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) keys.push_back(m);
  ASSERT_GE(keys.size(), 7u);
  EXPECT_EQ(keys[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>('X'));
  EXPECT_EQ(keys[0].lParam & 0xFFFF, 1);           // repeat count
  EXPECT_EQ((keys[0].lParam >> 30) & 1, 0);        // was up
  EXPECT_EQ((keys[1].lParam >> 30) & 1, 1);        // the repeat: was down
  EXPECT_EQ(keys[2].message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ((keys[2].lParam >> 31) & 1, 1);        // transition
  EXPECT_EQ((keys[2].lParam >> 16) & 0xFF, 0x2D);  // the scan code of X
  // With Alt held, keys are system keys with the context bit.
  EXPECT_EQ(keys[3].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(keys[3].wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(keys[4].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(keys[4].wParam, static_cast<WPARAM>(VK_F4));
  EXPECT_EQ((keys[4].lParam >> 29) & 1, 1);
  // Alt+F4 through DefWindowProc closes the window.
  DispatchMessage(&keys[4]);
  Pump();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
}

TEST_F(QueueTest, MapVirtualKeyOnTheUsLayout) {
  struct Case {
    UINT code, type, result;
  } cases[] = {
      {'A', MAPVK_VK_TO_VSC, 0x1E},        {0x1E, MAPVK_VSC_TO_VK, 'A'},       {VK_RETURN, MAPVK_VK_TO_VSC, 0x1C},
      {0x1C, MAPVK_VSC_TO_VK, VK_RETURN},  {VK_F1, MAPVK_VK_TO_VSC, 0x3B},     {'7', MAPVK_VK_TO_CHAR, '7'},
      {'Q', MAPVK_VK_TO_CHAR, 'Q'},        {VK_OEM_MINUS, MAPVK_VK_TO_CHAR, '-'}, {VK_LEFT, MAPVK_VK_TO_CHAR, 0},
      {0x2A, MAPVK_VSC_TO_VK_EX, VK_LSHIFT}, {0x36, MAPVK_VSC_TO_VK_EX, VK_RSHIFT}, {0x2A, MAPVK_VSC_TO_VK, VK_SHIFT},
      {'A', 99, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(MapVirtualKey(c.code, c.type), c.result) << c.code << " " << c.type;
}

TEST_F(QueueTest, QueueStatusReportsWhatIsWaiting) {
  HWND h = MakeTop("qs", WS_POPUP, 0, 0, 5, 5);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)), 0);
  PostMessage(h, WM_USER, 0, 0);
  DWORD s = GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(HIWORD(s) & QS_POSTMESSAGE, QS_POSTMESSAGE);
  EXPECT_EQ(LOWORD(s) & QS_POSTMESSAGE, QS_POSTMESSAGE);
  EXPECT_EQ(LOWORD(GetQueueStatus(QS_ALLINPUT)) & QS_POSTMESSAGE, 0);  // no longer new
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)) & QS_POSTMESSAGE, 0);
}

}  // namespace
