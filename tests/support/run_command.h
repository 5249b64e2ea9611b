// run_command.h: runs a program (no shell) and captures what it writes.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Runs argv[0] found on PATH with the given arguments; returns false if it cannot be started
// or exits non-zero. Standard error is discarded.
bool RunCommand(const std::vector<std::string> &argv, std::string *output);
// What a program run by RunProgram did: its exit status (-1 when it did not exit) and what it
// wrote to standard output and standard error.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};
// Runs the program at argv[0] (a path; PATH is not searched) with exactly the environment `env`
// ("NAME=value" each) and, when `folder` is not empty, that folder as its current directory.
ProgramRun RunProgram(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                      const std::string &folder = "");
// True when `program` is found on PATH.
bool HaveProgram(const std::string &program);

}  // namespace testsupport
