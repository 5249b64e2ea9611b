// object.cpp: the library's ATK object: its types, the cache of objects by window and by list
// item, and what a reader asks of every object (role, name, parent and children, states,
// relations). Interfaces beyond AtkObject live in interfaces.cpp.
// Sections: kinds; texts and labels; the cache; AtkObject's methods; types.
#include <windows.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "oleacc/accessible.h"
#include "gdi32/gdi_internal.h"
#include "oleacc/oleacc.h"
#include "user32/dialog_internal.h"

namespace oleacc {
namespace {

// --- kinds ----------------------------------------------------------------------------------

std::string ClassOf(HWND hwnd) {
  // The buffer starts empty, so a failed call yields "", which matches no class name and leaves
  // KindOf to decide by style.
  char name[64] = "";
  GetClassName(hwnd, name, sizeof name);
  return name;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// Compares without regard to case, as Windows itself does with class names.
bool Is(const std::string &cls, const char *name) { return lstrcmpi(cls.c_str(), name) == 0; }

// Button types are numbers in the low bits, not flags, so the masked value is compared whole:
// BS_AUTOCHECKBOX (3) contains the bit of BS_DEFPUSHBUTTON (1). Default and owner-drawn buttons
// end up as PushButton.
Kind ButtonKind(DWORD style) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return Kind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return Kind::RadioButton;
    case BS_GROUPBOX:
      return Kind::GroupBox;
    default:
      return Kind::PushButton;
  }
}

// Also decides which statics can name a control: LabelOf accepts a static only if this returns
// Label, so an icon in front of an edit does not name it.
Kind StaticKind(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_ICON:
    case SS_BITMAP:
      return Kind::Icon;
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      return Kind::Label;
    default:
      return Kind::Panel;  // rectangles, frames, etched lines, owner drawing
  }
}

// There is no default case, so a compiler that checks enum switches can point out a Kind added
// without a role. An edit's role is read from its live style, not stored.
AtkRole RoleOf(const Accessible *a) {
  switch (a->kind) {
    case Kind::Application: return ATK_ROLE_APPLICATION;
    case Kind::Frame: return ATK_ROLE_FRAME;
    case Kind::Dialog: return ATK_ROLE_DIALOG;
    case Kind::Alert: return ATK_ROLE_ALERT;
    case Kind::PushButton: return ATK_ROLE_PUSH_BUTTON;
    case Kind::CheckBox: return ATK_ROLE_CHECK_BOX;
    case Kind::RadioButton: return ATK_ROLE_RADIO_BUTTON;
    case Kind::GroupBox: return ATK_ROLE_PANEL;
    case Kind::Edit: return (a->hwnd && (StyleOf(a->hwnd) & ES_MULTILINE)) ? ATK_ROLE_TEXT : ATK_ROLE_ENTRY;
    case Kind::Label: return ATK_ROLE_LABEL;
    case Kind::Icon: return ATK_ROLE_ICON;
    case Kind::List: return ATK_ROLE_LIST;
    case Kind::ListItem: return ATK_ROLE_LIST_ITEM;
    case Kind::ComboBox: return ATK_ROLE_COMBO_BOX;
    case Kind::ScrollBar: return ATK_ROLE_SCROLL_BAR;
    case Kind::StatusBar: return ATK_ROLE_STATUSBAR;
    case Kind::Menu: return ATK_ROLE_MENU;
    case Kind::Panel: return ATK_ROLE_PANEL;
  }
  return ATK_ROLE_UNKNOWN;
}

// A message box is made as a dialog and becomes one once its procedure has its data: a dialog
// is looked at again until then.
void Refine(Accessible *a) {
  // The change goes one way, Dialog to Alert. It is possible on a live object because InterfacesOf
  // gives both kinds the same set, so the GType chosen at creation still fits.
  if (a->kind == Kind::Dialog && a->hwnd && user::IsMessageBox(a->hwnd, nullptr)) a->kind = Kind::Alert;
}

// --- the cache ------------------------------------------------------------------------------

std::map<HWND, Accessible *> windows;
// Keyed by position, not by content: once rows shift, an entry stands for the wrong row until
// ForgetItems drops it. Both maps own the reference that g_object_new returned.
std::map<std::pair<HWND, int>, Accessible *> items;
Accessible *root = nullptr;

// The fields change before the signal goes out, so a listener that queries the object meanwhile
// already finds it defunct. The unref gives up the cache's reference and may free the object, so
// callers erase the map entry first and don't touch the object afterwards.
void MakeDefunct(Accessible *a) {
  a->gone = true;
  a->hwnd = nullptr;
  atk_object_notify_state_change(&a->parent, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(a);
}

// --- children -------------------------------------------------------------------------------

// What the application shows as its windows: top-level windows, but not a combo box's list,
// which is a child of its combo box.
BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM lParam) {
  if (!Is(ClassOf(hwnd), "ComboLBox")) reinterpret_cast<std::vector<HWND> *>(lParam)->push_back(hwnd);
  return TRUE;
}

// RefChild, GetNChildren and GetIndexInParent share this list, so an index from one is valid in
// the others as long as the windows don't change. The order is that of the window siblings.
std::vector<HWND> ChildWindows(const Accessible *a) {
  std::vector<HWND> out;
  if (a->kind == Kind::Application) {
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&out));
    return out;
  }
  // An item's object carries its list's hwnd; without the item test it would report the list's
  // children as its own.
  if (!a->hwnd || a->item >= 0) return out;
  for (HWND c = GetWindow(a->hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  // The drop-down list is not a child in the window tree, so the loop above misses it. It is
  // appended last and thus has the highest index.
  if (a->kind == Kind::ComboBox)
    if (HWND list = ComboList(a->hwnd)) out.push_back(list);
  return out;
}

bool HasItems(const Accessible *a) { return a->kind == Kind::List && a->hwnd && a->item < 0; }

// LB_GETCOUNT answers LB_ERR (-1) on failure, which counts as an empty list here.
int ItemCount(HWND list) {
  LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
  return n > 0 ? static_cast<int>(n) : 0;
}

// --- AtkObject's methods --------------------------------------------------------------------

// Buttons and labels draw '&' as the underline of their mnemonic.
bool MarksMnemonic(const Accessible *a) {
  // The Label case reads the window's style, so GetName calls this only after it has dealt with
  // gone objects, whose hwnd is null.
  switch (a->kind) {
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::GroupBox:
      return true;
    case Kind::Label:
      return !(StyleOf(a->hwnd) & SS_NOPREFIX);
    default:
      return false;
  }
}

// Works the name out again on each call, so a changed caption or label shows at once. The string
// belongs to the object and lasts until the next call that rebuilds it; copy it to keep it.
const gchar *GetName(AtkObject *obj) {
  Accessible *a = AsAccessible(obj);
  if (!a) return nullptr;
  if (obj->name) return obj->name;  // a name set through ATK wins
  std::string name;
  if (a->kind == Kind::Application) {
    char path[MAX_PATH] = "";
    GetModuleFileName(nullptr, path, sizeof path);
    const char *base = std::strrchr(path, '\\');
    name = base ? base + 1 : path;
    // Drops the extension: "app.exe" gives "app". A name whose only dot comes first, such as
    // ".exe", stays whole.
    if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  } else if (a->gone) {
    // Must come before the branches below, which all need a live hwnd.
    name = "";
  } else if (a->kind == Kind::ListItem) {
    name = ItemText(a->hwnd, a->item);
  } else if (a->kind == Kind::Edit || a->kind == Kind::List || a->kind == Kind::ComboBox) {
    // Named by their label; a combo box's edit and list by the combo box's.
    HWND named = a->hwnd;
    // The parts of a combo box have no label beside them, so the search for a label starts from
    // the combo box itself.
    if (HWND combo = ListOwnerCombo(a->hwnd)) named = combo;
    else if (HWND parent = GetParent(a->hwnd); parent && ComboEdit(parent) == a->hwnd) named = parent;
    if (HWND label = LabelOf(named)) name = StripMnemonic(WindowText(label), nullptr);
  } else if (MarksMnemonic(a)) {
    name = StripMnemonic(WindowText(a->hwnd), nullptr);
  } else {
    name = WindowText(a->hwnd);  // a caption or a window of the program's own shows '&' as it is
  }
  // Frees the string that the previous call returned.
  g_free(a->name);
  a->name = g_strdup(name.c_str());
  return a->name;
}

// Returns a borrowed pointer, as ATK expects of get_parent; the cache keeps the reference.
AtkObject *GetParent(AtkObject *obj) {
  Accessible *a = AsAccessible(obj);
  if (!a || a->kind == Kind::Application) return nullptr;
  if (a->gone) return obj->accessible_parent;
  if (a->item >= 0) return ForWindow(a->hwnd);
  // Has to precede the WS_CHILD test: a dropped list is a popup and would otherwise be placed
  // under the application.
  if (HWND combo = ListOwnerCombo(a->hwnd)) return ForWindow(combo);
  // For a popup the Win32 GetParent returns the owner, so it is asked only about real children. An
  // owned dialog therefore hangs under the application, in line with what CollectTopLevel lists.
  if (StyleOf(a->hwnd) & WS_CHILD) return ForWindow(GetParent(a->hwnd));
  return Root();
}

gint GetNChildren(AtkObject *obj) {
  Accessible *a = AsAccessible(obj);
  if (!a || a->gone) return 0;
  if (HasItems(a)) return ItemCount(a->hwnd);
  return static_cast<gint>(ChildWindows(a).size());
}

// Returns a new reference that the caller must release, besides the one the cache holds. A
// negative or too large index gives null.
AtkObject *RefChild(AtkObject *obj, gint i) {
  Accessible *a = AsAccessible(obj);
  if (!a || a->gone || i < 0) return nullptr;
  AtkObject *child = nullptr;
  if (HasItems(a)) {
    // The index is checked against the live count first, because ItemObject would create and cache
    // an object for any number.
    if (i < ItemCount(a->hwnd)) child = &ItemObject(a->hwnd, i)->parent;
  } else {
    std::vector<HWND> kids = ChildWindows(a);
    if (static_cast<size_t>(i) < kids.size()) child = ForWindow(kids[static_cast<size_t>(i)]);
  }
  return child ? static_cast<AtkObject *>(g_object_ref(child)) : nullptr;
}

// For a window this is its place in the parent's ChildWindows list, so RefChild on the parent with
// this index leads back to the same object. -1 means no parent or not found.
gint GetIndexInParent(AtkObject *obj) {
  Accessible *a = AsAccessible(obj);
  if (!a || a->gone || a->kind == Kind::Application) return -1;
  if (a->item >= 0) return a->item;
  Accessible *p = AsAccessible(GetParent(obj));
  if (!p) return -1;
  std::vector<HWND> kids = ChildWindows(p);
  for (size_t k = 0; k < kids.size(); ++k)
    if (kids[k] == a->hwnd) return static_cast<gint>(k);
  return -1;
}

AtkRole GetRole(AtkObject *obj) {
  Accessible *a = AsAccessible(obj);
  if (!a) return ATK_ROLE_UNKNOWN;
  // Looks again before the kind is turned into a role, so a message box that was cached too early
  // as a dialog is reported as an alert.
  Refine(a);
  if (obj->role != ATK_ROLE_UNKNOWN && obj->role != ATK_ROLE_INVALID) return obj->role;  // set through ATK
  return RoleOf(a);
}

// IsWindowEnabled knows only a window's own flag, so the ancestors are checked too: an enabled
// button in a disabled dialog counts as disabled. The walk ends at the first window without
// WS_CHILD, so an owner's state doesn't matter.
bool Enabled(HWND hwnd) {
  for (HWND w = hwnd; w; w = (StyleOf(w) & WS_CHILD) ? GetParent(w) : nullptr)
    if (!IsWindowEnabled(w)) return false;
  return true;
}

void AddItemStates(Accessible *a, AtkStateSet *set) {
  HWND list = a->hwnd;
  atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
  if (Enabled(list)) {
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
  }
  // Tested with > 0 because LB_ERR is -1 and would pass as true.
  if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(a->item), 0) > 0) atk_state_set_add_state(set, ATK_STATE_SELECTED);
  if (Enabled(list)) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
  if (GetFocus() == list && SendMessage(list, LB_GETCARETINDEX, 0, 0) == a->item)
    atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  atk_state_set_add_state(set, ATK_STATE_VISIBLE);
  RECT item{}, client{};
  // Showing means that some part of the row lies within the client area. With a client height of
  // 100, a row from 90 to 106 shows, while one from 100 to 116 does not.
  if (IsWindowVisible(list) && SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(a->item), reinterpret_cast<LPARAM>(&item)) != LB_ERR &&
      GetClientRect(list, &client) && item.bottom > client.top && item.top < client.bottom)
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
}

bool Focusable(const Accessible *a) {
  switch (a->kind) {
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::Edit:
    case Kind::List:
    case Kind::ComboBox:
      return true;
    case Kind::ScrollBar:
      return (StyleOf(a->hwnd) & WS_TABSTOP) != 0;
    default:
      return false;
  }
}

// The caller owns the returned set, which is never null. Gone objects, the application and list
// items leave early, so the code after them can rely on a window of the object's own.
AtkStateSet *RefStateSet(AtkObject *obj) {
  AtkStateSet *set = atk_state_set_new();
  Accessible *a = AsAccessible(obj);
  if (!a) return set;
  if (a->gone) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  if (a->kind == Kind::Application) return set;
  if (a->item >= 0) {
    AddItemStates(a, set);
    return set;
  }
  Refine(a);
  HWND h = a->hwnd;
  DWORD style = StyleOf(h);
  bool enabled = Enabled(h);
  if (enabled) {
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
  }
  // VISIBLE is the window's own style bit, while SHOWING below also needs visible ancestors. A
  // control on a hidden page is thus VISIBLE but not SHOWING.
  if (style & WS_VISIBLE) atk_state_set_add_state(set, ATK_STATE_VISIBLE);
  // A minimized window still passes IsWindowVisible, hence the extra test on the top-level window.
  if (IsWindowVisible(h) && !IsIconic(GetAncestor(h, GA_ROOT))) atk_state_set_add_state(set, ATK_STATE_SHOWING);
  if (enabled && Focusable(a)) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
  if (GetFocus() == h) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  switch (a->kind) {
    case Kind::Frame:
    case Kind::Dialog:
    case Kind::Alert:
      if (GetActiveWindow() == h) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
      // A dialog counts as modal while its owner is disabled, which is what a modal loop does to
      // the owner; a modeless dialog leaves it enabled.
      if (a->kind == Kind::Alert || (a->kind == Kind::Dialog && GetWindow(h, GW_OWNER) &&
                                     !IsWindowEnabled(GetWindow(h, GW_OWNER))))
        atk_state_set_add_state(set, ATK_STATE_MODAL);
      if (IsIconic(h)) atk_state_set_add_state(set, ATK_STATE_ICONIFIED);
      break;
    case Kind::PushButton:
      // Compared as a whole number after masking, since other button types contain the same bit.
      if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) atk_state_set_add_state(set, ATK_STATE_DEFAULT);
      if (SendMessage(h, BM_GETSTATE, 0, 0) & BST_PUSHED) atk_state_set_add_state(set, ATK_STATE_PRESSED);
      break;
    case Kind::CheckBox:
    case Kind::RadioButton: {
      atk_state_set_add_state(set, ATK_STATE_CHECKABLE);
      LRESULT check = SendMessage(h, BM_GETCHECK, 0, 0);
      if (check == BST_CHECKED) atk_state_set_add_state(set, ATK_STATE_CHECKED);
      if (check == BST_INDETERMINATE) atk_state_set_add_state(set, ATK_STATE_INDETERMINATE);
      break;
    }
    case Kind::Edit:
      if (!(style & ES_READONLY) && enabled) atk_state_set_add_state(set, ATK_STATE_EDITABLE);
      atk_state_set_add_state(set, (style & ES_MULTILINE) ? ATK_STATE_MULTI_LINE : ATK_STATE_SINGLE_LINE);
      break;
    case Kind::List:
      if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) atk_state_set_add_state(set, ATK_STATE_MULTISELECTABLE);
      break;
    case Kind::ComboBox:
      if (SendMessage(h, CB_GETDROPPEDSTATE, 0, 0)) atk_state_set_add_state(set, ATK_STATE_EXPANDED);
      atk_state_set_add_state(set, ATK_STATE_EXPANDABLE);
      // Focus within the combo box's edit also counts as the combo box's, so both objects can
      // report FOCUSED.
      if (HWND edit = ComboEdit(h); edit && GetFocus() == edit) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
      break;
    case Kind::ScrollBar:
      // SBS_HORZ is 0 and can't be tested for; a missing SBS_VERT means horizontal.
      atk_state_set_add_state(set, (style & SBS_VERT) ? ATK_STATE_VERTICAL : ATK_STATE_HORIZONTAL);
      break;
    case Kind::Label:
    case Kind::StatusBar:
      break;
    default:
      break;
  }
  return set;
}

// Must match the kinds that GetName names by their label, or names and relations would disagree.
bool NamedByLabel(Kind kind) { return kind == Kind::Edit || kind == Kind::List || kind == Kind::ComboBox; }

// The control that a label names: the next sibling, if that one takes its name from it (a
// button after a label has its own name: the label then stands alone, as a message box's text).
HWND LabelTarget(HWND label) {
  // Asking LabelOf in the other direction keeps the relation mutual: a label points to a control
  // exactly when that control points back.
  HWND next = GetWindow(label, GW_HWNDNEXT);
  return next && NamedByLabel(KindOf(next)) && LabelOf(next) == label ? next : nullptr;
}

AtkRelationSet *RefRelationSet(AtkObject *obj) {
  AtkRelationSet *set = atk_relation_set_new();
  Accessible *a = AsAccessible(obj);
  if (!a || a->gone || !a->hwnd || a->item >= 0) return set;
  HWND other = nullptr;
  AtkRelationType type = ATK_RELATION_NULL;
  if (NamedByLabel(a->kind)) {
    other = LabelOf(a->hwnd);
    type = ATK_RELATION_LABELLED_BY;
  } else if (a->kind == Kind::Label) {
    other = LabelTarget(a->hwnd);
    type = ATK_RELATION_LABEL_FOR;
  }
  // ForWindow may create the other object here, so a relation can be followed even to a control
  // nobody has asked about yet.
  if (AtkObject *target = other ? ForWindow(other) : nullptr) {
    AtkRelation *relation = atk_relation_new(&target, 1, type);
    // The set takes its own reference, so the local one is dropped next.
    atk_relation_set_add(set, relation);
    g_object_unref(relation);
  }
  return set;
}

// Frees only what this type added, then chains up so that ATK releases its own fields. The name
// freed here is separate from AtkObject's.
void Finalize(GObject *obj) {
  auto *a = reinterpret_cast<Accessible *>(obj);
  g_free(a->name);
  g_free(a->text);
  G_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->finalize(obj);
}

// --- types ----------------------------------------------------------------------------------

void ClassInit(gpointer klass, gpointer) {
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  auto *k = ATK_OBJECT_CLASS(klass);
  k->get_name = GetName;
  k->get_parent = GetParent;
  k->get_n_children = GetNChildren;
  k->ref_child = RefChild;
  k->get_index_in_parent = GetIndexInParent;
  k->get_role = GetRole;
  k->ref_state_set = RefStateSet;
  k->ref_relation_set = RefRelationSet;
}

// Serves both TypeFor, as a cache, and AsAccessible, as the list of types it accepts. Entries
// stay, because a static GType can't be unregistered.
std::map<unsigned, GType> types;

}  // namespace

// In GObject interfaces belong to the type, not the instance, so each combination of interface
// bits needs a type of its own. Kinds with equal sets share one, as PushButton and ComboBox do.
GType TypeFor(unsigned interfaces) {
  auto it = types.find(interfaces);
  if (it != types.end()) return it->second;
  GTypeInfo info{};
  info.class_size = sizeof(AtkObjectClass);
  info.class_init = ClassInit;
  info.instance_size = sizeof(Accessible);
  // Type names must be unique in the process, so the interface bits become part of the name.
  gchar *name = g_strdup_printf("OleaccAccessible%u", interfaces);
  GType type = g_type_register_static(ATK_TYPE_OBJECT, name, &info, GTypeFlags(0));
  g_free(name);
  // Done before the type is returned, so the interfaces are in place before the first instance
  // exists.
  AddInterfaces(type, interfaces);
  types[interfaces] = type;
  return type;
}

// The checked cast used at the entry of the ATK methods. It matches exact types, so an object from
// elsewhere, or of a type derived from one of these, gives null.
Accessible *AsAccessible(AtkObject *obj) {
  if (!obj) return nullptr;
  GType type = G_OBJECT_TYPE(obj);
  for (const auto &[bits, t] : types)
    if (t == type) return reinterpret_cast<Accessible *>(obj);
  return nullptr;
}

Kind KindOf(HWND hwnd) {
  std::string cls = ClassOf(hwnd);
  DWORD style = StyleOf(hwnd);
  if (Is(cls, "Button")) return ButtonKind(style);
  if (Is(cls, "Edit")) return Kind::Edit;
  if (Is(cls, "Static")) return StaticKind(style);
  if (Is(cls, "ListBox") || Is(cls, "ComboLBox")) return Kind::List;
  if (Is(cls, "ComboBox")) return Kind::ComboBox;
  if (Is(cls, "ScrollBar")) return Kind::ScrollBar;
  if (Is(cls, "msctls_statusbar32")) return Kind::StatusBar;  // the platform's own status bar
  if (Is(cls, "#32768")) return Kind::Menu;                  // a popup menu's window (its items are left out)
  // Comes before the dialog tests, so a dialog embedded as a child, such as a page, is a Panel and
  // not a Dialog.
  if (style & WS_CHILD) return Kind::Panel;
  // Tested ahead of "#32770" because a message box is itself a dialog and would stop there.
  if (user::IsMessageBox(hwnd, nullptr)) return Kind::Alert;
  if (Is(cls, "#32770")) return Kind::Dialog;
  return Kind::Frame;
}

unsigned InterfacesOf(Kind kind) {
  switch (kind) {
    case Kind::Application: return 0;
    case Kind::Frame:
    case Kind::Dialog:
    case Kind::Alert: return kComponent | kWindow;
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::RadioButton: return kComponent | kAction;
    case Kind::Edit: return kComponent | kText | kEditableText;
    case Kind::Label: return kComponent | kText;
    case Kind::List: return kComponent | kSelection;
    case Kind::ListItem: return kComponent;
    case Kind::ComboBox: return kComponent | kAction;
    case Kind::ScrollBar: return kComponent | kValue;
    default: return kComponent;
  }
}

// Pass -1 as item for anything but a list row; code elsewhere takes item >= 0 to mean a row. The
// unknown role lets GetRole compute one until ATK sets another. The caller receives the only
// reference.
Accessible *NewAccessible(Kind kind, HWND hwnd, int item) {
  auto *a = static_cast<Accessible *>(g_object_new(TypeFor(InterfacesOf(kind)), nullptr));
  a->hwnd = hwnd;
  a->item = item;
  a->kind = kind;
  a->parent.role = ATK_ROLE_UNKNOWN;
  atk_object_initialize(&a->parent, nullptr);
  return a;
}

AtkObject *Root() {
  if (!root) root = NewAccessible(Kind::Application, nullptr, -1);
  return &root->parent;
}

// Returns a borrowed pointer and creates the object on first request. IsWindow is asked before the
// cache, so a dead handle gives null even if its entry is still there.
AtkObject *ForWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  if (Accessible *a = CachedWindow(hwnd)) return &a->parent;
  Accessible *a = NewAccessible(KindOf(hwnd), hwnd, -1);
  windows[hwnd] = a;
  // What a text change removed is told from the text as it was first seen.
  if (a->kind == Kind::Edit) a->text = g_strdup(WindowText(hwnd).c_str());
  // Keeps the text as the name shows it, without mnemonic marks. It is copied because GetName
  // frees its string when it next rebuilds the name.
  if (a->kind == Kind::Label) a->text = g_strdup(GetName(&a->parent));
  return &a->parent;
}

Accessible *CachedWindow(HWND hwnd) {
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second;
}

// Does not check the index; the caller must. The list's hwnd is stored in the item, which has no
// window of its own.
Accessible *ItemObject(HWND list, int index) {
  auto key = std::make_pair(list, index);
  auto it = items.find(key);
  if (it != items.end()) return it->second;
  Accessible *a = NewAccessible(Kind::ListItem, list, index);
  items[key] = a;
  return a;
}

// Rows below from keep their objects. With from = 3, rows 0 to 2 stay and any cached row from 3 on
// becomes defunct.
void ForgetItems(HWND list, int from) {
  for (auto it = items.begin(); it != items.end();) {
    if (it->first.first != list || it->first.second < from) {
      ++it;
      continue;
    }
    Accessible *a = it->second;
    it = items.erase(it);
    MakeDefunct(a);
  }
}

void ForgetWindow(HWND hwnd) {
  // Runs before the lookup, so cached rows go even if the list window itself has no object.
  ForgetItems(hwnd);
  auto it = windows.find(hwnd);
  if (it == windows.end()) return;
  Accessible *a = it->second;
  windows.erase(it);
  // A gone object keeps answering for its parent, which it can no longer work out.
  if (AtkObject *parent = GetParent(&a->parent)) atk_object_set_parent(&a->parent, parent);
  // Comes last, because it clears the hwnd that GetParent above depends on and may free the
  // object.
  MakeDefunct(a);
}

// --- texts and labels -----------------------------------------------------------------------

std::string WindowText(HWND hwnd) {
  // The reported length can exceed the real one, so the text is cut to what was actually copied.
  // The extra character holds the terminator.
  int n = GetWindowTextLength(hwnd);
  if (n <= 0) return "";
  std::string text(static_cast<size_t>(n) + 1, '\0');
  n = GetWindowText(hwnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

// An owner-drawn item without a text of its own: what its owner draws for it, drawn on a
// memory DC that keeps the text (the owner's WM_DRAWITEM, as when the list paints).
std::string DrawnItemText(HWND list, int index) {
  RECT rc{};
  if (SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc)) == LB_ERR) return "";
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return "";
  HGDIOBJ oldFont = nullptr;
  if (auto font = reinterpret_cast<HFONT>(SendMessage(list, WM_GETFONT, 0, 0))) oldFont = SelectObject(dc, font);
  std::string text;
  // From here the DC adds drawn text to the local string; logging is switched off again below,
  // before that string goes out of scope.
  gdi::LogText(dc, &text);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
  dis.itemID = static_cast<UINT>(index);
  dis.itemAction = ODA_DRAWENTIRE;
  if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0) dis.itemState |= ODS_SELECTED;
  dis.hwndItem = list;
  dis.hDC = dc;
  dis.rcItem = rc;
  dis.itemData = static_cast<ULONG_PTR>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  // Sent to the list's parent, which is the window that handles WM_DRAWITEM, with the control's ID
  // as wParam. The owner runs its normal drawing code, and the selected state is passed as in real
  // painting.
  SendMessage(GetParent(list), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  gdi::LogText(dc, nullptr);
  // The font belongs to the list, so it is taken out of the DC before the DC is deleted.
  if (oldFont) SelectObject(dc, oldFont);
  DeleteDC(dc);
  return text;
}

std::string ItemText(HWND list, int index) {
  DWORD style = StyleOf(list);
  bool ownerDrawn = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  // Without LBS_HASSTRINGS such a list stores only item data, and LB_GETTEXT would return that
  // value instead of characters.
  if (ownerDrawn && !(style & LBS_HASSTRINGS)) return DrawnItemText(list, index);
  LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n == LB_ERR || n <= 0) return "";
  std::string text(static_cast<size_t>(n) + 1, '\0');
  n = SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

// "&Save" gives "Save" with mnemonic 'S'; "Tom && &Jerry" gives "Tom & Jerry" with 'J'. A doubled
// mark becomes a plain '&', a lone one at the end vanishes, and only the first marked character is
// reported. Pass null if the mnemonic isn't needed.
std::string StripMnemonic(const std::string &text, char *mnemonic) {
  std::string out;
  if (mnemonic) *mnemonic = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (i + 1 < text.size() && mnemonic && !*mnemonic) {
      *mnemonic = text[i + 1];
    }
  }
  return out;
}

// Only the sibling directly in front counts, so inserting a control between a label and its edit
// takes away the edit's name.
HWND LabelOf(HWND hwnd) {
  if (!hwnd || !(StyleOf(hwnd) & WS_CHILD)) return nullptr;
  HWND prev = GetWindow(hwnd, GW_HWNDPREV);
  return prev && Is(ClassOf(prev), "Static") && StaticKind(StyleOf(prev)) == Kind::Label ? prev : nullptr;
}

HWND ComboEdit(HWND combo) {
  COMBOBOXINFO info{};
  // GetComboBoxInfo fails unless the size is filled in.
  info.cbSize = sizeof info;
  return Is(ClassOf(combo), "ComboBox") && GetComboBoxInfo(combo, &info) ? info.hwndItem : nullptr;
}

HWND ComboList(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  return Is(ClassOf(combo), "ComboBox") && GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
}

// A dropped list is a top-level popup; the combo box it belongs to is the one whose list it is.
BOOL CALLBACK CheckCombo(HWND hwnd, LPARAM lParam) {
  // The pair carries the list searched for in first and the combo box found in second, which stays
  // null until there is a match.
  auto *search = reinterpret_cast<std::pair<HWND, HWND> *>(lParam);
  // ComboList gives null for anything but a combo box, and ListOwnerCombo never searches for null,
  // so other windows can't match.
  if (ComboList(hwnd) != search->first) return TRUE;
  search->second = hwnd;
  return FALSE;
}

BOOL CALLBACK SearchTopLevel(HWND hwnd, LPARAM lParam) {
  EnumChildWindows(hwnd, CheckCombo, lParam);  // every descendant
  // FALSE stops the outer enumeration too, once the inner one has found the combo box.
  return reinterpret_cast<std::pair<HWND, HWND> *>(lParam)->second ? FALSE : TRUE;
}

HWND ListOwnerCombo(HWND list) {
  // The class test spares ordinary controls the walk over all windows below, which matters because
  // GetName and GetParent call this for each query.
  if (!list || !Is(ClassOf(list), "ComboLBox")) return nullptr;
  std::pair<HWND, HWND> search{list, nullptr};
  EnumWindows(SearchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

}  // namespace oleacc
