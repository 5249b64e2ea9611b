// listbox_bench: an owner-drawn list box of variable-height items on the headless display:
// adding 4000 items, one full repaint, and scrolling by a page (which must draw only what shows).
// Also as lines "ratio NAME RATIO OURS ANCHOR UNIT" against a 60 Hz frame.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "timing.h"
#include "user32/user_internal.h"

namespace {

constexpr int kItems = 4000;
// Counts WM_DRAWITEM messages. Each phase sets it to zero first, so a count belongs to that phase
// alone.
int gDrawn = 0;

double Millis(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A list box sends its measure and draw requests to its parent, so this procedure sets the item
// heights and does the painting.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MEASUREITEM: {
      auto *mis = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      // Heights run from 16 to 22 pixels by item number: item 10 gets 16 + 10 % 7 = 19.
      mis->itemHeight = 16 + mis->itemData % 7;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto *dis = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
      ++gDrawn;
      // An itemID of -1 means there is no item to draw, as in an empty list. The message has been
      // counted by then.
      if (dis->itemID == static_cast<UINT>(-1)) return TRUE;
      bool selected = dis->itemState & ODS_SELECTED;
      FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      char text[32];
      int n = std::snprintf(text, sizeof text, "Item %d", static_cast<int>(dis->itemData));
      SetBkMode(dis->hDC, TRANSPARENT);
      TextOut(dis->hDC, dis->rcItem.left + 2, dis->rcItem.top + 1, text, n);
      return TRUE;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Returns once the queue is empty, which includes pending paints, since WM_PAINT is handed out
// after other messages.
void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

}  // namespace

int main() {
  // The last argument 0 keeps a display already chosen in the environment.
  setenv("WINLAYER_DISPLAY", "headless", 0);
  if (!user::Initialize()) return 1;
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "ListBenchOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "ListBenchOwner", "List box bench", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                              400, 360, nullptr, nullptr, nullptr, nullptr);
  // Without LBS_HASSTRINGS the list keeps the LB_ADDSTRING value itself as the item's data, which
  // comes back as itemData when measuring and drawing.
  HWND list = CreateWindowEx(0, "ListBox", nullptr,
                             WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, 10,
                             10, 300, 300, owner, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  if (!owner || !list) {
    std::fprintf(stderr, "listbox_bench: cannot make the windows\n");
    return 1;
  }
  Pump();

  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kItems; ++i) SendMessage(list, LB_ADDSTRING, 0, i);
  double addMs = Millis(t0);
  gDrawn = 0;
  Pump();
  int drawnAfterAdd = gDrawn;

  gDrawn = 0;
  t0 = std::chrono::steady_clock::now();
  // Only marks the list as dirty; UpdateWindow then paints at once, inside the timed span, without
  // the message loop.
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  double repaintMs = Millis(t0);
  int drawnRepaint = gDrawn;

  // Items average 19 pixels, so a 300-pixel list shows about 15; 50 pages pass roughly 750 of the
  // 4000 items and never reach the end, where a scroll would draw nothing and lower the mean.
  const int kPages = 50;
  gDrawn = 0;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kPages; ++i) {
    SendMessage(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(list);
  }
  double pageMs = Millis(t0) / kPages;
  double drawnPerPage = static_cast<double>(gDrawn) / kPages;

  gDrawn = 0;
  t0 = std::chrono::steady_clock::now();
  SendMessage(list, LB_SETTOPINDEX, kItems - 1, 0);
  UpdateWindow(list);
  double jumpMs = Millis(t0);
  int drawnJump = gDrawn;

  std::printf("listbox_bench: %d owner-drawn variable-height items\n", kItems);
  std::printf("  add %d items (WM_MEASUREITEM each):  %8.2f ms  (%.2f us per item)\n", kItems, addMs,
              addMs * 1000.0 / kItems);
  std::printf("  first paint after adding:           %8d items drawn\n", drawnAfterAdd);
  std::printf("  full repaint:                       %8.2f ms, %d items drawn\n", repaintMs, drawnRepaint);
  std::printf("  page down + repaint (mean of %d):   %8.2f ms, %.1f items drawn\n", kPages, pageMs, drawnPerPage);
  std::printf("  jump to the last item + repaint:    %8.2f ms, %d items drawn\n", jumpMs, drawnJump);
  // Filling counts as the adds plus the forced full repaint; the first paint, done in Pump, is
  // counted in items but not timed.
  bench::PrintRatio("listbox_fill", addMs + repaintMs, bench::kFrameMs, "ms");
  bench::PrintRatio("listbox_page", pageMs, bench::kFrameMs, "ms");
  // Destroying the owner destroys its child list too.
  DestroyWindow(owner);
  return 0;
}
