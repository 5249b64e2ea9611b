// Tavrik's whole search, headless: Start Search over a tree of 80,000 entries in 6,700
// directories that holds 2,000 programs with icons (copies of one built here), icon extraction
// and the found list's fill included, against `find DIR -iname '*.exe'` on the same tree in the
// same run. Prints the medians and their ratio. With "cjk", half the names are Chinese.
// Usage: search_tree [runs] [cjk]
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program.h"
#include "search.h"
#include "timing.h"

using bench::Median;
using bench::RunFind;
using bench::Seconds;

namespace {

constexpr int kDirectories = 6700;
constexpr int kEntries = 80000;
constexpr int kPrograms = 2000;

// Breadth-first folders, ten per parent; the programs and the other files spread over them.
void MakeTree(const std::string &root, bool cjk) {
  std::vector<std::string> dirs = {root};
  for (size_t parent = 0; dirs.size() < kDirectories + 1; ++parent)
    for (int i = 0; i < 10 && dirs.size() < kDirectories + 1; ++i) {
      dirs.push_back(dirs[parent] + "/dir" + std::to_string(i));
      std::filesystem::create_directory(dirs.back());
    }
  testsupport::Bytes program = bench::ProgramWithIcon(0x3366CC);
  static const char *kOthers[] = {"readme%d.txt", "lib%d.dll", "data%d", "notes%d.doc", "app%d.exe.bak"};
  static const char *kCjkOthers[] = {"\xE8\xAF\xB4\xE6\x98\x8E%d.txt", "\xE5\xBA\x93%d.dll",
                                     "\xE6\x95\xB0\xE6\x8D\xAE%d", "\xE7\xAC\x94\xE8\xAE\xB0%d.doc",
                                     "\xE5\xBA\x94\xE7\x94\xA8%d.exe.bak"};
  for (int i = 0; i < kEntries - kDirectories; ++i) {
    char name[64];
    std::string dir = dirs[1 + i % kDirectories];
    if (i < kPrograms) {
      snprintf(name, sizeof name,
               i % 2 ? (cjk ? "\xE7\xA8\x8B\xE5\xBA\x8F%d.exe" : "prog%d.exe") : "Tool%d.EXE", i);
      std::ofstream(dir + "/" + name, std::ios::binary).write((const char *)program.data(), program.size());
    } else {
      snprintf(name, sizeof name, cjk && i % 2 ? kCjkOthers[i % 5] : kOthers[i % 5], i);
      std::ofstream(dir + "/" + name);
    }
  }
}




}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 5;
  if (runs < 1) runs = 1;
  std::string top = bench::StartHeadless("search-tree");
  if (top.empty()) return 1;
  std::string root = top + "/tree";
  std::filesystem::create_directory(root);
  MakeTree(root, argc > 2 && std::string(argv[2]) == "cjk");
  if (!bench::MakeMainDialog()) return 1;
  SetDlgItemText(MainDialog, IDC_DIRECTORY, bench::PlatformPath(root).c_str());
  SetDlgItemText(MainDialog, IDC_FILEMASK, "*.EXE");

  std::vector<double> ours, theirs;
  long findCount = 0;
  for (int run = 0; run <= runs; ++run) {  // run 0 only warms the cache
    auto start = std::chrono::steady_clock::now();
    StartStopSearch(MainDialog);
    double t = Seconds(std::chrono::steady_clock::now() - start);
    double f = RunFind(root, &findCount);
    if (f < 0) return 1;
    if (run > 0) {
      ours.push_back(t);
      theirs.push_back(f);
    }
  }
  long listed = (long)SendDlgItemMessage(MainDialog, IDC_FILES, LB_GETCOUNT, 0, 0);
  long withIcons = 0;
  for (DWORD i = 0; i < FoundTable.Count; ++i) withIcons += FoundTable.Entries[i].Icon != NULL;
  double a = Median(ours), b = Median(theirs);
  printf("tree: %d directories, %d entries, %d programs with icons\n", kDirectories, kEntries, kPrograms);
  printf("Start Search: %lu found (%ld with icons, %ld listed), median %.1f ms of %d runs\n",
         (unsigned long)FoundTable.Count, withIcons, listed, a * 1000, runs);
  printf("find -iname '*.exe': %ld matches, median %.1f ms of %d runs\n", findCount, b * 1000, runs);
  printf("ratio (search / find): %.2f\n", a / b);
  bench::PrintRatio("search_tree", a * 1000, b * 1000, "ms");
  DestroyWindow(MainDialog);
  std::error_code ec;
  std::filesystem::remove_all(top, ec);
  return (long)FoundTable.Count == findCount && withIcons == kPrograms ? 0 : 2;
}
