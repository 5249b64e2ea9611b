// libFuzzer target for the resource compiler: the input is the script; an .ico it names reads
// the same bytes, so the icon reader is fuzzed too; "a.h" is a small header; nothing else exists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  rc::Options options;
  options.reader = [&input](const std::string &path) -> std::optional<std::string> {
    if (path == "fuzz.rc") return input;
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".ico") == 0) return input;
    if (path == "a.h") return std::string("#define A 1\n#define B (A + 1)\nint f(void);\n");
    return std::nullopt;
  };
  rc::Result result = rc::Compile("fuzz.rc", options);
  if (result.ok && result.res.size() < 32) __builtin_trap();  // an image always has its first entry
  return 0;
}
