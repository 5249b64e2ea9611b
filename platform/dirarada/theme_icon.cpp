// Theme icon lookup: the icon names of hicolor and of the desktop's theme, read once per
// set of data folders and theme, so that an add costs one look-up in a set.
// The desktop's theme is the one the toolkits' settings files name (GTK's settings.ini,
// KDE's kdeglobals); reading the session's settings service would cost a process per add.
#include "dirarada/theme_icon.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "dirarada/entry.h"
#include "dirarada/tool.h"

namespace dirarada {

namespace {

std::string Environment(const char *variable, const std::string &fallback) {
  const char *value = getenv(variable);
  return value && *value ? std::string(value) : fallback;
}

std::vector<std::string> DataFolders() {
  std::string home = Environment("HOME", "/");
  std::vector<std::string> folders;
  std::string first = Environment("XDG_DATA_HOME", home + "/.local/share");
  if (first[0] == '/') folders.push_back(first);
  std::vector<std::string> list = EnvironmentList("XDG_DATA_DIRS");
  if (list.empty()) list = {"/usr/local/share", "/usr/share"};
  for (const std::string &entry : list)
    if (entry[0] == '/') folders.push_back(entry);
  return folders;
}

bool PlainName(const std::string &name) {
  return !name.empty() && name.size() < 256 && name[0] != '.' && name.find('/') == std::string::npos;
}

// The value of `key` in the `section` of a settings file, or empty when the file is missing.
std::string IniFileValue(const std::string &path, const std::string &section, const std::string &key) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return IniValue(text.str(), section, key);
}

// What tells a settings file's contents apart cheaply: its identity, size and time (all zero
// when it is missing).
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileStamp &o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileStamp StampOf(const std::string &path) {
  FileStamp stamp;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) stamp = FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  return stamp;
}

// A file changed in the last two seconds may change again within its time's resolution
// unseen: it is read again rather than trusted.
bool Settled(const FileStamp &stamp) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - stamp.modified.tv_sec > 2;
}

// The theme named by the settings files, read again only when one of them has changed: an
// add costs two stats rather than two files opened and parsed. Called under ThemeIconFor's lock.
std::string DesktopTheme() {
  std::string config = Environment("XDG_CONFIG_HOME", Environment("HOME", "/") + "/.config");
  std::string gtk = config + "/gtk-3.0/settings.ini", kde = config + "/kdeglobals";
  static std::string readFrom, theme;
  static FileStamp gtkStamp, kdeStamp;
  FileStamp gtkNow = StampOf(gtk), kdeNow = StampOf(kde);
  if (readFrom == config && gtkNow == gtkStamp && kdeNow == kdeStamp && Settled(gtkNow) && Settled(kdeNow))
    return theme;
  theme = IniFileValue(gtk, "Settings", "gtk-icon-theme-name");
  if (theme.empty()) theme = IniFileValue(kde, "Icons", "Theme");
  if (!PlainName(theme)) theme.clear();
  readFrom = config;
  gtkStamp = gtkNow;
  kdeStamp = kdeNow;
  return theme;
}

std::vector<std::string> Entries(const std::string &folder) {
  std::vector<std::string> names;
  if (DIR *dir = opendir(folder.c_str())) {
    while (struct dirent *entry = readdir(dir))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

// Icon names found in <theme>/<size>/<context>/<name>.{png,svg,xpm}, the layout of the
// icon themes' folders.
void AddThemeIcons(const std::string &theme, std::set<std::string> *names) {
  for (const std::string &size : Entries(theme)) {
    for (const std::string &context : Entries(theme + "/" + size)) {
      for (const std::string &file : Entries(theme + "/" + size + "/" + context)) {
        size_t dot = file.rfind('.');
        if (dot == std::string::npos || dot == 0) continue;
        std::string extension = file.substr(dot);
        if (extension == ".png" || extension == ".svg" || extension == ".xpm") names->insert(file.substr(0, dot));
      }
    }
  }
}

}  // namespace

std::string IniValue(std::string_view text, const std::string &section, const std::string &key) {
  bool inSection = false;
  for (std::string_view line : TextLines(text)) {
    if (!line.empty() && line[0] == '[') {
      inSection = line.substr(0, section.size() + 2) == "[" + section + "]";
      continue;
    }
    size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos) continue;
    std::string_view name = line.substr(0, equals), value = line.substr(equals + 1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
    if (name == key) return std::string(value);
  }
  return "";
}

bool IsNativeProgram(const std::string &posixPath) {
  int fd = open(posixPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char head[4] = {};
  ssize_t n = read(fd, head, sizeof head);
  close(fd);
  return (n == 4 && memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
}

std::string ThemeIconFor(const std::string &posixPath) {
  std::string name = posixPath.substr(posixPath.rfind('/') + 1);
  if (!PlainName(name)) return "";
  static std::mutex mutex;
  static std::string key;
  static std::set<std::string> names;
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<std::string> folders = DataFolders();
  std::string theme = DesktopTheme();
  std::string wanted = theme;
  for (const std::string &folder : folders) wanted += ":" + folder;
  if (wanted != key) {
    names.clear();
    for (const std::string &folder : folders) {
      AddThemeIcons(folder + "/icons/hicolor", &names);
      if (!theme.empty() && theme != "hicolor") AddThemeIcons(folder + "/icons/" + theme, &names);
    }
    key = wanted;
  }
  return names.count(name) ? name : "";
}

}  // namespace dirarada
