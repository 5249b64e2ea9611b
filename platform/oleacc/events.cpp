// events.cpp: the layer's WinEvents (user32's NotifyWinEvent) as ATK signals: focus, names,
// text inserted and removed, states, children added and removed, windows made, destroyed,
// activated and deactivated. An object nobody has asked for yet gets no signal, except where
// a reader must hear of it (focus, new top-level windows).
#include <windows.h>

#include <string>

#include "oleacc/accessible.h"
#include "oleacc/oleacc.h"

namespace oleacc {
namespace {

AtkObject *focused = nullptr;  // the object last reported focused (a reference)
HWND activeWindow = nullptr;

AtkObject *Cached(HWND hwnd) {
  Accessible *a = CachedWindow(hwnd);
  return a ? &a->parent : nullptr;
}

bool IsTopLevel(HWND hwnd) { return !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD); }

bool IsWindowKind(Kind k) { return k == Kind::Frame || k == Kind::Dialog || k == Kind::Alert; }

void SetFocused(AtkObject *obj) {
  if (obj == focused) return;
  if (focused) {
    atk_object_notify_state_change(focused, ATK_STATE_FOCUSED, FALSE);
    g_object_unref(focused);
  }
  focused = obj ? static_cast<AtkObject *>(g_object_ref(obj)) : nullptr;
  if (!obj) return;
  atk_object_notify_state_change(obj, ATK_STATE_FOCUSED, TRUE);
}

// What the text lost and gained, as one removal and one insertion between a common start and
// end (what a single edit does).
void ReportTextChange(Accessible *a, const std::string &now) {
  std::string before = a->text ? a->text : "";
  g_free(a->text);
  a->text = g_strdup(now.c_str());
  if (before == now) return;
  size_t head = 0;
  while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
  while (head > 0 && (static_cast<unsigned char>(before[head]) & 0xC0) == 0x80) --head;  // whole characters
  size_t tail = 0;
  while (tail < before.size() - head && tail < now.size() - head &&
         before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
    ++tail;
  while (tail > 0 && (static_cast<unsigned char>(before[before.size() - tail]) & 0xC0) == 0x80) --tail;
  gint at = static_cast<gint>(g_utf8_strlen(before.c_str(), static_cast<gssize>(head)));
  std::string removed = before.substr(head, before.size() - head - tail);
  std::string added = now.substr(head, now.size() - head - tail);
  if (!removed.empty())
    g_signal_emit_by_name(a, "text-remove", at, static_cast<gint>(g_utf8_strlen(removed.c_str(), -1)), removed.c_str());
  if (!added.empty())
    g_signal_emit_by_name(a, "text-insert", at, static_cast<gint>(g_utf8_strlen(added.c_str(), -1)), added.c_str());
}

void ChildAdded(HWND hwnd) {
  AtkObject *parent = IsTopLevel(hwnd) ? Root() : Cached(GetParent(hwnd));
  if (!parent) return;
  AtkObject *child = ForWindow(hwnd);
  gint index = atk_object_get_index_in_parent(child);
  g_signal_emit_by_name(parent, "children-changed::add", index, child);
  if (IsTopLevel(hwnd) && IsWindowKind(AsAccessible(child)->kind)) g_signal_emit_by_name(child, "create");
}

void ChildRemoved(HWND hwnd) {
  Accessible *a = CachedWindow(hwnd);
  if (a) {
    AtkObject *obj = &a->parent;
    AtkObject *parent = IsTopLevel(hwnd) ? Root() : Cached(GetParent(hwnd));
    if (parent) g_signal_emit_by_name(parent, "children-changed::remove", atk_object_get_index_in_parent(obj), obj);
    if (IsWindowKind(a->kind) && IsTopLevel(hwnd)) g_signal_emit_by_name(obj, "destroy");
    if (obj == focused) SetFocused(nullptr);
  }
  if (activeWindow == hwnd) activeWindow = nullptr;
  ForgetWindow(hwnd);
}

void ItemAdded(HWND list, int index) {
  ForgetItems(list, index);
  if (AtkObject *obj = Cached(list))
    g_signal_emit_by_name(obj, "children-changed::add", index, &ItemObject(list, index)->parent);
}

void ItemRemoved(HWND list, int index) {
  AtkObject *obj = Cached(list);
  Accessible *item = obj ? ItemObject(list, index) : nullptr;
  if (item) g_object_ref(item);
  ForgetItems(list, index);
  if (!obj) return;
  g_signal_emit_by_name(obj, "children-changed::remove", index, item);
  g_object_unref(item);
}

void ItemsReset(HWND list) {
  ForgetItems(list);
  if (AtkObject *obj = Cached(list)) g_signal_emit_by_name(obj, "children-changed::remove", 0, nullptr);
}

void SelectionChanged(HWND list, int index) {
  AtkObject *obj = Cached(list);
  if (!obj) return;
  if (index >= 0) {
    gboolean selected = SendMessage(list, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
    atk_object_notify_state_change(&ItemObject(list, index)->parent, ATK_STATE_SELECTED, selected);
  }
  g_signal_emit_by_name(obj, "selection-changed");
}

// The focus on a window, or (idChild > 0) on a list's item: a list's focused item is its
// active descendant.
void Focused(HWND hwnd, LONG idChild) {
  if (GetFocus() != hwnd) return;  // stale: the focus moved on while this was reported
  AtkObject *obj = ForWindow(hwnd);
  Accessible *a = AsAccessible(obj);
  if (!a) return;
  if (idChild <= 0) SetFocused(obj);
  if (a->kind != Kind::List) return;
  LRESULT count = SendMessage(hwnd, LB_GETCOUNT, 0, 0);
  int caret = idChild > 0 ? idChild - 1 : static_cast<int>(SendMessage(hwnd, LB_GETCARETINDEX, 0, 0));
  if (caret < 0 || caret >= count) return;
  AtkObject *item = &ItemObject(hwnd, caret)->parent;
  atk_object_notify_state_change(item, ATK_STATE_FOCUSED, TRUE);
  g_signal_emit_by_name(obj, "active-descendant-changed", item);
}

void Shown(HWND hwnd, bool visible) {
  AtkObject *obj = Cached(hwnd);
  if (!obj) return;
  atk_object_notify_state_change(obj, ATK_STATE_VISIBLE, visible);
  atk_object_notify_state_change(obj, ATK_STATE_SHOWING, visible && IsWindowVisible(hwnd));
}

void StateChanged(HWND hwnd, LONG idObject) {
  AtkObject *obj = Cached(hwnd);
  if (!obj) return;
  Accessible *a = AsAccessible(obj);
  if (idObject == OBJID_CLIENT && (a->kind == Kind::CheckBox || a->kind == Kind::RadioButton)) {
    atk_object_notify_state_change(obj, ATK_STATE_CHECKED, SendMessage(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
    return;
  }
  if (obj == focused && GetFocus() != hwnd) SetFocused(nullptr);  // disabling took the focus away
  gboolean enabled = IsWindowEnabled(hwnd);
  atk_object_notify_state_change(obj, ATK_STATE_ENABLED, enabled);
  atk_object_notify_state_change(obj, ATK_STATE_SENSITIVE, enabled);
}

void NameChanged(HWND hwnd) {
  AtkObject *obj = Cached(hwnd);
  if (!obj) return;
  Accessible *a = AsAccessible(obj);
  g_object_notify(G_OBJECT(obj), "accessible-name");
  if (a->kind == Kind::Label) ReportTextChange(a, atk_object_get_name(obj));
}

void ValueChanged(HWND hwnd) {
  Accessible *a = CachedWindow(hwnd);
  if (a && a->kind == Kind::Edit) ReportTextChange(a, WindowText(hwnd));
}

void Activated(HWND hwnd) {
  HWND old = activeWindow;
  activeWindow = hwnd;
  if (old && old != hwnd)
    if (AtkObject *was = Cached(old)) {
      atk_object_notify_state_change(was, ATK_STATE_ACTIVE, FALSE);
      g_signal_emit_by_name(was, "deactivate");
    }
  AtkObject *obj = ForWindow(hwnd);
  if (!obj || !IsWindowKind(AsAccessible(obj)->kind)) return;
  atk_object_notify_state_change(obj, ATK_STATE_ACTIVE, TRUE);
  g_signal_emit_by_name(obj, "activate");
}

}  // namespace

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD, DWORD) {
  if (!hwnd) return;
  switch (event) {
    case EVENT_OBJECT_CREATE:
      if (idChild > 0) ItemAdded(hwnd, idChild - 1);
      else if (idObject == OBJID_WINDOW) ChildAdded(hwnd);
      break;
    case EVENT_OBJECT_DESTROY:
      if (idChild > 0) ItemRemoved(hwnd, idChild - 1);
      else if (idObject == OBJID_WINDOW) ChildRemoved(hwnd);
      break;
    case EVENT_OBJECT_REORDER: ItemsReset(hwnd); break;
    case EVENT_OBJECT_SELECTION:
    case EVENT_OBJECT_SELECTIONADD:
    case EVENT_OBJECT_SELECTIONREMOVE: SelectionChanged(hwnd, idChild - 1); break;
    case EVENT_OBJECT_SHOW: Shown(hwnd, true); break;
    case EVENT_OBJECT_HIDE: Shown(hwnd, false); break;
    case EVENT_OBJECT_FOCUS: Focused(hwnd, idChild); break;
    case EVENT_OBJECT_STATECHANGE: StateChanged(hwnd, idObject); break;
    case EVENT_OBJECT_NAMECHANGE: NameChanged(hwnd); break;
    case EVENT_OBJECT_VALUECHANGE: ValueChanged(hwnd); break;
    case EVENT_SYSTEM_FOREGROUND: Activated(hwnd); break;
    default: break;
  }
}

}  // namespace oleacc
