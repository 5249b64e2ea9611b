// menu.cpp: menu objects (items with flags, ids, text and submenus) and the per-window system
// menu. Menus are data here: no menu bar is drawn, and TrackPopupMenu is not available yet
// (it fails with ERROR_CALL_NOT_IMPLEMENTED).
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "user32/user_internal.h"
#include "user32/window_internal.h"

namespace user {
namespace {

struct Item {
  UINT flags = 0;  // MF_ state and type bits
  UINT_PTR id = 0;
  std::string text;
  HMENU submenu = nullptr;
};

struct Menu {
  std::vector<Item> items;
  bool popup = false;
  HWND systemOf = nullptr;  // the window whose system menu this is
};

struct Slot {
  Menu *menu = nullptr;
  uint16_t generation = 1;
};
std::vector<Slot> slots;

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

HMENU NewMenu(bool popup) {
  for (size_t i = 0; i < slots.size(); ++i)
    if (!slots[i].menu) {
      slots[i].menu = new Menu;
      slots[i].menu->popup = popup;
      return reinterpret_cast<HMENU>((static_cast<uintptr_t>(slots[i].generation) << 16) | (i + 1));
    }
  if (slots.size() >= 0xFFFF) return nullptr;
  slots.push_back(Slot{new Menu, 1});
  slots.back().menu->popup = popup;
  return reinterpret_cast<HMENU>((static_cast<uintptr_t>(1) << 16) | slots.size());
}

Menu *Get(HMENU h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  size_t index = (v & 0xFFFF);
  if (v > 0x7FFFFFFF || index == 0 || index > slots.size()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  Slot &s = slots[index - 1];
  if (!s.menu || s.generation != static_cast<uint16_t>(v >> 16)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return s.menu;
}

void Free(HMENU h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  Slot &s = slots[(v & 0xFFFF) - 1];
  for (Item &i : s.menu->items)
    if (i.submenu && Get(i.submenu)) Free(i.submenu);
  delete s.menu;
  s.menu = nullptr;
  s.generation = static_cast<uint16_t>(((s.generation + 1) & 0x7FFF) | 0);
  if (!s.generation) s.generation = 1;
}

// The item named by id (searching submenus) or position; `owner` gets the menu holding it.
Item *Find(Menu *m, UINT which, UINT flags, Menu **owner, size_t *index) {
  if (flags & MF_BYPOSITION) {
    if (which >= m->items.size()) return nullptr;
    *owner = m;
    *index = which;
    return &m->items[which];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item &it = m->items[i];
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == which) {
      *owner = m;
      *index = i;
      return &it;
    }
    if (it.submenu)
      if (Menu *sub = Get(it.submenu))
        if (Item *found = Find(sub, which, flags, owner, index)) return found;
  }
  return nullptr;
}

bool MakeItem(UINT flags, UINT_PTR id, LPCSTR text, Item *out) {
  out->flags = flags & (kStateBits | MF_SEPARATOR | MF_POPUP);
  if (flags & MF_POPUP) {
    out->submenu = reinterpret_cast<HMENU>(id);
    if (!Get(out->submenu)) return false;
  } else {
    out->id = id;
  }
  if (!(flags & MF_SEPARATOR) && text) out->text = text;
  return true;
}

void SystemMenuChanged(Menu *m) {
  if (!m->systemOf) return;
  if (Window *w = FromHandle(m->systemOf)) InvalidateNonClient(w);
}

void FillSystemMenu(HMENU h, Window *w) {
  Menu *m = Get(h);
  m->items.clear();
  auto add = [&](UINT id, const char *text, bool enabled) {
    Item i;
    i.id = id;
    i.text = text;
    i.flags = enabled ? MF_ENABLED : MF_GRAYED;
    m->items.push_back(i);
  };
  DWORD s = w->style;
  add(SC_RESTORE, "&Restore", (s & (WS_MINIMIZE | WS_MAXIMIZE)) != 0);
  add(SC_MOVE, "&Move", !(s & WS_MAXIMIZE));
  add(SC_SIZE, "&Size", (s & WS_THICKFRAME) && !(s & (WS_MINIMIZE | WS_MAXIMIZE)));
  add(SC_MINIMIZE, "Mi&nimize", (s & WS_MINIMIZEBOX) && !(s & WS_MINIMIZE));
  add(SC_MAXIMIZE, "Ma&ximize", (s & WS_MAXIMIZEBOX) && !(s & WS_MAXIMIZE));
  Item sep;
  sep.flags = MF_SEPARATOR;
  m->items.push_back(sep);
  add(SC_CLOSE, "&Close\tAlt+F4", !(w->cls->style & CS_NOCLOSE));
  m->systemOf = w->handle;
}

}  // namespace
}  // namespace user

using namespace user;

extern "C" HMENU WINAPI CreateMenu(void) { return NewMenu(false); }
extern "C" HMENU WINAPI CreatePopupMenu(void) { return NewMenu(true); }

extern "C" BOOL WINAPI DestroyMenu(HMENU hMenu) {
  if (!Get(hMenu)) return FALSE;
  Free(hMenu);
  return TRUE;
}

extern "C" HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
  Window *w = CheckWindow(hWnd);
  if (!w) return nullptr;
  if (bRevert) {
    if (w->sysMenu && Get(w->sysMenu)) {
      FillSystemMenu(w->sysMenu, w);
      InvalidateNonClient(w);
    }
    return nullptr;
  }
  if (!(w->style & WS_SYSMENU)) return nullptr;
  if (!w->sysMenu || !Get(w->sysMenu)) {
    w->sysMenu = NewMenu(true);
    if (!w->sysMenu) return nullptr;
    FillSystemMenu(w->sysMenu, w);
  }
  return w->sysMenu;
}

extern "C" BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  Menu *m = Get(hMenu);
  if (!m) return -1;
  Menu *owner = nullptr;
  size_t index = 0;
  Item *it = Find(m, uIDEnableItem, uEnable, &owner, &index);
  if (!it) return -1;
  UINT previous = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  SystemMenuChanged(m);
  return static_cast<BOOL>(previous);
}

extern "C" UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  Menu *m = Get(hMenu);
  if (!m) return static_cast<UINT>(-1);
  Menu *owner = nullptr;
  size_t index = 0;
  Item *it = Find(m, uId, uFlags, &owner, &index);
  if (!it) return static_cast<UINT>(-1);
  UINT state = it->flags & (kStateBits | MF_SEPARATOR | MF_POPUP);
  if (it->flags & MF_POPUP) {
    Menu *sub = Get(it->submenu);
    UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    return (count << 8) | (state & 0xFF);
  }
  return state;
}

namespace {
BOOL Remove(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroySub) {
  Menu *m = Get(hMenu);
  if (!m) return FALSE;
  Menu *owner = nullptr;
  size_t index = 0;
  Item *it = Find(m, uPosition, uFlags, &owner, &index);
  if (!it) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HMENU sub = it->submenu;
  owner->items.erase(owner->items.begin() + static_cast<long>(index));
  if (destroySub && sub && Get(sub)) Free(sub);
  SystemMenuChanged(m);
  return TRUE;
}
}  // namespace

extern "C" BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return Remove(hMenu, uPosition, uFlags, true);
}
extern "C" BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return Remove(hMenu, uPosition, uFlags, false);
}

extern "C" BOOL WINAPI AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  Menu *m = Get(hMenu);
  if (!m) return FALSE;
  Item it;
  if (!MakeItem(uFlags, uIDNewItem, lpNewItem, &it)) return FALSE;
  m->items.push_back(it);
  SystemMenuChanged(m);
  return TRUE;
}

extern "C" BOOL WINAPI InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  Menu *m = Get(hMenu);
  if (!m) return FALSE;
  Item it;
  if (!MakeItem(uFlags, uIDNewItem, lpNewItem, &it)) return FALSE;
  if (uFlags & MF_BYPOSITION) {
    size_t pos = uPosition >= m->items.size() ? m->items.size() : uPosition;  // -1 appends
    m->items.insert(m->items.begin() + static_cast<long>(pos), it);
  } else {
    Menu *owner = nullptr;
    size_t index = 0;
    if (!Find(m, uPosition, MF_BYCOMMAND, &owner, &index)) {
      m->items.push_back(it);
    } else {
      owner->items.insert(owner->items.begin() + static_cast<long>(index), it);
    }
  }
  SystemMenuChanged(m);
  return TRUE;
}

extern "C" int WINAPI GetMenuItemCount(HMENU hMenu) {
  Menu *m = Get(hMenu);
  if (!m) return -1;
  return static_cast<int>(m->items.size());
}

extern "C" UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  Menu *m = Get(hMenu);
  if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return static_cast<UINT>(-1);
  const Item &it = m->items[nPos];
  if (it.flags & MF_POPUP) return static_cast<UINT>(-1);
  return static_cast<UINT>(it.id);
}

extern "C" int WINAPI GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  Menu *m = Get(hMenu);
  if (!m) return 0;
  Menu *owner = nullptr;
  size_t index = 0;
  Item *it = Find(m, uIDItem, flags, &owner, &index);
  if (!it) return 0;
  if (!lpString || cchMax <= 0) return static_cast<int>(it->text.size());
  size_t n = std::min(it->text.size(), static_cast<size_t>(cchMax - 1));
  memcpy(lpString, it->text.data(), n);
  lpString[n] = 0;
  return static_cast<int>(n);
}

extern "C" BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                      const RECT *prcRect) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
