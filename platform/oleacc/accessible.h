// accessible.h: the library's own ATK object (one per window, one per list item, and the
// application) and what its files share. object.cpp makes and caches them; interfaces.cpp
// gives them Component, Action, Text, EditableText, Selection and Value; events.cpp turns the
// layer's WinEvents into ATK signals; util.cpp is ATK's AtkUtil (root, toolkit, listeners).
#pragma once

// windows.h first: GLib then keeps its TRUE and FALSE, which have the same values.
#include <windows.h>

#include <atk/atk.h>

#include <string>

namespace oleacc {

// What a window is to a reader; decides the role, the interfaces and the action.
enum class Kind {
  Application, Frame, Dialog, Alert, PushButton, CheckBox, RadioButton, GroupBox, Edit, Label, Icon,
  List, ListItem, ComboBox, ScrollBar, StatusBar, Menu, Panel,
};

// Interfaces an object's type implements, as bits: one GType per combination in use.
enum Interface : unsigned {
  kComponent = 1, kAction = 2, kText = 4, kEditableText = 8, kSelection = 16, kValue = 32, kWindow = 64,
};

struct Accessible {
  AtkObject parent;
  HWND hwnd;       // the window (the list, for an item); null for the application and once gone
  int item;        // a list item's index; -1 for a window
  Kind kind;
  bool gone;       // the window was destroyed: the object is defunct
  gchar *name;     // the last name handed out (ATK's get_name returns borrowed text)
  gchar *text;     // the last text that events reported, to say what a change removed
};

Accessible *AsAccessible(AtkObject *obj);  // null if it is not ours

// The kind of a window, from its class and style.
Kind KindOf(HWND hwnd);
// Bits of Interface for a kind.
unsigned InterfacesOf(Kind kind);
// Makes an object of that kind (one reference, the caller's).
Accessible *NewAccessible(Kind kind, HWND hwnd, int item);
// The registered type for a set of interfaces (interfaces.cpp adds each interface's table).
GType TypeFor(unsigned interfaces);
void AddInterfaces(GType type, unsigned interfaces);

// Cache (object.cpp): a window's object if one was made; a list item's object.
Accessible *CachedWindow(HWND hwnd);
Accessible *ItemObject(HWND list, int index);
// The window is going: its object and its items' objects become defunct and leave the cache.
void ForgetWindow(HWND hwnd);
// A list's items from `from` on moved or went: their objects become defunct (made again when asked).
void ForgetItems(HWND list, int from = 0);

// Texts: a window's text as UTF-8, a list item's text (LB_GETTEXT for lists with strings).
std::string WindowText(HWND hwnd);
std::string ItemText(HWND list, int index);
// The window text as heard: '&' marks go ("&&" stays one '&'); the mnemonic letter, or 0.
std::string StripMnemonic(const std::string &text, char *mnemonic);
// The label that names an edit, list or combo box: the static text just before it among its
// siblings (template order), or null.
HWND LabelOf(HWND hwnd);
// The combo box's edit and list, through the platform's CB_GETCOMBOBOXINFO.
HWND ComboEdit(HWND combo);
HWND ComboList(HWND combo);
// The window that a list item's list belongs to for a reader: the combo box of a dropped list.
HWND ListOwnerCombo(HWND list);

// Work that a bus call asks for, done later in the loop (never inside the call).
void Later(void (*fn)(HWND, WPARAM, LPARAM), HWND hwnd, WPARAM wParam, LPARAM lParam);

}  // namespace oleacc

namespace oleacc {
void InstallUtil();                                   // util.cpp
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD thread,
                         DWORD time);                  // events.cpp
}  // namespace oleacc
