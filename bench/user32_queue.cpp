// user32_queue: the window core's costs on the headless display: sent messages, posted
// messages through PeekMessage and DispatchMessage, window creation and destruction, and a full
// repaint of a dialog-sized (525 x 291) window with 30 child windows. Each also as a line
// "figure NAME VALUE /s", and the repaint as "ratio NAME RATIO OURS ANCHOR UNIT" against a
// 60 Hz frame.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "timing.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long received = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) {
    ++received;
    return 1;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

void Report(const char *what, const char *key, long count, double seconds) {
  std::printf("%-40s %10.0f per second (%ld in %.3f s)\n", what, count / seconds, count, seconds);
  bench::PrintFigure(key, count / seconds, "/s");
}

}  // namespace

int main() {
  setenv("WINLAYER_DISPLAY", "headless", 0);
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "BenchWindow";
  if (!RegisterClass(&wc)) return 1;
  HWND top = CreateWindowEx(WS_EX_DLGMODALFRAME, "BenchWindow", "Bench", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                            0, 0, 531, 316, nullptr, nullptr, nullptr, nullptr);
  if (!top) {
    std::fprintf(stderr, "user32_queue: cannot make a window\n");
    return 1;
  }
  for (int i = 0; i < 30; ++i)
    CreateWindowEx(WS_EX_CLIENTEDGE, "BenchWindow", "", WS_CHILD | WS_VISIBLE, 10 + (i % 5) * 100, 10 + (i / 5) * 45,
                   90, 35, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)), nullptr, nullptr);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);

  const long kSends = 2000000;
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < kSends; ++i) SendMessage(top, WM_USER, 0, 0);
  Report("SendMessage", "user32_send", kSends, Seconds(start));

  const long kPosts = 200000;
  received = 0;
  start = std::chrono::steady_clock::now();
  for (long i = 0; i < kPosts; ++i) {
    PostMessage(top, WM_USER, 0, 0);
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  Report("PostMessage + PeekMessage + Dispatch", "user32_post", kPosts, Seconds(start));
  if (received != kPosts) std::fprintf(stderr, "user32_queue: %ld of %ld posted messages arrived\n", received, kPosts);

  const long kWindows = 20000;
  long made = 0;
  start = std::chrono::steady_clock::now();
  for (long i = 0; i < kWindows; ++i) {
    HWND c = CreateWindowEx(0, "BenchWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    if (c && DestroyWindow(c)) ++made;
  }
  Report("child CreateWindowEx + DestroyWindow", "user32_create", kWindows, Seconds(start));
  if (made != kWindows) std::fprintf(stderr, "user32_queue: %ld of %ld windows made\n", made, kWindows);

  const long kRepaints = 2000;
  start = std::chrono::steady_clock::now();
  for (long i = 0; i < kRepaints; ++i) {
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  double repaintSeconds = Seconds(start);
  Report("full repaint, 525 x 291 with 30 children", "user32_repaints", kRepaints, repaintSeconds);
  bench::PrintRatio("user32_repaint", 1000.0 * repaintSeconds / kRepaints, bench::kFrameMs, "ms");
  DestroyWindow(top);
  return 0;
}
