// libFuzzer target for the resource compiler over scripts and the icon files they name.
// An input that opens like an icon directory (0, 1) is an .ico, named by a one-line script.
// Any other input is "script NUL header NUL icon": the script is fuzz.rc, every header it
// includes is the second part (but a header of the layer's own, windows.h and the like, read
// from platform/include), and every .ico it names is the third; a missing part is a small
// header, or the whole input.
#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "rc.h"

namespace {

// The layer's header of that file name (every one read once, at the start).
std::optional<std::string> LayerHeader(const std::string &path) {
  static const std::map<std::string, std::string> headers = [] {
    std::map<std::string, std::string> found;
    if (DIR *dir = opendir(TAVRIK_PLATFORM_INCLUDE)) {
      while (dirent *entry = readdir(dir)) {
        std::ifstream in(std::string(TAVRIK_PLATFORM_INCLUDE "/") + entry->d_name, std::ios::binary);
        std::stringstream bytes;
        if (entry->d_name[0] != '.' && in && bytes << in.rdbuf()) found[entry->d_name] = bytes.str();
      }
      closedir(dir);
    }
    return found;
  }();
  auto found = headers.find(path.substr(path.rfind('/') + 1));
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

bool EndsWith(const std::string &s, const char *suffix) {
  size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  std::string script, header = "#define A 1\n#define B (A + 1)\nint f(void);\n", icon = input;
  if (input.compare(0, 4, std::string("\0\0\1\0", 4)) == 0) {
    script = "1 ICON \"a.ico\"\n";
  } else {
    size_t first = input.find('\0');
    script = input.substr(0, first);
    if (first != std::string::npos) {
      size_t second = input.find('\0', first + 1);
      header = input.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      if (second != std::string::npos) icon = input.substr(second + 1);
    }
  }
  rc::Options options;
  options.reader = [&](const std::string &path) -> std::optional<std::string> {
    if (path == "fuzz.rc") return script;
    if (std::optional<std::string> layer = LayerHeader(path)) return layer;
    if (EndsWith(path, ".ico")) return icon;
    if (EndsWith(path, ".h")) return header;
    return std::nullopt;
  };
  rc::Result result = rc::Compile("fuzz.rc", options);
  if (result.ok && result.res.size() < 32) __builtin_trap();  // an image always has its first entry
  return 0;
}
