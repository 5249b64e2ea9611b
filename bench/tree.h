// The trees the walk and the search benchmarks run over, with the fan-out real disks have: most
// folders hold a few entries (a median of 5), a few hold hundreds (up to 900), and folders nest
// unevenly. Made from a fixed seed, so every run and every machine gets the same tree.
#pragma once

#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace bench {

struct TreeShape {
  int entries = 80000;      // folders and files together
  int matches = 2000;       // files named like programs ("*.exe" in some case)
  int maxEntries = 900;     // the most a folder holds
  double median = 5;        // entries in a folder
  double folderShare = 0.14;  // of the entries, the folders
  int maxDepth = 30;        // keeps every path well within MAX_PATH
};

struct TreeMade {
  int folders = 0, files = 0, matches = 0, largest = 0;
};

// Makes the tree under `root` (which exists). Matches get the contents of `programs` in turn
// (empty when it is empty); other files are empty, with the names of ordinary files.
inline TreeMade MakeTree(const std::string &root, const TreeShape &shape,
                         const std::vector<std::string> &programs = {}) {
  std::mt19937 random(21);
  std::lognormal_distribution<double> fanOut(std::log(shape.median), 1.35);
  std::uniform_real_distribution<double> unit(0, 1);
  const double mean = shape.median * std::exp(1.35 * 1.35 / 2);
  static const char *kOthers[] = {"readme%d.txt", "lib%d.dll", "data%d",    "notes%d.doc", "app%d.exe.bak",
                                  "icon%d.ico",   "pic%d.png", "conf%d.ini", "main%d.c",    "song%d.ogg"};
  static const char *kPrograms[] = {"prog%d.exe", "Tool%d.EXE", "setup%d.Exe"};
  TreeMade made;
  const int files = shape.entries - static_cast<int>(shape.entries * shape.folderShare);
  const double matchChance = files > 0 ? static_cast<double>(shape.matches) / files : 0;
  std::deque<std::pair<std::string, int>> folders = {{root, 0}};
  int madeEntries = 0;
  while (madeEntries < shape.entries && !folders.empty()) {
    auto [dir, depth] = folders.front();
    folders.pop_front();
    int n = std::clamp(static_cast<int>(std::lround(fanOut(random))), 1, shape.maxEntries);
    n = std::min(n, shape.entries - madeEntries);
    made.largest = std::max(made.largest, n);
    for (int i = 0; i < n; ++i) {
      // The last folder queued always gets a subfolder, so that the tree grows to its size.
      const bool last = folders.empty() && i == n - 1 && madeEntries + 1 < shape.entries;
      char name[64];
      // No more folders once those queued can take what is left of the tree.
      const bool room = static_cast<double>(folders.size()) * mean < shape.entries - madeEntries;
      if (last || (room && depth < shape.maxDepth && unit(random) < shape.folderShare)) {
        snprintf(name, sizeof name, "d%d", i);
        std::string sub = dir + "/" + name;
        mkdir(sub.c_str(), 0755);
        folders.emplace_back(sub, depth + 1);
        ++made.folders;
      } else if (made.matches < shape.matches && unit(random) < matchChance * 1.02) {
        snprintf(name, sizeof name, kPrograms[made.matches % 3], madeEntries);
        std::ofstream out(dir + "/" + name, std::ios::binary);
        if (!programs.empty()) out << programs[made.matches % programs.size()];
        ++made.matches;
        ++made.files;
      } else {
        snprintf(name, sizeof name, kOthers[madeEntries % 10], madeEntries);
        std::ofstream(dir + "/" + name);
        ++made.files;
      }
      ++madeEntries;
    }
  }
  return made;
}

// A line that says what tree was made.
inline void PrintTree(const char *what, const TreeMade &t) {
  printf("tree: %s, %d folders, %d files, %d of them programs, the largest folder %d entries\n", what,
         t.folders, t.files, t.matches, t.largest);
}

}  // namespace bench
