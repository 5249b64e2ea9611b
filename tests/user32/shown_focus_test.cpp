// A top-level window activated while still hidden, as a dialog that sets its focus during
// WM_INITDIALOG is, asks the display for the keyboard focus when it shows.
#include <gtest/gtest.h>
#include <windows.h>

#include "display/headless/headless.h"

namespace {

display::Surface *SurfaceTitled(const std::string &title) {
  for (display::Surface *s : display::headless::Surfaces())
    if (display::headless::SurfaceTitle(s) == title) return s;
  return nullptr;
}

TEST(ShownFocusTest, WindowActivatedWhileHiddenTakesTheFocusWhenShown) {
  HWND other = CreateWindowEx(0, "Static", "Other Window", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10, 10, 100,
                              60, NULL, NULL, GetModuleHandle(NULL), NULL);
  HWND later = CreateWindowEx(0, "Static", "Shown Later", WS_OVERLAPPED | WS_CAPTION, 200, 10, 100, 60, NULL, NULL,
                              GetModuleHandle(NULL), NULL);
  ASSERT_TRUE(other && later);
  ASSERT_EQ(display::headless::FocusedSurface(), SurfaceTitled("Other Window"));
  SetActiveWindow(later);
  ASSERT_EQ(GetActiveWindow(), later);
  ShowWindow(later, SW_SHOW);
  EXPECT_NE(SurfaceTitled("Shown Later"), nullptr);
  EXPECT_EQ(display::headless::FocusedSurface(), SurfaceTitled("Shown Later"));
  DestroyWindow(later);
  DestroyWindow(other);
}

}  // namespace
