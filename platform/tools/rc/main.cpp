// rc: compiles a resource script into a 32-bit .RES file.
//   rc [-I dir]... [-d depfile] -o out.res in.rc
// Errors go to standard error as "file(line): error: message", with exit status 1 and no
// output left behind: each file is written to a temporary beside it and renamed into place,
// and a failed compilation removes the outputs of an earlier one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "rc.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: rc [-I dir]... [-d depfile] -o out.res in.rc\n");
  return 1;
}

// Writes `data` to `path` through a temporary file in the same folder.
bool WriteAtomically(const std::string &path, const void *data, size_t size) {
  std::string tmp = path + ".tmpXXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    std::fprintf(stderr, "%s: error: cannot create: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const char *p = static_cast<const char *>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (fchmod(fd, 0644) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "%s: error: cannot write: %s\n", path.c_str(), std::strerror(errno));
    unlink(tmp.c_str());
  }
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  rc::Options options;
  std::string output, depfile, input;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char *flag) -> std::string {
      if (arg.size() > 2) return arg.substr(2);
      if (i + 1 >= argc) {
        std::fprintf(stderr, "rc: error: %s needs a value\n", flag);
        return {};
      }
      return argv[++i];
    };
    if (arg.rfind("-I", 0) == 0) {
      std::string dir = value("-I");
      if (dir.empty()) return Usage();
      options.includeDirs.push_back(dir);
    } else if (arg.rfind("-o", 0) == 0) {
      output = value("-o");
      if (output.empty()) return Usage();
    } else if (arg.rfind("-d", 0) == 0) {
      depfile = value("-d");
      if (depfile.empty()) return Usage();
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "rc: error: unknown option '%s'\n", arg.c_str());
      return Usage();
    } else if (input.empty()) {
      input = arg;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();

  rc::Result result = rc::Compile(input, options);
  if (!result.ok) {
    std::fprintf(stderr, "%s\n", result.error.c_str());
    // An image from an earlier run no longer matches the script: it goes too.
    unlink(output.c_str());
    if (!depfile.empty()) unlink(depfile.c_str());
    return 1;
  }
  if (!WriteAtomically(output, result.res.data(), result.res.size())) return 1;
  if (!depfile.empty()) {
    std::string rule = rc::DepfileRule(output, result.inputs);
    if (!WriteAtomically(depfile, rule.data(), rule.size())) {
      unlink(output.c_str());
      return 1;
    }
  }
  return 0;
}
