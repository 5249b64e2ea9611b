// comdlg_open: the open dialog on a folder of 5000 files (half of them matching "*.txt") on the
// headless display: the time from the call to the dialog's first idle moment with both lists
// filled, and the time to list the folder again under another file type.
// Goal: each under 200 ms, so that the dialog appears and answers at once. Both also as lines
// "figure NAME VALUE ms".
#include <commdlg.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel32/paths.h"
#include "timing.h"
#include "user32/user_internal.h"

namespace {

constexpr int kFiles = 5000;
using Clock = std::chrono::steady_clock;

Clock::time_point started;
double openMs = -1, retypeMs = -1;
int stage = 0;

double Millis(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  HWND dlg = FindWindow(nullptr, "Bench Open");
  if (!dlg) return;
  HWND files = GetDlgItem(dlg, 0x0460);
  if (stage == 0) {
    openMs = Millis(started);
    std::printf("files listed: %ld\n", static_cast<long>(SendMessage(files, LB_GETCOUNT, 0, 0)));
    // The second file type, chosen as the user does, with the combo's notification.
    HWND types = GetDlgItem(dlg, 0x0470);
    started = Clock::now();
    SendMessage(types, CB_SETCURSEL, 1, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(0x0470, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    retypeMs = Millis(started);
    std::printf("files listed: %ld\n", static_cast<long>(SendMessage(files, LB_GETCOUNT, 0, 0)));
    stage = 1;
  } else if (stage == 1) {
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    stage = 2;
  }
}

}  // namespace

int main() {
  setenv("WINLAYER_DISPLAY", "headless", 0);
  if (!user::Initialize()) return 1;
  std::string tmpl = (std::filesystem::temp_directory_path() / "comdlgbenchXXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  for (int i = 0; i < kFiles; ++i) {
    std::ofstream(tmpl + "/file" + std::to_string(i) + (i % 2 ? ".txt" : ".dat")) << "x";
  }
  std::string dir;
  if (!kernel32::PosixToPlatform(tmpl.c_str(), &dir)) return 1;

  char file[MAX_PATH] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "Text (*.txt)\0*.txt\0All (*.*)\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir.c_str();
  ofn.lpstrTitle = "Bench Open";
  UINT_PTR timer = SetTimer(nullptr, 0, 1, Tick);
  started = Clock::now();
  GetOpenFileName(&ofn);
  KillTimer(nullptr, timer);
  std::filesystem::remove_all(tmpl);
  std::printf("open with %d files: %.1f ms (goal < 200)\n", kFiles, openMs);
  std::printf("list again under another type: %.1f ms (goal < 200)\n", retypeMs);
  bench::PrintFigure("comdlg_open", openMs, "ms");
  bench::PrintFigure("comdlg_retype", retypeMs, "ms");
  return openMs >= 0 && retypeMs >= 0 ? 0 : 1;
}
