// The health check that Connect runs: it reports and fixes nothing.
#pragma once

#include <string>
#include <vector>

#include "dirarada/store.h"

namespace dirarada {

// The findings for one root, one line each ("<file>: <what is wrong>"): items whose program
// no longer exists, files of ours that break the Desktop Entry rules, and merge files that a
// desktop would ignore.
std::vector<std::string> CheckHealth(const Root &root);

// The Desktop Entry rules a file of ours must keep; empty when it keeps them, else the first
// rule broken.
std::string DesktopEntryProblem(const std::string &text, const char *type);

}  // namespace dirarada
