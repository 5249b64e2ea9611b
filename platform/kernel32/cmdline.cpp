// Command-line splitting and the search for the program a command line names.
#include "kernel32/cmdline.h"

#include <sys/stat.h>
#include <windows.h>

#include "kernel32/paths.h"

namespace kernel32 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The POSIX path of an existing regular file for a platform name, trying ".exe" first when
// the name has no extension.
bool ExistingProgram(const std::string &name, std::string *posix) {
  size_t lastSeparator = name.find_last_of("\\/");
  bool hasExtension = name.find('.', lastSeparator == std::string::npos ? 0 : lastSeparator) != std::string::npos;
  std::vector<std::string> candidates;
  if (!hasExtension) candidates.push_back(name + ".exe");
  candidates.push_back(name);
  for (const std::string &candidate : candidates) {
    std::string path;
    struct stat st;
    if (PlatformToPosix(candidate.c_str(), &path) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      *posix = path;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) i++;
    if (i >= text.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < text.size()) {
      size_t backslashes = 0;
      while (i < text.size() && text[i] == '\\') {
        backslashes++;
        i++;
      }
      if (i < text.size() && text[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg.push_back('"');
          i++;
        } else if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
        } else {
          quoted = !quoted;
          i++;
        }
        continue;
      }
      arg.append(backslashes, '\\');
      if (i >= text.size() || (IsBlank(text[i]) && !quoted)) break;
      arg.push_back(text[i++]);
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::string ProgramToken(std::string_view line, std::string_view *rest) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) i++;
  std::string token;
  if (i < line.size() && line[i] == '"') {
    size_t close = line.find('"', i + 1);
    size_t end = close == std::string_view::npos ? line.size() : close;
    token = std::string(line.substr(i + 1, end - i - 1));
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    size_t end = i;
    while (end < line.size() && !IsBlank(line[end])) end++;
    token = std::string(line.substr(i, end - i));
    i = end;
  }
  *rest = line.substr(i);
  return token;
}

bool ResolveCommandLine(std::string_view line, std::string *program, std::string *posixProgram,
                        std::vector<std::string> *args) {
  std::string_view rest;
  std::string token = ProgramToken(line, &rest);
  if (token.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  size_t start = line.find_first_not_of(" \t");
  bool quoted = start != std::string_view::npos && line[start] == '"';
  if (quoted || ExistingProgram(token, posixProgram)) {
    if (quoted && !ExistingProgram(token, posixProgram)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    *program = token;
    *args = SplitArguments(rest);
    return true;
  }
  // Unquoted with spaces: longer and longer prefixes, each ending at a blank.
  std::string_view whole = line.substr(start);
  for (size_t end = whole.find_first_of(" \t"); end != std::string_view::npos;
       end = whole.find_first_of(" \t", end + 1)) {
    size_t next = whole.find_first_of(" \t", end + 1);
    std::string candidate(whole.substr(0, next == std::string_view::npos ? whole.size() : next));
    if (ExistingProgram(candidate, posixProgram)) {
      *program = candidate;
      *args = SplitArguments(next == std::string_view::npos ? std::string_view() : whole.substr(next));
      return true;
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return false;
}

}  // namespace kernel32
