// PumpMessages: it handles what is pending for the main dialog and its children, leaves other
// top-level windows' messages queued, and passes a quit request on to the main loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "tavrik.h"

namespace {

std::vector<std::pair<HWND, UINT>> seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_APP) seen.push_back({window, message});
  return DefWindowProc(window, message, wParam, lParam);
}

class PumpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASS wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandle(NULL);
    wc.lpszClassName = "PumpRecorder";
    ASSERT_TRUE(RegisterClass(&wc));
  }
  void SetUp() override {
    seen.clear();
    MainDialog = CreateWindowEx(0, "PumpRecorder", "main", WS_POPUP, 0, 0, 100, 100, NULL, NULL, GetModuleHandle(NULL), NULL);
    child_ = CreateWindowEx(0, "PumpRecorder", "child", WS_CHILD, 0, 0, 10, 10, MainDialog, NULL, GetModuleHandle(NULL), NULL);
    other_ = CreateWindowEx(0, "PumpRecorder", "other", WS_POPUP, 0, 0, 100, 100, NULL, NULL, GetModuleHandle(NULL), NULL);
    ASSERT_TRUE(MainDialog && child_ && other_);
  }
  void TearDown() override {
    DestroyWindow(other_);
    DestroyWindow(MainDialog);
    MainDialog = NULL;
    MSG drain;
    while (PeekMessage(&drain, NULL, 0, 0, PM_REMOVE)) {
    }
  }
  HWND child_ = nullptr, other_ = nullptr;
};

TEST_F(PumpTest, TakesOnlyTheMainDialogsMessages) {
  PostMessage(MainDialog, WM_APP + 1, 0, 0);
  PostMessage(other_, WM_APP + 2, 0, 0);
  PostMessage(child_, WM_APP + 3, 0, 0);
  PumpMessages();
  std::vector<std::pair<HWND, UINT>> expected = {{MainDialog, WM_APP + 1}, {child_, WM_APP + 3}};
  EXPECT_EQ(seen, expected);
  MSG left;
  ASSERT_TRUE(PeekMessage(&left, NULL, 0, 0, PM_REMOVE));
  EXPECT_EQ(left.hwnd, other_);
  EXPECT_EQ(left.message, UINT(WM_APP + 2));
}

TEST_F(PumpTest, ReturnsAtOnceWhenNothingIsPending) {
  PumpMessages();
  EXPECT_TRUE(seen.empty());
}

TEST_F(PumpTest, QuitRequestReachesTheMainLoop) {
  PostQuitMessage(7);
  PostMessage(other_, WM_APP + 2, 0, 0);
  PumpMessages();
  PumpMessages();  // a long operation may pump again before it ends
  EXPECT_TRUE(seen.empty());
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, NULL, 0, 0, PM_REMOVE));  // other windows' messages come first
  EXPECT_EQ(message.message, UINT(WM_APP + 2));
  ASSERT_TRUE(PeekMessage(&message, NULL, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, UINT(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

}  // namespace
