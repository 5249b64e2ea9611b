// Helpers for the user32 core's tests (see user_fixture.h).
#include "user_fixture.h"

#include <map>

#include "display/display.h"
#include "user32/user_internal.h"
#include "user32/window_internal.h"

namespace usertest {
namespace {

std::map<std::pair<HWND, UINT>, LRESULT> answers;

LRESULT CALLBACK RecProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Rec{hwnd, msg, wParam, lParam});
  auto it = answers.find({hwnd, msg});
  if (it != answers.end()) return it->second;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

std::vector<Rec> &Log() {
  static std::vector<Rec> log;
  return log;
}

std::vector<std::pair<HWND, UINT>> Filtered(const std::vector<UINT> &which, HWND hwnd) {
  std::vector<std::pair<HWND, UINT>> out;
  for (const Rec &r : Log()) {
    if (hwnd && r.hwnd != hwnd) continue;
    for (UINT m : which)
      if (r.msg == m) out.emplace_back(r.hwnd, r.msg);
  }
  return out;
}

void SetAnswer(HWND hwnd, UINT msg, LRESULT result) { answers[{hwnd, msg}] = result; }
void ClearAnswers() { answers.clear(); }

void RegisterRecClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "Rec";
  RegisterClass(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "RecDbl";
  RegisterClass(&wc);
}

HWND MakeTop(const char *title, DWORD style, int x, int y, int w, int h, const char *cls) {
  return CreateWindowEx(0, cls, title, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

HWND MakeChild(HWND parent, int id, DWORD style, int x, int y, int w, int h, const char *cls) {
  return CreateWindowEx(0, cls, "", WS_CHILD | style, x, y, w, h, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void Pump() { user::PumpPending(); }

uint32_t PixelAt(HWND hwnd, int x, int y) {
  RECT r;
  if (!user::WindowRectOnSurface(hwnd, &r)) return 0xFFFFFFFF;
  user::Window *top = user::TopLevelOf(user::FromHandle(hwnd));
  display::Pixels px = display::SurfacePixels(top->surface);
  int sx = r.left + x, sy = r.top + y;
  if (!px.bits || sx < 0 || sy < 0 || sx >= px.width || sy >= px.height) return 0xFFFFFFFF;
  return px.bits[sy * px.stride + sx] & 0xFFFFFF;
}

void UserTest::SetUp() {
  ASSERT_TRUE(user::Initialize());
  RegisterRecClasses();
  Pump();
  Log().clear();
  ClearAnswers();
}

void UserTest::TearDown() {
  // Input still waiting is taken first: a surface's events go with it, and a button release
  // lost that way would leave the button down for the next test.
  Pump();
  std::vector<HWND> tops;
  for (user::Window *t : user::TopLevels()) tops.push_back(t->handle);
  for (HWND h : tops) DestroyWindow(h);
  ClearAnswers();
  // Leave no quit flag or queued message behind for the next test.
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  Log().clear();
}

}  // namespace usertest
