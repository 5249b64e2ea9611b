// The program's found list with the found table full (3,999 programs, each with its icon),
// headless, in the text view and in the icon view: the fill that ends a search (from the list's
// last reset to the end of Start Search) with the paint that shows it, one full repaint of the
// list, and a change of view (the list rebuilt in the other view) with its repaint; each against
// a 60 Hz frame. Prints the medians with the items measured and drawn, and a line
// "ratio NAME RATIO OURS ANCHOR UNIT" for each. With "cjk", half the names are Chinese.
// Usage: found_list [runs] [cjk]
#include <stdlib.h>
#include "timing.h"
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program.h"
#include "search.h"

using bench::kFrameMs;
using bench::Median;

namespace {

constexpr int kPrograms = MAX_FOUND;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The programs' icons: 32 x 32 squares of one colour each (0xRRGGBB).
const uint32_t kColours[] = {0x3366CC, 0xCC6633, 0x33CC66, 0x6633CC};

bool IsIconColour(COLORREF pixel) {
  for (uint32_t c : kColours)
    if (pixel == RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF)) return true;
  return false;
}

// What the list and its owner see: when the list was last emptied, the items measured and
// the items drawn.
WNDPROC listProc, dialogProc;
Clock::time_point lastReset;
long measured = 0, drawn = 0;

LRESULT CALLBACK ListWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == LB_RESETCONTENT) lastReset = Clock::now();
  return CallWindowProc(listProc, window, message, wParam, lParam);
}

LRESULT CALLBACK DialogWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM && wParam == IDC_FILES) ++measured;
  if (message == WM_DRAWITEM && wParam == IDC_FILES) ++drawn;
  return CallWindowProc(dialogProc, window, message, wParam, lParam);
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// The view box ticked or cleared as a click would, with its notification to the dialog.
void ChooseView(bool icons) {
  CheckDlgButton(MainDialog, IDC_VIEWICONS, icons ? BST_CHECKED : BST_UNCHECKED);
  SendMessage(MainDialog, WM_COMMAND, MAKEWPARAM(IDC_VIEWICONS, BN_CLICKED),
              (LPARAM)GetDlgItem(MainDialog, IDC_VIEWICONS));
}

// Everything waiting to be painted is painted first, so that only the list's own paint is timed.
double Repaint(HWND files, long *items) {
  Pump();
  UpdateWindow(MainDialog);
  drawn = 0;
  auto start = Clock::now();
  InvalidateRect(files, NULL, TRUE);
  UpdateWindow(files);
  double t = Milliseconds(Clock::now() - start);
  *items = drawn;
  return t;
}

// The middle of the first item's icon, as the list's pixels show it after a paint.
COLORREF FirstIconPixel(HWND files) {
  RECT item;
  SendMessage(files, LB_SETTOPINDEX, 0, 0);
  UpdateWindow(files);
  SendMessage(files, LB_GETITEMRECT, 0, (LPARAM)&item);
  HDC dc = GetDC(files);
  COLORREF pixel = GetPixel(dc, item.left + IconWidth / 2, item.top + IconHeight / 2);
  ReleaseDC(files, dc);
  return pixel;
}

struct View {
  const char *name;
  bool icons;
  std::vector<double> fill, shown, repaint, change, changeRepaint;
  long fillMeasured = 0, shownDrawn = 0, repaintDrawn = 0;
};

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 5;
  if (runs < 1) runs = 1;
  bool cjk = argc > 2 && std::strcmp(argv[2], "cjk") == 0;
  std::string top = bench::StartHeadless("found-list");
  if (top.empty()) return 1;
  // Programs of four icon colours, with names of varying length.
  std::string programs = top + "/programs";
  std::filesystem::create_directory(programs);
  std::vector<testsupport::Bytes> images;
  for (uint32_t c : kColours) images.push_back(bench::ProgramWithIcon(c));
  for (int i = 0; i < kPrograms; ++i) {
    const testsupport::Bytes &program = images[i % 4];
    std::string name = std::string(i % 3 ? "tool" : "application") + std::to_string(i) + ".exe";
    const char *chinese = i % 3 ? "\xE5\xB7\xA5\xE5\x85\xB7"                           // 工具
                                : "\xE5\xBA\x94\xE7\x94\xA8\xE7\xA8\x8B\xE5\xBA\x8F";  // 应用程序
    if (cjk && i % 2) name = chinese + std::to_string(i) + ".exe";
    std::ofstream(programs + "/" + name, std::ios::binary).write((const char *)program.data(), program.size());
  }
  if (!bench::MakeMainDialog()) return 1;
  ShowWindow(MainDialog, SW_SHOWNORMAL);
  Pump();
  HWND files = GetDlgItem(MainDialog, IDC_FILES);
  listProc = (WNDPROC)SetWindowLongPtr(files, GWLP_WNDPROC, (LONG_PTR)ListWatch);
  dialogProc = (WNDPROC)SetWindowLongPtr(MainDialog, GWLP_WNDPROC, (LONG_PTR)DialogWatch);
  SetDlgItemText(MainDialog, IDC_DIRECTORY, bench::PlatformPath(programs).c_str());
  SetDlgItemText(MainDialog, IDC_FILEMASK, "*.EXE");

  View views[] = {{"text view", false}, {"icon view", true}};
  int status = 0;
  long withIcons = 0, selected = 0;
  for (int run = 0; run <= runs && status == 0; ++run) {  // run 0 only warms the caches
    for (View &view : views) {
      // The search in this view: its fill is timed from the list's last reset on.
      ChooseView(view.icons);
      Pump();
      measured = 0;
      StartStopSearch(MainDialog);
      auto filled = Clock::now();
      double fill = Milliseconds(filled - lastReset);
      long fillMeasured = measured;
      // The paint that shows the search's end: the list in full, and the counts and buttons.
      drawn = 0;
      Pump();
      UpdateWindow(files);
      double shown = Milliseconds(Clock::now() - filled);
      long shownDrawn = drawn;
      long count = (long)SendMessage(files, LB_GETCOUNT, 0, 0);
      selected = (long)SendMessage(files, LB_GETSELCOUNT, 0, 0);
      withIcons = 0;
      for (DWORD i = 0; i < FoundTable.Count; ++i) withIcons += FoundTable.Entries[i].Icon != NULL;
      if (FoundTable.Count != kPrograms || count != kPrograms || selected != kPrograms) {
        fprintf(stderr, "%s: %lu found, %ld listed, %ld selected\n", view.name, (unsigned long)FoundTable.Count,
                count, selected);
        status = 2;
        break;
      }
      long repaintDrawn;
      double repaint = Repaint(files, &repaintDrawn);

      // To the other view and back to this one: the rebuild into this view is timed.
      ChooseView(!view.icons);
      Pump();
      auto start = Clock::now();
      ChooseView(view.icons);
      double change = Milliseconds(Clock::now() - start);
      long changed;
      double changeRepaint = Repaint(files, &changed);
      // The first entry's icon, of one of the programs' colours, shows in the icon view only.
      if (repaintDrawn == 0 || changed == 0 || (long)SendMessage(files, LB_GETSELCOUNT, 0, 0) != kPrograms ||
          IsIconColour(FirstIconPixel(files)) != view.icons) {
        fprintf(stderr, "%s: %ld and %ld items drawn, the selection or the icons not as they should be\n", view.name,
                repaintDrawn, changed);
        status = 2;
        break;
      }
      if (run > 0) {
        view.fill.push_back(fill);
        view.shown.push_back(shown);
        view.repaint.push_back(repaint);
        view.change.push_back(change);
        view.changeRepaint.push_back(changeRepaint);
        view.fillMeasured = fillMeasured;
        view.shownDrawn = shownDrawn;
        view.repaintDrawn = repaintDrawn;
      }
    }
  }
  if (status == 0) {
    printf("found list: %d entries (%ld with icons, %ld selected), medians of %d runs\n", kPrograms, withIcons,
           selected, runs);
    for (View &view : views) {
      double fill = Median(view.fill), shown = Median(view.shown), repaint = Median(view.repaint);
      double change = Median(view.change), changeRepaint = Median(view.changeRepaint);
      printf("%s: fill %.2f ms (%ld items measured), the paint after it %.3f ms (%ld items drawn); "
             "fill and paint %.2f ms, %.2f of a 60 Hz frame\n",
             view.name, fill, view.fillMeasured, shown, view.shownDrawn, fill + shown, (fill + shown) / kFrameMs);
      printf("%s: a full repaint of the list %.3f ms (%ld items drawn); a change into this view %.2f ms and its "
             "repaint %.3f ms, %.2f of a 60 Hz frame\n",
             view.name, repaint, view.repaintDrawn, change, changeRepaint, (change + changeRepaint) / kFrameMs);
      std::string key = std::string("found_list_") + (view.icons ? "icons" : "text");
      bench::PrintRatio(key.c_str(), fill + shown, kFrameMs, "ms");
      bench::PrintRatio((key + "_repaint").c_str(), repaint, kFrameMs, "ms");
      bench::PrintRatio((key + "_change").c_str(), change + changeRepaint, kFrameMs, "ms");
    }
  }
  SetWindowLongPtr(MainDialog, GWLP_WNDPROC, (LONG_PTR)dialogProc);
  DestroyWindow(MainDialog);
  std::error_code ec;
  std::filesystem::remove_all(top, ec);
  return status;
}
