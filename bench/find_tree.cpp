// A recursive search by FindFirstFile/FindNextFile against `find DIR -iname '*.exe'` on the same
// tree: 80,000 entries in 6,700 directories, made in a temporary folder. The search walks as a
// classic directory search does: make the directory current, list "*.EXE" there, then list "*"
// and descend into each subdirectory with SetCurrentDirectory, coming back with "..". Both run
// on a warm cache, or with "cold" each after the page cache is dropped (which needs root); the
// median of several runs of each is printed with their ratio, also as a line
// "ratio NAME RATIO OURS ANCHOR UNIT".
// Usage: find_tree [runs] [cold]
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include "timing.h"
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


using bench::Median;
using bench::RunFind;
using bench::Seconds;

namespace {

constexpr int kDirectories = 6700;
constexpr int kEntries = 80000;  // directories and files together

// Breadth-first folders, ten per parent, then the files spread over all of them; one file in
// four is a program, with its extension in either case.
void MakeTree(const std::string &root) {
  std::vector<std::string> dirs = {root};
  for (size_t parent = 0; dirs.size() < kDirectories + 1; ++parent)
    for (int i = 0; i < 10 && dirs.size() < kDirectories + 1; ++i) {
      std::string d = dirs[parent] + "/dir" + std::to_string(i);
      std::filesystem::create_directory(d);
      dirs.push_back(d);
    }
  const int files = kEntries - kDirectories;
  static const char *kKinds[] = {"prog%d.exe", "Tool%d.EXE",  "readme%d.txt",  "lib%d.dll",
                                 "data%d",     "notes%d.doc", "app%d.exe.bak", "setup%d.Exe"};
  for (int i = 0; i < files; ++i) {
    char name[64];
    snprintf(name, sizeof name, kKinds[i % 8], i);
    std::ofstream(dirs[1 + i % kDirectories] + "/" + name);
  }
}

bool running = true;
long found = 0;

void SearchFiles(const char *mask) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFile(mask, &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  char dir[MAX_PATH], full[MAX_PATH];
  GetCurrentDirectory(MAX_PATH, dir);
  do {
    // The full path of each match, as the search records it.
    snprintf(full, sizeof full, "%s%s%s", dir, dir[strlen(dir) - 1] == '\\' ? "" : "\\", fd.cFileName);
    ++found;
  } while (FindNextFile(h, &fd));
  FindClose(h);
}

void SearchSubdirectories(const char *mask) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFile("*", &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !strcmp(fd.cFileName, ".") ||
        !strcmp(fd.cFileName, ".."))
      continue;
    char dir[MAX_PATH], full[MAX_PATH];
    GetCurrentDirectory(MAX_PATH, dir);
    snprintf(full, sizeof full, "%s%s%s", dir, dir[strlen(dir) - 1] == '\\' ? "" : "\\", fd.cFileName);
    if (!SetCurrentDirectory(full)) continue;
    SearchFiles(mask);
    SearchSubdirectories(mask);
    SetCurrentDirectory("..");
  } while (running && FindNextFile(h, &fd));
  FindClose(h);
}

// Writes back and drops the page cache, dentries and inodes, so the next run reads the disk.
bool DropCaches() {
  sync();
  int fd = open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, "3\n", 2) == 2;
  close(fd);
  return ok;
}




}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 7;
  if (runs < 1) runs = 1;
  const bool cold = argc > 2 && !strcmp(argv[2], "cold");
  if (cold && !DropCaches()) {
    fprintf(stderr, "the page cache cannot be dropped here (writing /proc/sys/vm/drop_caches needs root)\n");
    return 3;
  }
  std::string top = (std::filesystem::temp_directory_path() / "find-tree-XXXXXX").string();
  if (!mkdtemp(top.data())) return 1;
  std::string root = top + "/tree";
  std::filesystem::create_directory(root);
  MakeTree(root);

  std::string platformRoot = "C:" + root;
  for (char &c : platformRoot)
    if (c == '/') c = '\\';
  char saved[MAX_PATH];
  GetCurrentDirectory(MAX_PATH, saved);

  std::vector<double> ours, theirs;
  long findCount = 0;
  for (int run = cold ? 1 : 0; run <= runs; ++run) {  // run 0 only warms the cache
    found = 0;
    if (cold) DropCaches();
    auto start = std::chrono::steady_clock::now();
    if (!SetCurrentDirectory(platformRoot.c_str())) return 1;
    SearchFiles("*.EXE");
    SearchSubdirectories("*.EXE");
    SetCurrentDirectory(saved);
    double t = Seconds(std::chrono::steady_clock::now() - start);
    if (cold) DropCaches();
    double f = RunFind(root, &findCount);
    if (f < 0) {
      fprintf(stderr, "find could not be started\n");
      return 1;
    }
    if (run > 0) {
      ours.push_back(t);
      theirs.push_back(f);
    }
  }
  double a = Median(ours), b = Median(theirs);
  printf("tree: %d directories, %d entries, %s cache\n", kDirectories, kEntries, cold ? "cold" : "warm");
  printf("FindFirstFile search: %ld matches, median %.1f ms of %d runs\n", found, a * 1000, runs);
  printf("find -iname '*.exe':  %ld matches, median %.1f ms of %d runs\n", findCount, b * 1000, runs);
  printf("ratio (search / find): %.2f\n", a / b);
  bench::PrintRatio(cold ? "find_tree_cold" : "find_tree", a * 1000, b * 1000, "ms");
  std::error_code ec;
  std::filesystem::remove_all(top, ec);
  return found == findCount ? 0 : 2;
}
