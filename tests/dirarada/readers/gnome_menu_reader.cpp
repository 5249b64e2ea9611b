// Lists each submenu of the applications menu as GNOME's menu library reads it, one line
// "<directory name><TAB><id>, <id>", for the dirarada tests.
#define GMENU_I_KNOW_THIS_IS_UNSTABLE  // the library asks its users to say so
#include <gmenu-tree.h>
#include <stdio.h>

int main(void) {
  GError *error = NULL;
  GMenuTree *tree = gmenu_tree_new("applications.menu", GMENU_TREE_FLAGS_NONE);
  if (!gmenu_tree_load_sync(tree, &error)) {
    fprintf(stderr, "gnome_menu_reader: %s\n", error ? error->message : "cannot load the menu");
    return 1;
  }
  GMenuTreeDirectory *root = gmenu_tree_get_root_directory(tree);
  GMenuTreeIter *iter = gmenu_tree_directory_iter(root);
  GMenuTreeItemType type;
  while ((type = gmenu_tree_iter_next(iter)) != GMENU_TREE_ITEM_INVALID) {
    if (type != GMENU_TREE_ITEM_DIRECTORY) continue;
    GMenuTreeDirectory *sub = gmenu_tree_iter_get_directory(iter);
    printf("%s\t", gmenu_tree_directory_get_name(sub));
    GMenuTreeIter *inner = gmenu_tree_directory_iter(sub);
    const char *separator = "";
    while ((type = gmenu_tree_iter_next(inner)) != GMENU_TREE_ITEM_INVALID) {
      if (type != GMENU_TREE_ITEM_ENTRY) continue;
      GMenuTreeEntry *entry = gmenu_tree_iter_get_entry(inner);
      printf("%s%s", separator, gmenu_tree_entry_get_desktop_file_id(entry));
      separator = ", ";
      gmenu_tree_item_unref(entry);
    }
    printf("\n");
    gmenu_tree_iter_unref(inner);
    gmenu_tree_item_unref(sub);
  }
  gmenu_tree_iter_unref(iter);
  gmenu_tree_item_unref(root);
  g_object_unref(tree);
  return 0;
}
