// rc.h: the resource compiler's core, used by the rc tool, its tests and its fuzz target.
// A resource script (.rc, UTF-8) is preprocessed, parsed and written as a 32-bit .RES image.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rc {

// Reads a whole file; nullopt when it cannot be read. The default reads the file system.
using FileReader = std::function<std::optional<std::string>(const std::string &path)>;
std::optional<std::string> ReadFileFromDisk(const std::string &path);

struct Options {
  std::vector<std::string> includeDirs;  // searched after the including file's folder
  FileReader reader = ReadFileFromDisk;
};

struct Result {
  bool ok = false;
  std::vector<uint8_t> res;         // the .RES image
  std::vector<std::string> inputs;  // every file read: the script, its includes, its icons
  std::string error;                // "file(line): error: message" when !ok
};

// Compiles the script at `path`. Never throws.
Result Compile(const std::string &path, const Options &options);

// A Makefile rule: `target` depends on every input (spaces and '$' escaped for make).
std::string DepfileRule(const std::string &target, const std::vector<std::string> &inputs);

}  // namespace rc
