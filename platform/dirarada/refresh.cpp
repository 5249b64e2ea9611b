// The refresh after a run of changes. Changes are noted in a table (no tool runs per item);
// a background thread refreshes once no change has come for a quiet time, and disconnect
// refreshes at once. Sections: the table, the tools, GNOME's application folders, the thread.
#include "dirarada/refresh.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "dirarada/command.h"
#include "dirarada/tool.h"
#include "kernel32/utf8.h"

namespace dirarada {

namespace {

// ---- The table ----

struct Pending {
  Root root;
  std::set<std::string> ids;
};

// Never destroyed: the thread may still be asleep while the process exits.
struct State {
  std::mutex *mutex = new std::mutex;         // the table; held only briefly
  std::mutex *refreshing = new std::mutex;    // one refresh at a time
  std::map<std::string, Pending> pending;     // by data folder
  long long lastChange = 0;
  bool threadRunning = false;
  bool forkHandlers = false;
  int quietMs = 2000;
  int toolTimeoutMs = 10000;
};
State &state = *new State;

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// A child of fork has no refresh thread and leaves the parent's changes to the parent.
void BeforeFork() { state.mutex->lock(); }
void AfterForkParent() { state.mutex->unlock(); }
void AfterForkChild() {
  state.mutex = new std::mutex;
  state.refreshing = new std::mutex;
  state.pending.clear();
  state.threadRunning = false;
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// ---- GNOME's application folders ----

const char kFoldersSchema[] = "org.gnome.desktop.app-folders";
const char kFolderSchema[] = "org.gnome.desktop.app-folders.folder";

std::string StringText(const std::string &text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out.push_back('\\');
    out.push_back(c);
  }
  return out + "'";
}

// Each changed group's folder made to hold exactly its items, or reset when the group is
// gone; the list of folders gains or loses only ours. When the list cannot be read, the
// user's settings are left alone.
void UpdateAppFolders(const std::string &gsettings, const std::map<std::string, Pending> &changes, int timeoutMs) {
  std::string text;
  std::vector<std::string> children;
  if (!RunTool({gsettings, "get", kFoldersSchema, "folder-children"}, timeoutMs, &text) ||
      !ParseStringArray(text, &children))
    return;
  std::vector<std::string> before = children;
  for (const auto &[key, change] : changes) {
    std::vector<Group> groups = ListGroups(change.root);
    for (const std::string &id : change.ids) {
      std::string folder = "Tavrik-" + id;
      std::string path = std::string(kFolderSchema) + ":/org/gnome/desktop/app-folders/folders/" + folder + "/";
      auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.id == id; });
      auto listed = std::find(children.begin(), children.end(), folder);
      if (group == groups.end()) {
        RunTool({gsettings, "reset-recursively", path}, timeoutMs);
        if (listed != children.end()) children.erase(listed);
        continue;
      }
      std::vector<std::string> apps;
      for (unsigned k : ItemNumbersOf(change.root, id)) apps.push_back("tavrik-" + id + "-i" + std::to_string(k) + ".desktop");
      RunTool({gsettings, "set", path, "name", StringText(group->name)}, timeoutMs);
      RunTool({gsettings, "set", path, "apps", StringArrayText(apps)}, timeoutMs);
      if (listed == children.end()) children.push_back(folder);
    }
  }
  if (children != before)
    RunTool({gsettings, "set", kFoldersSchema, "folder-children", StringArrayText(children)}, timeoutMs);
}

// ---- The tools ----

void Refresh(const std::map<std::string, Pending> &changes, int timeoutMs) {
  std::string desktopDatabase = FindOnPath("update-desktop-database");
  std::string iconCache = FindOnPath("gtk-update-icon-cache");
  for (const auto &[key, change] : changes) {
    // Menu readers watch the merge files and their folder.
    for (const std::string &id : change.ids) utimensat(AT_FDCWD, MenuFile(change.root, id).c_str(), nullptr, 0);
    utimensat(AT_FDCWD, change.root.Menus().c_str(), nullptr, 0);
    std::string applications = change.root.data + "/applications";
    if (!desktopDatabase.empty() && Exists(applications)) RunTool({desktopDatabase, applications}, timeoutMs);
    std::string theme = change.root.data + "/icons/hicolor";
    if (!iconCache.empty() && Exists(theme + "/icon-theme.cache"))
      RunTool({iconCache, "--force", "--ignore-theme-index", "--quiet", theme}, timeoutMs);
  }
  const char *kdeSession = getenv("KDE_FULL_SESSION");
  if ((kdeSession && *kdeSession) || DesktopIs("KDE")) {
    std::string sycoca = FindOnPath("kbuildsycoca6");
    if (sycoca.empty()) sycoca = FindOnPath("kbuildsycoca5");
    if (!sycoca.empty()) RunTool({sycoca}, timeoutMs);
  }
  if (DesktopIs("GNOME")) {
    std::string gsettings = FindOnPath("gsettings");
    if (!gsettings.empty()) UpdateAppFolders(gsettings, changes, timeoutMs);
  }
}

// Takes the noted changes and refreshes them; one refresh at a time.
void RefreshTaken() {
  std::mutex *refreshing = state.refreshing;
  std::lock_guard<std::mutex> one(*refreshing);
  std::map<std::string, Pending> changes;
  int timeoutMs;
  {
    std::lock_guard<std::mutex> lock(*state.mutex);
    changes.swap(state.pending);
    timeoutMs = state.toolTimeoutMs;
  }
  if (!changes.empty()) Refresh(changes, timeoutMs);
}

// ---- The thread ----

void QuietThread() {
  for (;;) {
    long long wait;
    {
      std::lock_guard<std::mutex> lock(*state.mutex);
      if (state.pending.empty()) {
        state.threadRunning = false;
        return;
      }
      wait = state.lastChange + state.quietMs - NowMs();
    }
    if (wait > 0) {
      timespec pause = {time_t(wait / 1000), long(wait % 1000) * 1000000};
      nanosleep(&pause, nullptr);
      continue;
    }
    RefreshTaken();
  }
}

}  // namespace

void NoteChange(const Root &root, const std::string &groupId) {
  std::lock_guard<std::mutex> lock(*state.mutex);
  if (!state.forkHandlers) {
    pthread_atfork(BeforeFork, AfterForkParent, AfterForkChild);
    state.forkHandlers = true;
  }
  Pending &pending = state.pending[root.data];
  pending.root = root;
  pending.ids.insert(groupId);
  state.lastChange = NowMs();
  if (!state.threadRunning) {
    std::thread(QuietThread).detach();
    state.threadRunning = true;
  }
}

void RefreshNow() { RefreshTaken(); }

void SetRefreshTiming(int quietMs, int toolTimeoutMs) {
  std::lock_guard<std::mutex> lock(*state.mutex);
  state.quietMs = quietMs;
  state.toolTimeoutMs = toolTimeoutMs;
}

bool DesktopIs(const char *name) {
  for (const std::string &desktop : EnvironmentList("XDG_CURRENT_DESKTOP"))
    if (EqualNoCase(desktop, name)) return true;
  return false;
}

std::string StringArrayText(const std::vector<std::string> &items) {
  if (items.empty()) return "@as []";
  std::string text = "[";
  for (size_t i = 0; i < items.size(); i++) text += (i ? ", " : "") + StringText(items[i]);
  return text + "]";
}

bool ParseStringArray(const std::string &text, std::vector<std::string> *items) {
  items->clear();
  size_t pos = 0;
  auto skip = [&] {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\t')) pos++;
  };
  skip();
  if (text.compare(pos, 3, "@as") == 0) pos += 3;
  skip();
  if (pos >= text.size() || text[pos++] != '[') return false;
  skip();
  if (pos < text.size() && text[pos] == ']') {
    pos++;
  } else {
    for (;;) {
      if (pos >= text.size() || (text[pos] != '\'' && text[pos] != '"')) return false;
      char quote = text[pos++];
      std::string item;
      for (;;) {
        if (pos >= text.size()) return false;
        char c = text[pos++];
        if (c == quote) break;
        if (c != '\\') {
          item.push_back(c);
          continue;
        }
        if (pos >= text.size()) return false;
        char e = text[pos++];
        if (e == '\\' || e == '\'' || e == '"') item.push_back(e);
        else if (e == 'n') item.push_back('\n');
        else if (e == 't') item.push_back('\t');
        else if (e == 'u' && pos + 4 <= text.size()) {
          // Exactly four hex digits: no sign or blank before them, no fewer.
          char32_t code = 0;
          for (size_t k = 0; k < 4; k++) {
            char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos + k])));
            if (h >= '0' && h <= '9') code = code * 16 + char32_t(h - '0');
            else if (h >= 'a' && h <= 'f') code = code * 16 + char32_t(h - 'a' + 10);
            else return false;
          }
          if (code >= 0xD800 && code <= 0xDFFF) return false;
          pos += 4;
          char utf8[4];
          int n = kernel32::EncodeUtf8(char32_t(code), utf8);
          if (n <= 0) return false;
          item.append(utf8, size_t(n));
        } else {
          return false;
        }
      }
      items->push_back(item);
      skip();
      if (pos < text.size() && text[pos] == ',') {
        pos++;
        skip();
        continue;
      }
      if (pos < text.size() && text[pos] == ']') {
        pos++;
        break;
      }
      return false;
    }
  }
  skip();
  return pos == text.size();
}

}  // namespace dirarada
