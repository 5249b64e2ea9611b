// package_files.h: where tests find real sample files that Debian packages install.
#pragma once

#include <string>

namespace testsupport {

// The nsis package's data folder, the one holding Stubs/ (PE stub executables) and its .ico
// files; empty when nsis-common is not installed.
std::string NsisDir();

}  // namespace testsupport
