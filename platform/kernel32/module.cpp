// The program's module: GetModuleHandle, GetModuleFileName, GetCommandLine, ExitProcess.
// The process has one module, the program itself; there are no libraries to load.
#include "kernel32/module.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "kernel32/casefold.h"
#include "kernel32/paths.h"
#include "kernel32/resource.h"

namespace kernel32 {

namespace {

struct CommandLine {
  bool ready = false;
  std::string text;
  size_t argumentsAt = 0;  // where the arguments after the program's name start
};

CommandLine &State() {
  static CommandLine state;
  return state;
}

void Build(const std::vector<std::string> &args) {
  CommandLine &s = State();
  s.text = JoinCommandLine(args);
  if (args.empty()) {
    s.argumentsAt = 0;
  } else {
    std::vector<std::string> program(args.begin(), args.begin() + 1);
    s.argumentsAt = JoinCommandLine(program).size();
    while (s.argumentsAt < s.text.size() && (s.text[s.argumentsAt] == ' ' || s.text[s.argumentsAt] == '\t'))
      ++s.argumentsAt;
  }
  s.ready = true;
}

void EnsureBuilt() {
  if (State().ready) return;
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  Build(args);
}

// The program's file as a platform path.
bool ProgramFileName(std::string *out) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  buf[n] = 0;
  return PosixToPlatform(buf, out);
}

}  // namespace

HMODULE ProgramModule() {
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000));
}

void SetProgramArguments(int argc, char **argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc && argv[i]; ++i) args.push_back(argv[i]);
  Build(args);
}

// Quoting as the platform's argument splitting undoes it. The program's name is read up to the
// first blank outside quotes, with no escapes: it is quoted when it holds a blank, and a quote
// in it (which a Linux file name may hold and that rule cannot carry) is left out, so that
// the arguments after it still split back exactly. An argument
// with a blank or a quote (or an empty one) is quoted; inside quotes, backslashes before a quote
// or before the closing quote are doubled and the quote itself is escaped with a backslash.
std::string JoinCommandLine(const std::vector<std::string> &args) {
  std::string line;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string &a = args[k];
    if (k == 0) {
      std::string name;
      std::copy_if(a.begin(), a.end(), std::back_inserter(name), [](char c) { return c != '"'; });
      bool blank = name.empty() || name.find_first_of(" \t") != std::string::npos;
      line += blank ? "\"" + name + "\"" : name;
      continue;
    }
    line += ' ';
    if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += a;
      continue;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : a) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      if (c == '"')
        line.append(backslashes * 2 + 1, '\\');
      else
        line.append(backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

char *CommandLineArguments() {
  EnsureBuilt();
  return State().text.data() + State().argumentsAt;
}

}  // namespace kernel32

// NULL is the program; a name is the program's only when it names the program's file.
extern "C" HMODULE WINAPI GetModuleHandle(LPCSTR lpModuleName) {
  if (!lpModuleName) return kernel32::ProgramModule();
  std::string own;
  if (kernel32::ProgramFileName(&own)) {
    auto base = [](std::string_view p) {
      size_t cut = p.find_last_of("\\/");
      return cut == std::string_view::npos ? p : p.substr(cut + 1);
    };
    std::string_view wanted = lpModuleName;
    bool full = wanted.find_first_of("\\/") != std::string_view::npos;
    if (full ? kernel32::EqualNoCase(wanted, own) : kernel32::EqualNoCase(base(wanted), base(own)))
      return kernel32::ProgramModule();
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

// Copies the program's path; a buffer too small gets as much as fits, terminated, with
// nSize returned and ERROR_INSUFFICIENT_BUFFER.
extern "C" DWORD WINAPI GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (hModule != nullptr && hModule != kernel32::ProgramModule()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!lpFilename && nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string path;
  if (!kernel32::ProgramFileName(&path)) return 0;
  if (path.size() + 1 > nSize) {
    if (nSize) {
      std::memcpy(lpFilename, path.data(), nSize - 1);
      lpFilename[nSize - 1] = 0;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

extern "C" LPSTR WINAPI GetCommandLine(void) {
  kernel32::EnsureBuilt();
  return kernel32::State().text.data();
}

extern "C" void WINAPI ExitProcess(UINT uExitCode) {
  std::fflush(nullptr);
  std::exit(static_cast<int>(uExitCode));
}
