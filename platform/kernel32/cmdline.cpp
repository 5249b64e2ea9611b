// Command-line splitting and the search for the program a command line names (see cmdline.h).
// A name without a folder is looked for as the platform does: in the program's own folder, the
// current directory, then the folders of PATH (POSIX folders here).
#include "kernel32/cmdline.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>

#include "kernel32/paths.h"

namespace kernel32 {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsRegularFile(const std::string &posix) {
  struct stat st;
  return stat(posix.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names to try for a program: with ".exe" when it has no extension, then as it is, since
// Linux programs have none.
std::vector<std::string> NamesToTry(const std::string &name) {
  size_t sep = name.find_last_of("\\/:");
  size_t dot = name.rfind('.');
  bool hasExtension = dot != std::string::npos && (sep == std::string::npos || dot > sep);
  if (hasExtension) return {name};
  return {name + ".exe", name};
}

// The POSIX folder that holds this program's own file.
std::string OwnFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// Finds the program for one candidate name; on failure *error says why.
bool FindProgram(const std::string &name, std::string *posix, DWORD *error) {
  const bool hasFolder = name.find_first_of("\\/:") != std::string::npos;
  *error = ERROR_FILE_NOT_FOUND;
  if (hasFolder) {
    for (const std::string &n : NamesToTry(name)) {
      std::string path;
      if (!PlatformToPosix(n.c_str(), &path)) {
        *error = GetLastError();
        return false;
      }
      if (IsRegularFile(path)) {
        *posix = std::move(path);
        return true;
      }
      struct stat st;
      if (stat(path.c_str(), &st) != 0) {
        *error = ErrorFromErrno(errno, path);
      } else if (S_ISDIR(st.st_mode)) {
        *error = ERROR_ACCESS_DENIED;
      }
    }
    return false;
  }
  // A bare name: the program's folder and the current directory (matched without regard to
  // case, as platform paths are), then PATH.
  std::vector<std::string> platformDirs;
  std::string own = OwnFolder(), ownPlatform;
  if (!own.empty() && PosixToPlatform(own.c_str(), &ownPlatform)) platformDirs.push_back(ownPlatform);
  char cur[MAX_PATH];
  DWORD curLength = GetCurrentDirectory(MAX_PATH, cur);
  if (curLength > 0 && curLength < MAX_PATH) platformDirs.push_back(cur);
  for (const std::string &dir : platformDirs) {
    for (const std::string &n : NamesToTry(name)) {
      std::string path, full = dir + (dir.back() == '\\' ? "" : "\\") + n;
      if (PlatformToPosix(full.c_str(), &path) && IsRegularFile(path)) {
        *posix = std::move(path);
        return true;
      }
    }
  }
  const char *pathVar = getenv("PATH");
  std::string_view dirs = pathVar ? pathVar : "";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty() || dir[0] != '/') continue;  // only absolute folders: no "." by accident
    for (const std::string &n : NamesToTry(name)) {
      std::string path = std::string(dir) + "/" + n;
      if (IsRegularFile(path)) {
        *posix = std::move(path);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < text.size()) {
      size_t backslashes = 0;
      while (i < text.size() && text[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < text.size() && text[i] == '"') {
        // 2n backslashes: n, and the quote groups; 2n+1: n and a literal quote.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
          ++i;
        } else if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          // A closing quote followed at once by another: the second is literal.
          arg += '"';
          quoted = false;
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      arg.append(backslashes, '\\');
      if (i >= text.size() || (IsBlank(text[i]) && !quoted)) break;
      arg += text[i++];
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::string ProgramToken(std::string_view line, std::string_view *rest) {
  // The program's name may hold quoted parts, which keep blanks in it; the quotes go and no
  // backslash is special.
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::string token;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      token += c;
    }
  }
  if (rest) *rest = line.substr(i);
  return token;
}

namespace {

// The command line's program by the platform's rule (shortest prefix first) or the whole line
// first (longest prefix first).
bool Resolve(std::string_view line, bool longestFirst, std::string *program, std::string *posixProgram,
             std::vector<std::string> *args) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::string_view whole = line.substr(start);
  std::string_view rest;
  std::string token = ProgramToken(whole, &rest);
  size_t firstBlank = whole.find_first_of(" \t");
  const bool quoted = whole.substr(0, firstBlank).find('"') != std::string_view::npos;

  DWORD error = 0;
  std::string found;
  if (quoted || firstBlank == std::string_view::npos) {
    if (!FindProgram(token, &found, &error)) {
      SetLastError(error);
      return false;
    }
    *program = token;
    *posixProgram = found;
    *args = SplitArguments(rest);
    return true;
  }
  // Unquoted with blanks: the prefixes that end at a blank (or the line's end). When none
  // exists, the error is the one for the whole line, the longest name tried.
  std::vector<size_t> ends;
  for (size_t end = firstBlank; end != std::string_view::npos; end = whole.find_first_of(" \t", end + 1))
    if (!IsBlank(whole[end - 1])) ends.push_back(end);
  if (!IsBlank(whole.back())) ends.push_back(whole.size());
  const size_t longest = ends.back();
  if (longestFirst) std::reverse(ends.begin(), ends.end());
  DWORD wholeError = ERROR_FILE_NOT_FOUND;
  for (size_t end : ends) {
    std::string candidate(whole.substr(0, end));
    if (FindProgram(candidate, &found, &error)) {
      *program = candidate;
      *posixProgram = found;
      *args = SplitArguments(whole.substr(end));
      return true;
    }
    if (end == longest) wholeError = error;
  }
  SetLastError(wholeError);
  return false;
}

}  // namespace

bool ResolveCommandLine(std::string_view line, std::string *program, std::string *posixProgram,
                        std::vector<std::string> *args) {
  return Resolve(line, false, program, posixProgram, args);
}

bool ResolveWholeCommandLine(std::string_view line, std::string *program, std::string *posixProgram,
                             std::vector<std::string> *args) {
  return Resolve(line, true, program, posixProgram, args);
}

}  // namespace kernel32
