// The desktop-menu store: roots, locking, atomic writes, groups, items and the sweep.
// Sections: roots, files, the lock, groups, items, the sweep.
#include "dirarada/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "dirarada/command.h"
#include "dirarada/entry.h"
#include "dirarada/refresh.h"

namespace dirarada {

namespace {

// Keeps menu groups and their items as files under a personal or a common root. A group lives as
// long as its .menu file: CreateGroup writes that file after the group's folder and directory
// file, DeleteGroup removes it before them, and Sweep clears away what belongs to no live group.
// These functions and AddItem take RootLock before they touch anything, and files reach their
// names through WriteAtomically. Readers take no lock and rely on files being renamed into place
// whole.
StepHook stepHook = nullptr;
// Called just before a named step of a change, so a hook sees the files as they stand between two
// steps. At "rename", for instance, the temporary file is complete and the target is still the old
// one or absent.
void Step(const char *name) {
  if (stepHook) stepHook(name);
}

// ---- Roots ----

std::string HomeFolder() {
  const char *home = getenv("HOME");
  // An empty HOME counts as unset, so the fallback folders then lie under "/".
  return home && *home ? home : "/";
}

// A relative value is ignored, since what it names would depend on the working directory.
std::string FromEnvironment(const char *variable, const std::string &fallback) {
  const char *value = getenv(variable);
  return value && value[0] == '/' ? std::string(value) : fallback;
}

// The first absolute entry of a colon-separated list, skipping `excluded`.
std::string FirstAbsolute(const char *variable, const std::string &fallback, const char *excluded) {
  const char *value = getenv(variable);
  std::string list = value ? value : "";
  size_t pos = 0;
  // With `<=` an empty list takes one turn with an empty entry, which is refused, and then the
  // fallback is returned.
  while (pos <= list.size()) {
    size_t end = list.find(':', pos);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(pos, end - pos);
    while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    // Trailing slashes are already gone, so "/usr/share/" equals an excluded "/usr/share". From
    // "/usr/share/:/opt/share" with that exclusion the result is "/opt/share".
    if (!entry.empty() && entry[0] == '/' && (!excluded || entry != excluded)) return entry;
    pos = end + 1;
  }
  return fallback;
}

// ---- Files ----

// Common files are world-readable whatever the umask; personal ones follow the umask.
unsigned FileMode(const Root &) { return 0644; }

// Makes the missing parents first by calling itself on the path before the last slash. Folders
// that already exist keep their mode.
bool MakeFolders(const std::string &path, bool common) {
  if (path.empty()) return false;
  struct stat st;
  // Something that exists but is no folder makes the call fail.
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), common)) return false;
  // Another process may make the folder between the stat above and this call, so EEXIST counts as
  // success.
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
  // The umask can take bits away from the mode given to mkdir; a common folder gets them back.
  if (common) chmod(path.c_str(), 0755);
  return true;
}

// Flushing a file does not flush its name in the folder. This makes a rename, link or unlink in
// the folder last through a crash.
bool SyncFolder(const std::string &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// For a path directly under the root, such as "/x", the result is empty, which RootWritable reads
// as "/".
std::string FolderOf(const std::string &path) { return path.substr(0, path.rfind('/')); }
std::string NameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// Recognises the names that TemporaryPath builds, so that Sweep can find what an interrupted write
// left.
bool IsTemporaryName(const std::string &name) {
  return name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos;
}

// In process 42 the target "/a/i1.desktop" first gives "/a/.i1.desktop.tmp-42-1". Staying in the
// target's folder keeps both names on one file system, which rename needs, and the leading dot
// keeps NumberIn from taking the file for an item.
std::string TemporaryPath(const std::string &target) {
  static unsigned sequence = 0;
  return FolderOf(target) + "/." + NameOf(target) + ".tmp-" + std::to_string(getpid()) + "-" +
         std::to_string(++sequence);
}

// AddItem tells the last two apart: after Exists it tries another number, after Failed it gives
// up.
enum class WriteResult { Written, Exists, Failed };

// Writes `bytes` to a temporary file beside `target`, flushes it and renames it into place
// (without replacing an existing file when `noReplace`), then flushes the folder.
WriteResult WriteAtomically(const std::string &target, const std::string &bytes, unsigned mode, bool noReplace,
                            bool forceMode) {
  std::string temporary = TemporaryPath(target);
  // O_EXCL refuses a file or link that already has this name instead of writing through it.
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return WriteResult::Failed;
  // The umask may have narrowed the mode given to open; fchmod sets it exactly.
  if (forceMode) fchmod(fd, mode);
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes no bytes counts as a failure, otherwise the loop could spin forever.
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  // The content must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  ok = ok && fsync(fd) == 0;
  // close stands first so that the descriptor is closed even after an earlier failure.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(temporary.c_str());
    return WriteResult::Failed;
  }
  Step("rename");
  // RENAME_NOREPLACE joins the test for an existing file and the rename in one step, so no other
  // process can slip in between.
  int renamed = noReplace ? renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)
                          : rename(temporary.c_str(), target.c_str());
  if (renamed != 0) {
    // unlink may overwrite errno, so it is kept first.
    int err = errno;
    unlink(temporary.c_str());
    return err == EEXIST ? WriteResult::Exists : WriteResult::Failed;
  }
  // A failed flush of the folder does not change the result, because the file already stands under
  // its name.
  SyncFolder(FolderOf(target));
  return WriteResult::Written;
}

bool ReadWholeFile(const std::string &path, std::string *bytes) {
  FILE *file = fopen(path.c_str(), "rbe");
  if (!file) return false;
  char buffer[8192];
  size_t n;
  bytes->clear();
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
  // fread gives 0 both at the end and on an error; ferror tells which it was.
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}

// A folder that cannot be opened gives an empty list, the same as an empty folder. The order is
// whatever readdir gives, so callers that need one sort for themselves.
std::vector<std::string> FolderEntries(const std::string &folder) {
  std::vector<std::string> names;
  DIR *dir = opendir(folder.c_str());
  if (!dir) return names;
  while (struct dirent *entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

void RemoveTree(const std::string &path) {
  struct stat st;
  // lstat does not follow links, so a link inside the tree is removed itself and its target stays.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    for (const std::string &name : FolderEntries(path)) RemoveTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Group and item numbers have at most nine digits.
constexpr unsigned kNumberLimit = 1000000000;

// Parses "<prefix><digits><suffix>" and gives the number; 0 when the name is not of that form.
unsigned NumberIn(std::string_view name, std::string_view prefix, std::string_view suffix) {
  // The `<=` asks for at least one character between prefix and suffix and keeps the two from
  // overlapping. "i12.desktop" with "i" and ".desktop" leaves "12".
  if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix)
    return 0;
  std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Refusing a leading zero gives each number a single spelling, so a name rebuilt from the number
  // is the name that was read. It also keeps 0 free to mean "no number", and nine digits fit an
  // unsigned.
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  unsigned number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + unsigned(c - '0');
  }
  return number;
}

std::string MenuPath(const Root &root, const std::string &id) { return root.Menus() + "/tavrik-" + id + ".menu"; }
std::string DirectoryPath(const Root &root, const std::string &id) {
  return root.Directories() + "/tavrik-" + id + ".directory";
}
std::string ItemFolder(const Root &root, const std::string &id) { return root.Apps() + "/" + id; }
std::string IconPath(const Root &root, const std::string &id, unsigned k) {
  return root.Icons() + "/tavrik-" + id + "-i" + std::to_string(k) + ".png";
}

// ---- The lock ----

// The root's lock file stays open for the life of the process (reopened after a fork, since
// a shared open file would share the lock too); each change takes and drops the flock.
class RootLock {
 public:
  // Check Held() after construction: when the folder, the file or the flock fails, the object
  // exists without a lock. flock waits while another process holds it.
  explicit RootLock(const Root &root) {
    if (!MakeFolders(root.Apps(), root.common)) return;
    std::string path = root.Apps() + "/.lock";
    static std::map<std::string, std::pair<pid_t, int>> open;
    // A new entry starts as {0, 0}. Its descriptor looks valid, but the owner 0 is not this
    // process, so descriptor 0 is neither locked nor closed below.
    auto &[owner, fd] = open[path];
    struct stat held, named;
    // If the lock file was deleted and made again, the held descriptor would lock a file that
    // other processes no longer open. Comparing inode and device with the file now under the name
    // detects that.
    bool same = fd >= 0 && owner == getpid() && fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
                held.st_ino == named.st_ino && held.st_dev == named.st_dev;
    if (!same) {
      if (fd >= 0 && owner == getpid()) close(fd);
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, FileMode(root));
      // When open failed, `fd` is -1, and the next lock tries to open the file again.
      owner = getpid();
      if (fd >= 0 && root.common) fchmod(fd, FileMode(root));
    }
    if (fd >= 0 && flock(fd, LOCK_EX) == 0) fd_ = fd;
  }
  // Drops the lock but leaves the descriptor open in the map for the next change.
  ~RootLock() {
    if (fd_ >= 0) flock(fd_, LOCK_UN);
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A counter file: the next number to hand out. A missing or damaged counter (anything but a
// number that names can hold, and a newline) is rebuilt from `atLeast`; the new value is
// written in place and flushed before the number is used. No number is handed out past the
// names' nine digits.
bool TakeNumber(const Root &root, const std::string &path, unsigned atLeast, unsigned *number) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, FileMode(root));
  if (fd < 0) return false;
  if (root.common) fchmod(fd, FileMode(root));
  char text[32] = {};
  // A failed or empty read leaves `stored` empty, which NumberIn turns into 0 like a damaged
  // counter.
  ssize_t n = pread(fd, text, sizeof text - 1, 0);
  std::string_view stored(text, n > 0 ? size_t(n) : 0);
  if (!stored.empty() && stored.back() == '\n') stored.remove_suffix(1);
  unsigned next = NumberIn(stored, "", "");
  // The larger value wins. With 8 stored and `atLeast` 5 the caller gets 8 and the file then holds
  // 9, so numbers of deleted groups do not come back; with a lost counter the caller gets 5.
  if (next < atLeast) next = atLeast;
  if (next == 0) next = 1;
  if (next >= kNumberLimit) {
    close(fd);
    return false;
  }
  std::string after = std::to_string(next + 1) + "\n";
  // Cutting the file after the write removes the tail of a longer old content: "6\n" written over
  // a damaged "12345x" would otherwise leave "345x" behind it.
  bool ok = pwrite(fd, after.data(), after.size(), 0) == ssize_t(after.size()) && ftruncate(fd, off_t(after.size())) == 0 &&
            fdatasync(fd) == 0;
  close(fd);
  if (ok) *number = next;
  return ok;
}

// ---- Groups ----

std::string MenuText(const std::string &id) {
  // The category X-Tavrik-<id> in the Include rule is the one ItemText writes into an item's
  // Categories. That match alone puts items into this submenu, so both must change together.
  std::string name = EscapeXml("tavrik-" + id);
  return "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
         "<Menu>\n"
         "  <Name>Applications</Name>\n"
         "  <Menu>\n"
         "    <Name>" + name + "</Name>\n"
         "    <Directory>" + name + ".directory</Directory>\n"
         "    <Include>\n"
         "      <Category>" + EscapeXml("X-Tavrik-" + id) + "</Category>\n"
         "    </Include>\n"
         "  </Menu>\n"
         "</Menu>\n";
}

bool ReadGroupName(const Root &root, const std::string &id, std::string *name) {
  std::string text;
  std::map<std::string, std::string> keys;
  if (!ReadWholeFile(DirectoryPath(root, id), &text) || !ReadDesktopEntry(text, &keys)) return false;
  // A directory file without this key gives no name, and ListGroups then leaves the group out.
  auto found = keys.find("X-Tavrik-Name");
  if (found == keys.end()) return false;
  *name = found->second;
  return true;
}

// Looks at both merge files and item folders, because an interrupted create or delete can leave a
// folder without its merge file, and that number must not be given out again.
unsigned HighestGroupNumber(const Root &root) {
  std::string prefix = std::string("tavrik-") + root.Prefix();
  unsigned highest = 0;
  for (const std::string &name : FolderEntries(root.Menus()))
    highest = std::max(highest, NumberIn(name, prefix, ".menu"));
  std::string idPrefix(1, root.Prefix());
  for (const std::string &name : FolderEntries(root.Apps())) highest = std::max(highest, NumberIn(name, idPrefix, ""));
  return highest;
}

// ---- Items ----

std::vector<unsigned> ItemNumbers(const Root &root, const std::string &id) {
  std::vector<unsigned> numbers;
  for (const std::string &name : FolderEntries(ItemFolder(root, id)))
    if (unsigned k = NumberIn(name, "i", ".desktop")) numbers.push_back(k);
  // Sorting by number puts i2 before i10 and makes the last element the highest, which AddItem
  // relies on.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// `argb` must hold 32 * 32 pixels, row by row from the top; AddItem checks the size before it
// calls.
bool WritePng(const std::string &path, const std::vector<unsigned> &argb, unsigned mode, bool common) {
  const int size = 32;
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so
  // creation failures and later write errors share one cleanup.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        // The image is gathered in memory so that WriteAtomically can put it in place whole.
        static_cast<std::string *>(png_get_io_ptr(p))->append(reinterpret_cast<char *>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row(size * 4);
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      unsigned pixel = argb[size_t(y * size + x)];
      // PNG wants the bytes as red, green, blue, alpha: the pixel 0x80FF4020 is stored as FF 40 20
      // 80.
      row[size_t(x * 4 + 0)] = (pixel >> 16) & 0xFF;
      row[size_t(x * 4 + 1)] = (pixel >> 8) & 0xFF;
      row[size_t(x * 4 + 2)] = pixel & 0xFF;
      row[size_t(x * 4 + 3)] = (pixel >> 24) & 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return WriteAtomically(path, bytes, mode, false, common) == WriteResult::Written;
}

std::string ItemText(const std::string &id, unsigned k, const ItemValues &values, const ItemLaunch &launch,
                     const std::string &icon) {
  std::vector<std::pair<std::string, std::string>> keys = {
      {"Type", "Application"},
      {"Name", values.name},
      {"Categories", "X-Tavrik-" + id + ";"},
      {"Exec", ExecValue(launch.argv)},
  };
  if (!launch.path.empty()) keys.push_back({"Path", launch.path});
  // An icon file written for the item goes before a named icon; with neither there is no Icon key.
  if (!icon.empty()) keys.push_back({"Icon", icon});
  else if (!launch.iconName.empty()) keys.push_back({"Icon", launch.iconName});
  keys.push_back({"Terminal", "false"});
  // These keys hold the values as they were given, and ReadItem returns them from here. Exec, Path
  // and Icon serve the desktop and are not read back.
  keys.push_back({"X-Tavrik-CmdLine", values.cmdLine});
  keys.push_back({"X-Tavrik-StartDir", values.startDir});
  keys.push_back({"X-Tavrik-IconPath", values.iconPath});
  keys.push_back({"X-Tavrik-IconIndex", values.iconIndex});
  keys.push_back({"X-Tavrik-X", values.x});
  keys.push_back({"X-Tavrik-Y", values.y});
  keys.push_back({"X-Tavrik-HotKey", values.hotKey});
  keys.push_back({"X-Tavrik-Minimized", values.minimized});
  return DesktopEntryText(keys);
}

bool ReadItem(const std::string &path, ItemValues *values) {
  std::string text;
  std::map<std::string, std::string> keys;
  if (!ReadWholeFile(path, &text) || !ReadDesktopEntry(text, &keys)) return false;
  auto get = [&](const char *key, std::string *out) {
    auto found = keys.find(key);
    if (found == keys.end()) return false;
    *out = found->second;
    return true;
  };
  // ItemText writes these keys even when their values are empty, so a missing one marks a file
  // that is not a whole item. The chain stops there and may leave `values` half filled, so use it
  // only after true.
  return get("Name", &values->name) && get("X-Tavrik-CmdLine", &values->cmdLine) &&
         get("X-Tavrik-StartDir", &values->startDir) && get("X-Tavrik-IconPath", &values->iconPath) &&
         get("X-Tavrik-IconIndex", &values->iconIndex) && get("X-Tavrik-X", &values->x) &&
         get("X-Tavrik-Y", &values->y) && get("X-Tavrik-HotKey", &values->hotKey) &&
         get("X-Tavrik-Minimized", &values->minimized);
}

// The link in a prefixed merge folder: relative, so it follows the root if it moves.
std::string LinkTarget(const std::string &id) { return "../applications-merged/tavrik-" + id + ".menu"; }

void LinkIntoPrefix(const Root &root, const std::string &id) {
  std::string prefix = MenuPrefix();
  // Without a prefix, the plain merge folder that holds the merge file is enough.
  if (prefix.empty()) return;
  std::string folder = root.config + "/menus/" + prefix + "applications-merged";
  if (!MakeFolders(folder, root.common)) return;
  std::string link = folder + "/tavrik-" + id + ".menu";
  // An existing name makes symlink fail, which is ignored, so Sweep can call this repeatedly for
  // the same group.
  if (symlink(LinkTarget(id).c_str(), link.c_str()) == 0) SyncFolder(folder);
}

// Removes the group's links from every prefixed merge folder; only links of ours go.
void UnlinkFromPrefixes(const Root &root, const std::string &id) {
  // The group may have been made while another XDG_MENU_PREFIX was set, so the current prefix is
  // not enough.
  for (const std::string &folder : PrefixedMergeFolders(root)) {
    std::string link = folder + "/tavrik-" + id + ".menu";
    struct stat st;
    // A regular file under the same name is left alone.
    if (lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(link.c_str()) == 0) SyncFolder(folder);
  }
}

}  // namespace

std::string MenuFile(const Root &root, const std::string &id) { return MenuPath(root, id); }
std::string DirectoryFile(const Root &root, const std::string &id) { return DirectoryPath(root, id); }
std::string ItemFile(const Root &root, const std::string &id, unsigned k) {
  return ItemFolder(root, id) + "/i" + std::to_string(k) + ".desktop";
}
std::vector<unsigned> ItemNumbersOf(const Root &root, const std::string &id) { return ItemNumbers(root, id); }
std::string MergeFileText(const std::string &id) { return MenuText(id); }

std::string MenuPrefix() {
  const char *value = getenv("XDG_MENU_PREFIX");
  std::string prefix = value ? value : "";
  // The prefix becomes part of a folder name. Refusing a leading dot here and '/' below keeps that
  // folder directly inside "menus"; a refused value counts as no prefix.
  if (prefix.empty() || prefix.size() > 64 || prefix[0] == '.') return "";
  for (char c : prefix)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return "";
  return prefix;
}

std::vector<std::string> PrefixedMergeFolders(const Root &root) {
  std::vector<std::string> folders;
  std::string menus = root.config + "/menus";
  const std::string plain = "applications-merged";
  for (const std::string &name : FolderEntries(menus)) {
    // The `<=` leaves out the plain "applications-merged" itself, while
    // "gnome-applications-merged" is taken.
    if (name.size() <= plain.size() || name.compare(name.size() - plain.size(), plain.size(), plain) != 0) continue;
    struct stat st;
    std::string path = menus + "/" + name;
    // A folder name that is itself a link, say to the plain folder, is skipped, so the merge files
    // are not reached by a second path.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders.push_back(path);
  }
  return folders;
}

void SetStepHook(StepHook hook) { stepHook = hook; }

Root PersonalRoot() {
  Root root;
  root.common = false;
  root.data = FromEnvironment("XDG_DATA_HOME", HomeFolder() + "/.local/share");
  root.config = FromEnvironment("XDG_CONFIG_HOME", HomeFolder() + "/.config");
  return root;
}

Root CommonRoot() {
  Root root;
  root.common = true;
  // /usr/share is passed over, and the next absolute entry of the list is taken.
  root.data = FirstAbsolute("XDG_DATA_DIRS", "/usr/local/share", "/usr/share");
  root.config = FirstAbsolute("XDG_CONFIG_DIRS", "/etc/xdg", nullptr);
  return root;
}

bool RootWritable(const Root &root) {
  // The nearest existing ancestor of each folder decides whether it can be made.
  for (std::string folder : {root.Apps(), root.Directories(), root.Menus(), root.Icons()}) {
    while (!folder.empty() && access(folder.c_str(), F_OK) != 0) folder = FolderOf(folder);
    // FolderOf ends in an empty string when no folder below "/" exists.
    if (folder.empty()) folder = "/";
    // Making an entry in a folder needs both write and search permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
  }
  return true;
}

std::vector<Group> ListGroups(const Root &root) {
  std::vector<Group> groups;
  std::string prefix = std::string("tavrik-") + root.Prefix();
  for (const std::string &file : FolderEntries(root.Menus())) {
    unsigned number = NumberIn(file, prefix, ".menu");
    if (number == 0) continue;
    Group group;
    group.number = number;
    group.id = root.Prefix() + std::to_string(number);
    // A merge file whose directory file is missing or gives no name is not listed.
    if (ReadGroupName(root, group.id, &group.name)) groups.push_back(group);
  }
  std::sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) { return a.number < b.number; });
  return groups;
}

// Groups come in the order of their numbers, so of several names that match without regard to case
// the lowest number wins. `*group` is untouched when none matches.
bool FindGroup(const Root &root, std::string_view name, Group *group) {
  for (const Group &candidate : ListGroups(root)) {
    if (EqualNoCase(candidate.name, name)) {
      *group = candidate;
      return true;
    }
  }
  return false;
}

bool CreateGroup(const Root &root, std::string_view name, Group *group) {
  // The lock comes before the search for the name: of two processes creating the same name, the
  // second finds the group of the first.
  RootLock lock(root);
  if (!lock.Held()) return false;
  if (FindGroup(root, name, group)) return true;  // an existing group is selected
  if (!MakeFolders(root.Directories(), root.common) || !MakeFolders(root.Menus(), root.common)) return false;

  unsigned number;
  Step("counter");
  // The highest number in use is read under the same lock, so it cannot grow before the counter is
  // written.
  if (!TakeNumber(root, root.Apps() + "/next-group", HighestGroupNumber(root) + 1, &number)) return false;
  Group made;
  made.number = number;
  made.id = root.Prefix() + std::to_string(number);
  made.name = std::string(name);
  if (!MakeFolders(ItemFolder(root, made.id), root.common)) return false;

  // The directory file goes before the merge file, since the merge file brings the group to life.
  // A stop in between leaves a folder and a directory file that Sweep removes.
  std::string directory = DesktopEntryText({{"Type", "Directory"},
                                            {"Name", made.name},
                                            {"Icon", "folder"},
                                            {"X-Tavrik-Name", made.name}});
  Step("directory");
  if (WriteAtomically(DirectoryPath(root, made.id), directory, FileMode(root), false, root.common) != WriteResult::Written)
    return false;
  Step("menu");
  if (WriteAtomically(MenuPath(root, made.id), MenuText(made.id), FileMode(root), false, root.common) != WriteResult::Written)
    return false;
  // The link points at the merge file and therefore comes after it. Its failure does not undo the
  // group.
  LinkIntoPrefix(root, made.id);
  NoteChange(root, made.id);
  *group = made;
  return true;
}

bool DeleteGroup(const Root &root, const Group &group) {
  RootLock lock(root);
  if (!lock.Held()) return false;
  std::string menu = MenuPath(root, group.id);
  if (access(menu.c_str(), F_OK) != 0) return false;
  Step("links");
  // Links go before their target, so a stop here leaves the group alive without links, and the
  // next Sweep makes the one for the current prefix again.
  UnlinkFromPrefixes(root, group.id);
  Step("menu");
  if (unlink(menu.c_str()) != 0) return false;
  SyncFolder(root.Menus());
  // The group is gone with its menu file; the rest is tidied now, or by the next sweep.
  Step("items");
  // The icon names are built from the item numbers, which are read from the item folder, so the
  // icons must go before that folder.
  for (unsigned k : ItemNumbers(root, group.id)) unlink(IconPath(root, group.id, k).c_str());
  RemoveTree(ItemFolder(root, group.id));
  unlink(DirectoryPath(root, group.id).c_str());
  NoteChange(root, group.id);
  return true;
}

bool AddItem(const Root &root, const Group &group, const ItemValues &values, const ItemLaunch &launch) {
  RootLock lock(root);
  if (!lock.Held()) return false;
  if (access(MenuPath(root, group.id).c_str(), F_OK) != 0) return false;  // deleted meanwhile
  std::string folder = ItemFolder(root, group.id);
  if (!MakeFolders(folder, root.common)) return false;

  // The next item number: one past the highest, read from the folder once per group and
  // process; an item that another process wrote meanwhile makes the number advance.
  static std::map<std::string, unsigned> nextItem;
  auto cached = nextItem.find(folder);
  unsigned k;
  if (cached != nextItem.end()) {
    // The cached number avoids reading the folder for each add; the access test below catches one
    // that has gone stale.
    k = cached->second;
  } else {
    std::vector<unsigned> numbers = ItemNumbers(root, group.id);
    k = numbers.empty() ? 1 : numbers.back() + 1;
  }
  for (int attempt = 0; attempt < 1000; attempt++) {
    if (k >= kNumberLimit) return false;  // a name of more digits would never be read back
    std::string item = folder + "/i" + std::to_string(k) + ".desktop";
    // Another process may have taken the number since this one last looked: its item, and the
    // icon beside it, are its own. Under the lock, an icon whose item is missing is what an
    // interrupted add left, and is written over.
    if (access(item.c_str(), F_OK) == 0) {
      nextItem.erase(folder);
      std::vector<unsigned> numbers = ItemNumbers(root, group.id);
      // At least one past the number just found taken, so each turn moves on: with k = 5 taken and
      // 9 the highest, the next try is 10.
      k = numbers.empty() ? k + 1 : std::max(k + 1, numbers.back() + 1);
      continue;
    }
    // Any error other than "no such file" leaves open whether the number is free, so the add
    // stops.
    if (errno != ENOENT) return false;
    std::string icon;
    // Any other pixel count means no icon file, and ItemText falls back to the icon name.
    if (launch.iconArgb.size() == 32 * 32) {
      if (!MakeFolders(root.Icons(), root.common)) return false;
      icon = IconPath(root, group.id, k);
      Step("icon");
      // The icon is written before the item, so an item that appears already has the icon it
      // names.
      if (!WritePng(icon, launch.iconArgb, FileMode(root), root.common)) return false;
    }
    Step("item");
    WriteResult written =
        WriteAtomically(item, ItemText(group.id, k, values, launch, icon), FileMode(root), true, root.common);
    if (written == WriteResult::Written) {
      // The cache moves on only after the item is in place, so a failed add can use its number
      // again.
      nextItem[folder] = k + 1;
      NoteChange(root, group.id);
      return true;
    }
    // Only a failed write leaves an icon that is this process's alone; an item that appeared
    // meanwhile keeps the icon of its number.
    if (written == WriteResult::Failed) {
      if (!icon.empty()) unlink(icon.c_str());
      return false;
    }
  }
  return false;
}

bool ReadItems(const Root &root, const Group &group, std::vector<ItemValues> *items) {
  items->clear();
  for (unsigned k : ItemNumbers(root, group.id)) {
    ItemValues values;
    // Items that cannot be read whole are left out, and the result is still true.
    if (ReadItem(ItemFolder(root, group.id) + "/i" + std::to_string(k) + ".desktop", &values))
      items->push_back(values);
  }
  return true;
}

void Sweep(const Root &root) {
  // A missing or read-only store ends here, before RootLock would make the folders.
  if (access(root.Apps().c_str(), W_OK) != 0) return;
  // Under the lock no other process is in the middle of a change, so temporary files and parts
  // without a merge file are leftovers of interrupted ones.
  RootLock lock(root);
  if (!lock.Held()) return;
  std::vector<std::string> live;
  std::string prefix = std::string("tavrik-") + root.Prefix();
  for (const std::string &file : FolderEntries(root.Menus())) {
    // Other programs share this folder, so a temporary file must also carry the ".tavrik-" start
    // to be removed.
    if (IsTemporaryName(file) && file.rfind(".tavrik-", 0) == 0) unlink((root.Menus() + "/" + file).c_str());
    else if (unsigned number = NumberIn(file, prefix, ".menu")) live.push_back(root.Prefix() + std::to_string(number));
  }
  auto isLive = [&](const std::string &id) { return std::find(live.begin(), live.end(), id) != live.end(); };

  // Links of ours in prefixed merge folders: gone with their group, made for the current prefix.
  for (const std::string &folder : PrefixedMergeFolders(root)) {
    for (const std::string &file : FolderEntries(folder)) {
      unsigned number = NumberIn(file, prefix, ".menu");
      struct stat st;
      std::string path = folder + "/" + file;
      // Three conditions protect foreign files: the name has our form, it is a link, and its group
      // is not live.
      if (number && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && !isLive(root.Prefix() + std::to_string(number)))
        unlink(path.c_str());
    }
  }
  for (const std::string &id : live) LinkIntoPrefix(root, id);

  std::string idPrefix(1, root.Prefix());
  for (const std::string &name : FolderEntries(root.Apps())) {
    std::string path = root.Apps() + "/" + name;
    // This folder is the store's own, so the temporary form is enough. The lock file and
    // "next-group" match neither test and stay.
    if (IsTemporaryName(name)) {
      unlink(path.c_str());
    } else if (NumberIn(name, idPrefix, "") != 0) {
      if (!isLive(name)) {
        RemoveTree(path);
        // The tree is gone, so there is nothing inside left to look through.
        continue;
      }
      for (const std::string &inner : FolderEntries(path))
        if (IsTemporaryName(inner)) unlink((path + "/" + inner).c_str());
    }
  }
  for (const std::string &file : FolderEntries(root.Directories())) {
    std::string path = root.Directories() + "/" + file;
    if (IsTemporaryName(file) && file.rfind(".tavrik-", 0) == 0) unlink(path.c_str());
    else if (unsigned number = NumberIn(file, prefix, ".directory"); number && !isLive(root.Prefix() + std::to_string(number)))
      unlink(path.c_str());
  }
  for (const std::string &file : FolderEntries(root.Icons())) {
    std::string path = root.Icons() + "/" + file;
    if (IsTemporaryName(file) && file.rfind(".tavrik-", 0) == 0) {
      unlink(path.c_str());
      continue;
    }
    // tavrik-<id>-i<k>.png: kept while its group lives and its item exists.
    if (file.rfind(prefix, 0) != 0 || file.size() < 5 || file.substr(file.size() - 4) != ".png") continue;
    size_t dash = file.find("-i", prefix.size());
    if (dash == std::string::npos) continue;
    // "tavrik-" is 7 characters long. With the root prefix X, "tavrik-X12-i3.png" has its dash at
    // 10, which gives the id "X12" and the item "i3".
    std::string id = file.substr(7, dash - 7);
    std::string item = file.substr(dash + 1, file.size() - 4 - dash - 1);
    // Both parts must read back as numbers, so a similar name that IconPath could not have built
    // is left alone.
    if (NumberIn(id, idPrefix, "") == 0 || NumberIn(item, "i", "") == 0) continue;
    if (!isLive(id) || access((ItemFolder(root, id) + "/" + item + ".desktop").c_str(), F_OK) != 0)
      unlink(path.c_str());
  }
}

}  // namespace dirarada
