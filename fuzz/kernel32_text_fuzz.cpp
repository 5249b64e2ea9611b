// libFuzzer target for kernel32's readers of outside text: the mount table, command lines,
// wildcard patterns and platform paths (mapped without touching the disk); and the program's
// arguments, NUL-separated as the kernel lists them, joined into its command line, which must
// split back into the same arguments.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kernel32/cmdline.h"
#include "kernel32/module.h"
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

  std::vector<std::string> args;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (!args.empty()) {
    std::string line = kernel32::JoinCommandLine(args);
    std::string_view after;
    std::string program = kernel32::ProgramToken(line, &after);
    // A program's name comes back without its quotes, which the platform's names cannot hold.
    std::string name = args[0];
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    if (program != name) __builtin_trap();
    std::vector<std::string> split = kernel32::SplitArguments(after);
    if (!std::equal(split.begin(), split.end(), args.begin() + 1, args.end())) __builtin_trap();
  }
  return 0;
}
