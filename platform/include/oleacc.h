/* oleacc.h: the accessibility library's constants that a program uses. */
#pragma once

#include <windows.h>

/* Object roles. */
#define ROLE_SYSTEM_STATUSBAR 0x17

/* The window property through which a window of a program's own class says its role to a
   reader: SetProp(hwnd, ACCESSIBLE_ROLE_PROP, (HANDLE)(ULONG_PTR)ROLE_SYSTEM_x), removed again
   before the window is destroyed. The library reads it when it makes the window's object and
   again whenever a reader asks a panel its role. The role applies to a window that its class
   gives no role of its own (a panel or a frame); of the roles, ROLE_SYSTEM_STATUSBAR is
   understood, any other leaves the window as its class makes it. A property the platform
   itself does not read: elsewhere it is harmless. */
#define ACCESSIBLE_ROLE_PROP "AccessibleRole"
