// The desktop-menu store behind Program Manager's groups: a group is a submenu of the
// freedesktop.org Applications menu, an item a desktop entry in that submenu's category.
//
// Per root (personal or common), with D its data folder and C its config folder:
//   C/menus/applications-merged/tavrik-<id>.menu     the submenu; the group exists while it does
//   D/desktop-directories/tavrik-<id>.directory      its name (exactly, in X-Tavrik-Name)
//   D/applications/tavrik/<id>/i<k>.desktop           its items, in the order of k
//   D/icons/hicolor/32x32/apps/tavrik-<id>-i<k>.png   an item's icon
//   D/applications/tavrik/.lock, next-group                  the lock and the group counter
//   C/menus/<prefix>applications-merged/tavrik-<id>.menu  a link to the submenu, for the
//       desktops that read a prefixed merge folder ($XDG_MENU_PREFIX)
// Every change holds the root's lock; every file is written to a temporary file in its own
// folder, flushed and renamed into place, and the folder flushed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dirarada {

struct Root {
  bool common = false;
  std::string data;    // D
  std::string config;  // C

  char Prefix() const { return common ? 'c' : 'u'; }
  std::string Apps() const { return data + "/applications/tavrik"; }
  std::string Directories() const { return data + "/desktop-directories"; }
  std::string Menus() const { return config + "/menus/applications-merged"; }
  std::string Icons() const { return data + "/icons/hicolor/32x32/apps"; }
};

// The personal root ($XDG_DATA_HOME, $XDG_CONFIG_HOME) and the common root (the first
// absolute entries of $XDG_DATA_DIRS, never /usr/share, and of $XDG_CONFIG_DIRS).
Root PersonalRoot();
Root CommonRoot();
// True when the root's folders exist or can be made, and can be written.
bool RootWritable(const Root &root);

struct Group {
  std::string id;    // "u3", "c1"
  unsigned number = 0;
  std::string name;  // exactly as created
};

// The groups of a root in id order.
std::vector<Group> ListGroups(const Root &root);
// Finds a group by name without regard to case.
bool FindGroup(const Root &root, std::string_view name, Group *group);

// The nine values of an item as the add-item command carries them, and what follows.
struct ItemValues {
  std::string cmdLine, name, iconPath, iconIndex, x, y, startDir, hotKey, minimized;
};

// What adding an item writes beside the values: the Exec argument list, the POSIX startup
// folder (empty: none), and the icon's ARGB pixels (empty: none).
struct ItemLaunch {
  std::vector<std::string> argv;
  std::string path;
  std::vector<unsigned> iconArgb;  // 32 x 32
  std::string iconName;            // an icon of the installed themes, when there are no pixels
};

// Changes; each returns false and leaves the store as it was (or with only unreferenced
// files that the next sweep removes) when it cannot be carried out.
bool CreateGroup(const Root &root, std::string_view name, Group *group);
bool DeleteGroup(const Root &root, const Group &group);
bool AddItem(const Root &root, const Group &group, const ItemValues &values, const ItemLaunch &launch);

// The values of a group's items, in the order they were added.
bool ReadItems(const Root &root, const Group &group, std::vector<ItemValues> *items);

// Removes what an interrupted change left behind: files of ours that no menu file lists,
// temporary files, icons of items that are gone and links to menu files that are gone; and
// links every group into the merge folder of the current $XDG_MENU_PREFIX.
void Sweep(const Root &root);

// The files of a group, its item numbers in order, and the text of its merge file.
std::string MenuFile(const Root &root, const std::string &id);
std::string DirectoryFile(const Root &root, const std::string &id);
std::string ItemFile(const Root &root, const std::string &id, unsigned k);
std::vector<unsigned> ItemNumbersOf(const Root &root, const std::string &id);
std::string MergeFileText(const std::string &id);

// $XDG_MENU_PREFIX when it is a plain name ("gnome-", "xfce-"), else empty; and every
// prefixed merge folder that exists in the root ("C/menus/gnome-applications-merged").
std::string MenuPrefix();
std::vector<std::string> PrefixedMergeFolders(const Root &root);

// Fault injection for tests: called with the name of each step of a change just before it.
using StepHook = void (*)(const char *step);
void SetStepHook(StepHook hook);

}  // namespace dirarada
