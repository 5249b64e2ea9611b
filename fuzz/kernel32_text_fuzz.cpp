// libFuzzer target for kernel32's readers of outside text: the mount table, command lines,
// wildcard patterns and platform paths (mapped without touching the disk).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel32/cmdline.h"
#include "kernel32/paths.h"
#include "kernel32/wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  kernel32::DrivesFromMountInfo(text);
  kernel32::SplitArguments(text);
  std::string_view rest;
  kernel32::ProgramToken(text, &rest);
  std::string posix;
  kernel32::PlatformToPosixAsWritten(text.c_str(), &posix);
  size_t half = text.size() / 2;
  kernel32::Wildcard(std::string_view(text).substr(0, half)).Matches(std::string_view(text).substr(half));
  return 0;
}
