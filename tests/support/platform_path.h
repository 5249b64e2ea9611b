// platform_path.h: the platform's form of a path that a test made on the POSIX side.
#pragma once

#include <string>

namespace testsupport {

// The platform path (drive letter, backslashes) of a POSIX path; a failure is reported to the
// running test.
std::string PlatformPath(const std::string &posix);

}  // namespace testsupport
