// Helpers for the user32 core's tests: a class whose procedure records messages, window pixels
// from the headless surfaces, and a fixture that cleans up the windows a test made.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace usertest {

struct Rec {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Rec &o) const = default;
};

// Every message a "Rec" window gets, in order (then passed to DefWindowProc, or to the answer
// set with SetAnswer).
std::vector<Rec> &Log();
// Only the messages in `which`, from `hwnd` (or every window when null), as (hwnd, msg) pairs.
std::vector<std::pair<HWND, UINT>> Filtered(const std::vector<UINT> &which, HWND hwnd = nullptr);
// Makes `hwnd` answer `msg` with `result` instead of calling DefWindowProc.
void SetAnswer(HWND hwnd, UINT msg, LRESULT result);
void ClearAnswers();

// Registers "Rec" (CS_DBLCLKS off) and "RecDbl" (CS_DBLCLKS), both with a white background.
void RegisterRecClasses();

// A top-level or child "Rec" window; children get `id` as their control ID.
HWND MakeTop(const char *title, DWORD style, int x, int y, int w, int h, const char *cls = "Rec");
HWND MakeChild(HWND parent, int id, DWORD style, int x, int y, int w, int h, const char *cls = "Rec");

// Dispatches everything pending (and presents the surfaces).
void Pump();

// The colour (0x00RRGGBB) at a point of the window's top-level surface, in window coordinates
// of `hwnd` (0,0 = its window rectangle's top-left).
uint32_t PixelAt(HWND hwnd, int x, int y);
// RGB() value to 0x00RRGGBB.
constexpr uint32_t Rgb(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace usertest
