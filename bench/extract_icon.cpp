// ExtractIcon's cost per call, with what the reader read.
//   extract_icon [-n rounds] file...       each file on its own: microseconds per extraction,
//                                           the file's size, and the bytes read per call
//   extract_icon -walk folder [-n rounds]  every regular file under a folder, as a search that
//                                           matches every file asks for their icons: the files,
//                                           the time of the whole pass and per file, the reads
//                                           and bytes read, and what the calls gave
// Files are POSIX paths. In walk mode a first pass warms the cache and is not counted; of the
// timed passes, the one of median time is printed, its time per file also as a line
// "figure NAME VALUE us". Symbolic links are not followed.
#include <ftw.h>
#include <shellapi.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel32/paths.h"
#include "shell32/peimage.h"
#include "timing.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

int EachFile(int rounds, int argc, char **argv, int first) {
  for (int i = first; i < argc; ++i) {
    std::string platform;
    if (!kernel32::PosixToPlatform(argv[i], &platform)) {
      std::fprintf(stderr, "%s: cannot map the path\n", argv[i]);
      continue;
    }
    struct stat st {};
    stat(argv[i], &st);
    shell::ReadCount before = shell::TotalRead();
    auto start = Clock::now();
    int icons = 0;
    for (int r = 0; r < rounds; ++r) {
      HICON icon = ExtractIcon(nullptr, platform.c_str(), 0);
      if (reinterpret_cast<uintptr_t>(icon) > 1) {
        ++icons;
        DestroyIcon(icon);
      }
    }
    double us = Microseconds(Clock::now() - start) / rounds;
    shell::ReadCount after = shell::TotalRead();
    std::printf("%10.1f us/icon  %12lld bytes  %9.0f read/call  %s%s\n", us,
                static_cast<long long>(st.st_size), static_cast<double>(after.bytes - before.bytes) / rounds,
                argv[i], icons ? "" : "  (no icon)");
  }
  return 0;
}

std::vector<std::string> *walked;

int AddRegularFile(const char *path, const struct stat *st, int type, struct FTW *) {
  if (type == FTW_F && S_ISREG(st->st_mode)) walked->push_back(path);
  return 0;
}

struct Pass {
  double us = 0, slowestUs = 0;
  size_t icons = 0, notIconFiles = 0, none = 0, slowest = 0;
  shell::ReadCount read;
};

Pass RunPass(const std::vector<std::string> &files) {
  Pass pass;
  shell::ReadCount before = shell::TotalRead();
  auto start = Clock::now();
  for (size_t i = 0; i < files.size(); ++i) {
    auto t = Clock::now();
    HICON icon = ExtractIcon(nullptr, files[i].c_str(), 0);
    uintptr_t result = reinterpret_cast<uintptr_t>(icon);
    if (result > 1) {
      ++pass.icons;
      DestroyIcon(icon);
    } else if (result == 1) {
      ++pass.notIconFiles;
    } else {
      ++pass.none;
    }
    double us = Microseconds(Clock::now() - t);
    if (us > pass.slowestUs) {
      pass.slowestUs = us;
      pass.slowest = i;
    }
  }
  pass.us = Microseconds(Clock::now() - start);
  shell::ReadCount after = shell::TotalRead();
  pass.read = {after.reads - before.reads, after.bytes - before.bytes};
  return pass;
}

int Walk(const char *folder, int rounds) {
  std::vector<std::string> posix;
  walked = &posix;
  if (nftw(folder, AddRegularFile, 64, FTW_PHYS) != 0) {
    std::perror(folder);
    return 1;
  }
  std::sort(posix.begin(), posix.end());
  std::vector<std::string> files, names;  // platform paths, and the POSIX path of each
  for (const std::string &p : posix) {
    std::string platform;
    if (!kernel32::PosixToPlatform(p.c_str(), &platform)) continue;
    files.push_back(platform);
    names.push_back(p);
  }
  if (files.empty()) {
    std::fprintf(stderr, "%s: no regular files\n", folder);
    return 1;
  }
  RunPass(files);  // warms the cache
  std::vector<Pass> passes;
  for (int r = 0; r < rounds; ++r) passes.push_back(RunPass(files));
  std::sort(passes.begin(), passes.end(), [](const Pass &a, const Pass &b) { return a.us < b.us; });
  const Pass &median = passes[passes.size() / 2];
  double n = static_cast<double>(files.size());
  std::printf("%zu files under %s, %d timed passes (fastest %.0f ms, slowest %.0f ms)\n", files.size(),
              folder, rounds, passes.front().us / 1000, passes.back().us / 1000);
  std::printf("median pass: %.0f ms, %.2f us per file\n", median.us / 1000, median.us / n);
  bench::PrintFigure("extract_icon_file", median.us / n, "us");
  std::printf("read: %llu reads, %.1f MB (%.2f reads, %.0f bytes per file)\n",
              static_cast<unsigned long long>(median.read.reads),
              static_cast<double>(median.read.bytes) / 1e6, static_cast<double>(median.read.reads) / n,
              static_cast<double>(median.read.bytes) / n);
  std::printf("results: %zu icons, %zu not icon files, %zu none\n", median.icons, median.notIconFiles,
              median.none);
  std::printf("slowest call: %.0f us, %s\n", median.slowestUs, names[median.slowest].c_str());
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = 0;
  const char *folder = nullptr;
  int first = 1;
  while (first + 1 < argc && argv[first][0] == '-') {
    if (std::strcmp(argv[first], "-n") == 0)
      rounds = std::max(1, std::atoi(argv[first + 1]));
    else if (std::strcmp(argv[first], "-walk") == 0)
      folder = argv[first + 1];
    else
      break;
    first += 2;
  }
  if (folder) return Walk(folder, rounds ? rounds : 5);
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [-n rounds] file...\n       %s -walk folder [-n rounds]\n", argv[0],
                 argv[0]);
    return 2;
  }
  return EachFile(rounds ? rounds : 200, argc, argv, first);
}
