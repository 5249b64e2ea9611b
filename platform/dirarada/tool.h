// Running the desktops' helper programs: found on PATH, started without a shell from an
// argument list, their output read up to a limit, and killed when they take too long.
#pragma once

#include <string>
#include <vector>

namespace dirarada {

// The entries of a colon-separated list in an environment variable (empty ones left out).
std::vector<std::string> EnvironmentList(const char *variable);

// The full path of an executable `name` on PATH, or empty when there is none.
std::string FindOnPath(const std::string &name);

// Runs argv[0] (a full path) with the rest as its arguments, standard input empty and
// standard error discarded; `output` (when given) receives at most 64 KiB of standard
// output. A tool still running after `timeoutMs` is killed with its process group.
// Returns true when it ran and exited with status 0.
bool RunTool(const std::vector<std::string> &argv, int timeoutMs, std::string *output = nullptr);

}  // namespace dirarada
