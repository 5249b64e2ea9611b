// Adding 3,999 items to one group, each by its own command, with every write flushed:
// prints the time per item for each block of 500, to show that it does not grow with the
// group, the total, and the one refresh for the desktops at disconnect.
// Usage: dirarada_add [items] (XDG roots: temporary folders).
#include <dirarada.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char **argv) {
  int count = argc > 1 ? atoi(argv[1]) : 3999;
  std::string top = (std::filesystem::temp_directory_path() / "dirarada-bench-XXXXXX").string();
  if (!mkdtemp(top.data())) return 1;
  setenv("XDG_DATA_HOME", (top + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (top + "/config").c_str(), 1);
  setenv("XDG_DATA_DIRS", (top + "/common-data").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (top + "/common-config").c_str(), 1);
  // The program of every item: a small script named as the programs a search finds.
  std::string program = top + "/tool.exe";
  if (FILE *script = fopen(program.c_str(), "w")) {
    fputs("#!/bin/sh\nexit 0\n", script);
    fclose(script);
  }
  chmod(program.c_str(), 0755);
  std::string platformProgram = "C:" + program;
  for (char &c : platformProgram)
    if (c == '/') c = '\\';
  if (!ConnectToProgman() || !ProgmanExecuteString("[CreateGroup(Bench,0)]", 0)) return 1;

  using Clock = std::chrono::steady_clock;
  auto start = Clock::now(), block = start;
  for (int i = 1; i <= count; i++) {
    std::string command = "[AddItem(" + platformProgram + " --item " + std::to_string(i) + ",Item " + std::to_string(i) + ")]";
    if (!ProgmanExecuteString(command.c_str(), 0)) {
      fprintf(stderr, "item %d failed\n", i);
      return 1;
    }
    if (i % 500 == 0 || i == count) {
      auto now = Clock::now();
      int inBlock = i % 500 == 0 ? 500 : i % 500;
      printf("items %5d-%5d: %.3f ms per item\n", i - inBlock + 1, i,
             std::chrono::duration<double, std::milli>(now - block).count() / inBlock);
      block = now;
    }
  }
  double total = std::chrono::duration<double>(Clock::now() - start).count();
  printf("total: %d items in %.2f s (%.3f ms per item)\n", count, total, total * 1000 / count);
  // The desktops' refresh runs once, when the run of changes ends.
  auto refresh = Clock::now();
  DisconnectFromProgman();
  printf("refresh at disconnect: %.2f s\n", std::chrono::duration<double>(Clock::now() - refresh).count());
  std::filesystem::remove_all(top);
  return 0;
}
