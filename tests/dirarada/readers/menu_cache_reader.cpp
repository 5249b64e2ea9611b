// Lists each submenu of the applications menu as LXDE's menu cache reads it, one line
// "<menu name><TAB><id>, <id>", for the dirarada tests. The library asks its daemon to
// build the cache and waits for it.
#include <menu-cache/menu-cache.h>
#include <stdio.h>

int main(void) {
  // The library itself puts XDG_MENU_PREFIX before the name.
  MenuCache *cache = menu_cache_lookup_sync("applications.menu");
  if (!cache) {
    fprintf(stderr, "menu_cache_reader: cannot load the menu\n");
    return 1;
  }
  MenuCacheDir *root = menu_cache_dup_root_dir(cache);
  if (!root) {
    fprintf(stderr, "menu_cache_reader: the menu has no root\n");
    return 1;
  }
  GSList *subs = menu_cache_dir_list_children(root);
  for (GSList *s = subs; s; s = s->next) {
    MenuCacheItem *sub = MENU_CACHE_ITEM(s->data);
    if (menu_cache_item_get_type(sub) != MENU_CACHE_TYPE_DIR) continue;
    printf("%s\t", menu_cache_item_get_name(sub));
    GSList *items = menu_cache_dir_list_children(MENU_CACHE_DIR(sub));
    const char *separator = "";
    for (GSList *i = items; i; i = i->next) {
      MenuCacheItem *item = MENU_CACHE_ITEM(i->data);
      if (menu_cache_item_get_type(item) != MENU_CACHE_TYPE_APP) continue;
      printf("%s%s", separator, menu_cache_item_get_id(item));
      separator = ", ";
    }
    printf("\n");
    g_slist_free_full(items, (GDestroyNotify)menu_cache_item_unref);
  }
  g_slist_free_full(subs, (GDestroyNotify)menu_cache_item_unref);
  menu_cache_item_unref(MENU_CACHE_ITEM(root));
  menu_cache_unref(cache);
  return 0;
}
