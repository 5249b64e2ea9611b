// The health check: reads every file of ours in a root and says what a desktop would make of
// it. It changes nothing, so the program still sees each group exactly as it was made.
#include "dirarada/health.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "dirarada/entry.h"
#include "kernel32/cmdline.h"

namespace dirarada {

namespace {

bool ReadText(const std::string &path, std::string *text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream bytes;
  bytes << in.rdbuf();
  *text = bytes.str();
  return true;
}

bool KeyCharacters(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

}  // namespace

std::string DesktopEntryProblem(const std::string &text, const char *type) {
  if (text.empty()) return "the file is empty";
  std::set<std::string> groups, keys;
  std::string group, foundType;
  bool name = false, exec = false;
  size_t pos = 0, number = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    number++;
    std::string where = "line " + std::to_string(number) + ": ";
    if (!IsStorableText(line)) return where + "not UTF-8 text";
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.find_first_of("[]", 1) != line.size() - 1) return where + "a malformed group header";
      group = line.substr(1, line.size() - 2);
      if (!groups.insert(group).second) return where + "the group " + group + " appears twice";
      keys.clear();
      continue;
    }
    if (group.empty()) return where + "a key before the [Desktop Entry] group";
    size_t equals = line.find('=');
    if (equals == std::string::npos) return where + "neither a key, a group nor a comment";
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string base = key.substr(0, key.find('['));
    if (!KeyCharacters(base) || (base.size() != key.size() && key.back() != ']')) return where + "a malformed key";
    if (!keys.insert(key).second) return where + "the key " + key + " appears twice";
    if (group != "Desktop Entry") continue;
    std::string value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (key == "Type") foundType = value;
    name = name || key == "Name";
    exec = exec || key == "Exec";
  }
  if (groups.empty() || text.find("[Desktop Entry]") == std::string::npos) return "no [Desktop Entry] group";
  if (foundType != type) return std::string("the Type is not ") + type;
  if (!name) return "no Name";
  if (foundType == "Application" && !exec) return "no Exec";
  return "";
}

std::vector<std::string> CheckHealth(const Root &root) {
  std::vector<std::string> findings;
  auto report = [&](const std::string &file, const std::string &what) { findings.push_back(file + ": " + what); };
  std::string prefix = MenuPrefix();
  for (const Group &group : ListGroups(root)) {
    std::string menu = MenuFile(root, group.id), text;
    if (!ReadText(menu, &text) || text != MergeFileText(group.id))
      report(menu, "the merge file is not as written; a desktop may ignore the group");
    struct stat st;
    if (root.common && stat(menu.c_str(), &st) == 0 && (st.st_mode & 0004) == 0)
      report(menu, "not readable by other users; their desktops ignore the group");
    if (!prefix.empty()) {
      std::string link = root.config + "/menus/" + prefix + "applications-merged/tavrik-" + group.id + ".menu";
      if (stat(link.c_str(), &st) != 0)
        report(link, "missing; desktops that read the " + prefix + " merge folder do not show the group");
    }
    std::string directory = DirectoryFile(root, group.id);
    if (ReadText(directory, &text)) {
      std::string problem = DesktopEntryProblem(text, "Directory");
      if (!problem.empty()) report(directory, problem);
    }
    for (unsigned k : ItemNumbersOf(root, group.id)) {
      std::string item = ItemFile(root, group.id, k);
      if (!ReadText(item, &text)) continue;
      std::string problem = DesktopEntryProblem(text, "Application");
      if (!problem.empty()) report(item, problem);
      std::map<std::string, std::string> keys;
      ReadDesktopEntry(text, &keys);
      auto cmdLine = keys.find("X-Tavrik-CmdLine");
      std::string program, posixProgram;
      std::vector<std::string> args;
      if (cmdLine != keys.end() &&
          !kernel32::ResolveWholeCommandLine(cmdLine->second, &program, &posixProgram, &args))
        report(item, "the program no longer exists: " + cmdLine->second);
    }
  }
  return findings;
}

}  // namespace dirarada
