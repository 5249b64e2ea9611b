// What the benchmarks share: seconds of a duration, the median of runs, a timed run of
// `find DIR -iname '*.exe'` with its output counted by lines, a 60 Hz frame, and the lines that
// bench/all.sh collects: "ratio NAME RATIO OURS ANCHOR UNIT" and "figure NAME VALUE UNIT".
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace bench {

constexpr double kFrameMs = 1000.0 / 60;  // a frame at 60 Hz

// A figure measured against its anchor, both in the same unit.
inline void PrintRatio(const char *name, double ours, double anchor, const char *unit) {
  std::printf("ratio %s %.4f %.4g %.4g %s\n", name, ours / anchor, ours, anchor, unit);
}
inline void PrintFigure(const char *name, double value, const char *unit) {
  std::printf("figure %s %.4g %s\n", name, value, unit);
}

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double Seconds(const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; }

// Processor seconds this process (or with RUSAGE_THREAD, this thread) has used so far, user and
// system.
inline double ProcessorSeconds(int who = RUSAGE_SELF) {
  rusage u;
  getrusage(who, &u);
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// The processors this process may run on.
inline int ProcessorsAllowed() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Runs find on the tree, its output written beside the tree; returns the time taken, or -1
// when find could not be started; its processor seconds in *cpu when asked.
inline double RunFind(const std::string &root, long *lines, double *cpu = nullptr) {
  std::string out = root + "/../find-out.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const char *argv[] = {"find", root.c_str(), "-iname", "*.exe", nullptr};
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char **>(argv), environ) != 0) return -1;
  int status;
  rusage u = {};
  wait4(pid, &status, 0, &u);
  if (cpu) *cpu = Seconds(u.ru_utime) + Seconds(u.ru_stime);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(out);
  *lines = 0;
  for (std::string line; std::getline(in, line);) ++*lines;
  return Seconds(end - start);
}

}  // namespace bench
