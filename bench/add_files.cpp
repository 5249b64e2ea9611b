// Tavrik's Add Files run, headless, with the real DIRARADA: a search over a folder of 3,999
// small programs fills the found list (all selected), and AddFilesToGroup adds them all to one
// group without confirmation. Against it, in the same run and on the same file system, the
// disk's floor: one small file created, flushed, renamed and its folder flushed, per item.
// Prints both per item with the processor time they take, each run's ratio, the time per item
// of the first 500 items against the last 500 (from the moment the store starts writing each
// item), and the desktops' refresh once a run has ended; the median ratio also as a line
// "ratio NAME RATIO OURS ANCHOR UNIT".   Usage: add_files [runs]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>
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

#include "dirarada/refresh.h"
#include "dirarada/store.h"
#include "program.h"
#include "progman.h"
#include "search.h"

using bench::Median;

namespace {

constexpr int kItems = MAX_FOUND;  // 3,999: as many as the found table holds
constexpr int kBlock = 500;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}


// The process's processor time in milliseconds: in the program itself and in the kernel.
struct Cpu {
  double user, system;
};

// Per item: the whole, the first kBlock and the last kBlock, from one time stamp per item
// taken as it starts and one at the end.
struct Figures {
  double perItem, first, last;
  Cpu cpu;
  double refresh = 0;  // seconds: the desktops' refresh once the run has ended
};

Cpu CpuNow() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return Cpu{usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3,
             usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3};
}
Cpu CpuPerItem(const Cpu &start) {
  Cpu now = CpuNow();
  return Cpu{(now.user - start.user) / kItems, (now.system - start.system) / kItems};
}

Figures FromStamps(const std::vector<Clock::time_point> &stamps, Clock::time_point start,
                   Clock::time_point end) {
  size_t n = stamps.size();
  Figures f;
  f.perItem = Milliseconds(end - start) / double(n);
  f.first = Milliseconds(stamps[kBlock] - stamps[0]) / kBlock;
  f.last = Milliseconds(end - stamps[n - kBlock]) / kBlock;
  return f;
}

// What the store does for an item, reduced to the disk's part: a small file written to a
// temporary name, flushed, renamed into place, and the folder flushed.
bool Floor(const std::string &folder, Figures *figures) {
  std::filesystem::create_directory(folder);
  int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return false;
  std::string bytes(400, 'x');  // about the size of an item's desktop entry
  std::vector<Clock::time_point> stamps;
  stamps.reserve(kItems);
  Cpu cpu = CpuNow();
  auto start = Clock::now();
  for (int i = 1; i <= kItems; i++) {
    stamps.push_back(Clock::now());
    std::string target = folder + "/i" + std::to_string(i) + ".desktop";
    std::string temporary = folder + "/.i" + std::to_string(i) + ".desktop.tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || fsync(fd) != 0 ||
        close(fd) != 0 || rename(temporary.c_str(), target.c_str()) != 0 || fsync(dirFd) != 0) {
      close(dirFd);
      return false;
    }
  }
  *figures = FromStamps(stamps, start, Clock::now());
  figures->cpu = CpuPerItem(cpu);
  close(dirFd);
  return true;
}

// The store calls this before each step of a change; "item" starts the write of an item.
std::vector<Clock::time_point> itemStamps;
void StampItem(const char *step) {
  if (strcmp(step, "item") == 0) itemStamps.push_back(Clock::now());
}

// Answers the confirmation of the run with OK, Confirm each left as it is (unticked). Any
// later dialog or message box (an add that failed) is cancelled, which ends the run.
bool confirmed = false;
void CALLBACK AnswerConfirm(HWND, UINT, UINT_PTR, DWORD) {
  HWND active = GetActiveWindow();
  if (!active || active == MainDialog || !IsWindowEnabled(active)) return;
  char className[32] = "";
  GetClassName(active, className, sizeof className);
  if (lstrcmp(className, "#32770") != 0) return;
  HWND ok = GetDlgItem(active, IDOK);
  if (!confirmed && ok && IsDlgButtonChecked(active, IDC_CONFIRMEACH) == BST_UNCHECKED) {
    confirmed = true;
    SendMessage(ok, BM_CLICK, 0, 0);
  } else {
    PostMessage(active, WM_COMMAND, IDCANCEL, 0);
  }
}

// One Add Files run into a new group: a fresh search selects all 3,999 entries again.
bool AddRun(const std::string &group, const std::string &itemFolder, Figures *figures) {
  StartStopSearch(MainDialog);
  if (FoundTable.Count != kItems ||
      SendDlgItemMessage(MainDialog, IDC_FILES, LB_GETSELCOUNT, 0, 0) != kItems) {
    fprintf(stderr, "the search found %lu entries\n", (unsigned long)FoundTable.Count);
    return false;
  }
  SetDlgItemText(MainDialog, IDC_GROUP, group.c_str());
  itemStamps.clear();
  itemStamps.reserve(kItems);
  ConfirmEach = 0;
  confirmed = false;
  UINT_PTR timer = SetTimer(NULL, 0, 5, AnswerConfirm);
  Cpu cpu = CpuNow();
  auto start = Clock::now();
  AddRunning = 1;  // as Add Files sets it around the run
  AddFilesToGroup(MainDialog);
  AddRunning = 0;
  auto end = Clock::now();
  Cpu used = CpuPerItem(cpu);
  KillTimer(NULL, timer);
  FillGroupCombo(MainDialog);
  // The store refreshes the desktops once a run has been quiet for a while; done here and now,
  // so that it neither runs beside the next measurement nor goes unmeasured.
  auto refreshStart = Clock::now();
  dirarada::RefreshNow();
  double refresh = std::chrono::duration<double>(Clock::now() - refreshStart).count();

  long written = 0;
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(itemFolder, ec))
    written += entry.path().extension() == ".desktop";
  long left = (long)SendDlgItemMessage(MainDialog, IDC_FILES, LB_GETSELCOUNT, 0, 0);
  if (!confirmed || written != kItems || left != 0 || itemStamps.size() != size_t(kItems)) {
    fprintf(stderr, "%s: %ld items written, %ld left selected\n", group.c_str(), written, left);
    return false;
  }
  *figures = FromStamps(itemStamps, start, end);
  figures->cpu = used;
  figures->refresh = refresh;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 3;
  if (runs < 1) runs = 1;
  std::string top = bench::StartHeadless("add-files");
  if (top.empty()) return 1;
  // The programs: small scripts that the search finds as *.EXE.
  std::string programs = top + "/programs";
  std::filesystem::create_directory(programs);
  for (int i = 1; i <= kItems; i++)
    std::ofstream(programs + "/tool" + std::to_string(i) + ".exe", std::ios::binary) << "#!/bin/sh\nexit 0\n";
  if (!bench::MakeMainDialog()) return 1;
  SetDlgItemText(MainDialog, IDC_DIRECTORY, bench::PlatformPath(programs).c_str());
  SetDlgItemText(MainDialog, IDC_FILEMASK, "*.EXE");
  dirarada::SetStepHook(StampItem);

  // Per run: floor, floor's first and last 500, Add Files, its first and last 500, ratio, refresh.
  std::vector<double> floors, floorFirst, floorLast, ours, first, last, ratios, refreshes;
  int status = 0;
  for (int run = 1; run <= runs && status == 0; ++run) {
    Figures floor, add;
    // The group made by this run is its run-th: common (the common root is writable) c1, c2, ...
    std::string itemFolder = top + "/XDG_DATA_DIRS/applications/tavrik/c" + std::to_string(run);
    if (!Floor(top + "/floor" + std::to_string(run), &floor)) {
      fprintf(stderr, "the floor could not be measured\n");
      status = 1;
    } else if (!AddRun("Bench " + std::to_string(run), itemFolder, &add)) {
      status = 2;
    } else {
      floors.push_back(floor.perItem);
      floorFirst.push_back(floor.first);
      floorLast.push_back(floor.last);
      ours.push_back(add.perItem);
      first.push_back(add.first);
      last.push_back(add.last);
      ratios.push_back(add.perItem / floor.perItem);
      refreshes.push_back(add.refresh);
      printf(
          "run %d: floor %.3f ms an item (first 500 %.3f, last 500 %.3f; processor: user %.3f, kernel %.3f), "
          "Add Files %.3f (first 500 %.3f, last 500 %.3f; processor: user %.3f, kernel %.3f): ratio %.2f; "
          "the "
          "refresh after it %.2f s\n",
          run, floor.perItem, floor.first, floor.last, floor.cpu.user, floor.cpu.system, add.perItem,
          add.first, add.last, add.cpu.user, add.cpu.system, ratios.back(), add.refresh);
    }
  }
  if (status == 0) {
    double f1 = Median(floorFirst), f2 = Median(floorLast), a1 = Median(first), a2 = Median(last);
    printf("%d items, medians of %d runs:\n", kItems, runs);
    printf(
        "floor (create, write, fsync, rename, fsync folder): %.3f ms an item; first 500 %.3f, last 500 %.3f "
        "(last / first %.2f)\n",
        Median(floors), f1, f2, f2 / f1);
    printf("Add Files, the whole run: %.3f ms an item; first 500 %.3f, last 500 %.3f (last / first %.2f)\n",
           Median(ours), a1, a2, a2 / a1);
    printf("ratio (Add Files / floor, each run against its own floor): %.2f (goal: at most 1.20)\n",
           Median(ratios));
    // The median of the runs' ratios, each run against its own floor, with the median figures.
    printf("ratio add_files %.4f %.4g %.4g ms\n", Median(ratios), Median(ours), Median(floors));
    printf("the desktops' refresh once a run has ended: %.2f s\n", Median(refreshes));
  }
  DestroyWindow(MainDialog);
  std::error_code ec;
  std::filesystem::remove_all(top, ec);
  return status;
}
