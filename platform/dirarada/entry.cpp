// Desktop entry writing and reading, and the Exec quoting of the Desktop Entry Specification.
#include "dirarada/entry.h"

#include <cstring>

#include "kernel32/utf8.h"

namespace dirarada {

std::string EscapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); i++) {
    char c = value[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case ' ':
        out += i == 0 ? "\\s" : " ";
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); i++) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out.push_back(value[i]);
      continue;
    }
    char c = value[++i];
    switch (c) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      default:
        out.push_back('\\');
        out.push_back(c);
    }
  }
  return out;
}

namespace {

bool NeedsQuoting(std::string_view arg) {
  if (arg.empty()) return true;
  return arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`=") != std::string_view::npos;
}

// The shell command that starts "$0" with the arguments after it, exactly as given.
const char kStartProgram[] = "exec \"$0\" \"$@\"";

}  // namespace

std::string ExecValue(const std::vector<std::string> &program) {
  // GLib's and KDE's readers look for the program under its Exec name before they undo its
  // '%%', so they find no program whose name holds '%'. Such a program is started by the
  // shell instead, its name an argument like the others, whose '%%' every reader undoes.
  std::vector<std::string> argv = program;
  if (!argv.empty() && argv[0].find('%') != std::string::npos)
    argv.insert(argv.begin(), {"/bin/sh", "-c", kStartProgram});
  std::string exec;
  for (size_t i = 0; i < argv.size(); i++) {
    const std::string &arg = argv[i];
    if (i > 0) exec.push_back(' ');
    bool quote = NeedsQuoting(arg);
    if (quote) exec.push_back('"');
    for (char c : arg) {
      if (c == '%') {
        exec += "%%";
        continue;
      }
      if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) exec.push_back('\\');
      exec.push_back(c);
    }
    if (quote) exec.push_back('"');
  }
  return EscapeValue(exec);
}

std::string DesktopEntryText(const std::vector<std::pair<std::string, std::string>> &keys) {
  std::string text = "[Desktop Entry]\n";
  for (const auto &[key, value] : keys) {
    text += key;
    text += '=';
    text += key == "Exec" ? value : EscapeValue(value);
    text += '\n';
  }
  return text;
}

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

bool ReadDesktopEntry(std::string_view text, std::map<std::string, std::string> *keys) {
  bool inGroup = false, found = false;
  for (std::string_view line : TextLines(text)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      found = found || inGroup;
      continue;
    }
    if (!inGroup) continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    (*keys)[std::string(key)] = UnescapeValue(value);
  }
  return found;
}

bool IsStorableText(std::string_view text) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    int len = kernel32::DecodeUtf8(bytes + i, text.size() - i, &c);
    if (len == 0 || c < 0x20 || c == 0x7F) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace dirarada
