// Lists each submenu of the applications menu as Xfce's menu library reads it, one line
// "<menu name><TAB><id>, <id>", for the dirarada tests.
#include <garcon/garcon.h>
#include <stdio.h>

int main(void) {
  GError *error = NULL;
  // The applications menu, found by XDG_MENU_PREFIX under the XDG config folders.
  GarconMenu *menu = garcon_menu_new_applications();
  if (!garcon_menu_load(menu, NULL, &error)) {
    fprintf(stderr, "garcon_menu_reader: %s\n", error ? error->message : "cannot load the menu");
    return 1;
  }
  GList *subs = garcon_menu_get_menus(menu);
  for (GList *s = subs; s; s = s->next) {
    GarconMenu *sub = GARCON_MENU(s->data);
    printf("%s\t", garcon_menu_element_get_name(GARCON_MENU_ELEMENT(sub)));
    GList *items = garcon_menu_get_items(sub);
    const char *separator = "";
    for (GList *i = items; i; i = i->next) {
      printf("%s%s", separator, garcon_menu_item_get_desktop_id(GARCON_MENU_ITEM(i->data)));
      separator = ", ";
    }
    printf("\n");
    g_list_free(items);
  }
  g_list_free(subs);
  g_object_unref(menu);
  return 0;
}
