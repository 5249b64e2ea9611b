// run_command.h: runs a program (no shell) and captures what it writes to standard output.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Runs argv[0] found on PATH with the given arguments; returns false if it cannot be started
// or exits non-zero. Standard error is discarded.
bool RunCommand(const std::vector<std::string> &argv, std::string *output);
// True when `program` is found on PATH.
bool HaveProgram(const std::string &program);

}  // namespace testsupport
