// Platform paths for tests (see platform_path.h).
#include "platform_path.h"

#include <gtest/gtest.h>

#include "kernel32/paths.h"

namespace testsupport {

std::string PlatformPath(const std::string &posix) {
  std::string platform;
  EXPECT_TRUE(kernel32::PosixToPlatform(posix.c_str(), &platform)) << posix;
  return platform;
}

}  // namespace testsupport
