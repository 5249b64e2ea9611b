// ExtractIcon's cost per call on the files named on the command line (executables, libraries,
// icon files): prints the microseconds per extraction and the file's size. The goal is under
// 2 ms for a typical program, and a cost that follows the size of the icons, not of the file
// (a large image is read only in its headers and resource sections).
// Usage: extract_icon [-n rounds] file...   (files as POSIX paths)
#include <shellapi.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel32/paths.h"

int main(int argc, char **argv) {
  int rounds = 200, first = 1;
  if (argc > 2 && std::strcmp(argv[1], "-n") == 0) {
    rounds = std::max(1, std::atoi(argv[2]));
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [-n rounds] file...\n", argv[0]);
    return 2;
  }
  for (int i = first; i < argc; ++i) {
    std::string platform;
    if (!kernel32::PosixToPlatform(argv[i], &platform)) {
      std::fprintf(stderr, "%s: cannot map the path\n", argv[i]);
      continue;
    }
    struct stat st {};
    stat(argv[i], &st);
    auto start = std::chrono::steady_clock::now();
    int icons = 0;
    for (int r = 0; r < rounds; ++r) {
      HICON icon = ExtractIcon(nullptr, platform.c_str(), 0);
      if (reinterpret_cast<uintptr_t>(icon) > 1) {
        ++icons;
        DestroyIcon(icon);
      }
    }
    double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds;
    std::printf("%10.1f us/icon  %12lld bytes  %s%s\n", us, static_cast<long long>(st.st_size), argv[i],
                icons ? "" : "  (no icon)");
  }
  return 0;
}
