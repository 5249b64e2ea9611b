// input.cpp: display input becomes messages. The pointer goes through WM_NCHITTEST to the
// topmost enabled, visible window under it (HTTRANSPARENT passes it to the windows below; a
// disabled child's input goes to its parent), then WM_SETCURSOR, mouse activation and the client
// or non-client mouse messages (double clicks for CS_DBLCLKS classes). Keys go to the focus
// window (or the active window as system keys), with the key state tracked here. Also the
// cursors (valid handles; only the arrow has its real shape) and MessageBeep.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <deque>
#include <map>

#include "display/display.h"
#include "display/keymap.h"
#include "gdi32/gdi_internal.h"
#include "user32/user_internal.h"
#include "user32/window_internal.h"

namespace user {
namespace {

// Two key tables: `physical` follows the display's events as they are read (GetAsyncKeyState);
// `logical` is the state GetKeyState reports, which changes as the thread takes input messages
// from its queue: each queued input message carries the physical state at its queuing.
BYTE physical[256];
BYTE logical[256];
POINT cursorPos{0, 0};
HWND pointerTop = nullptr;  // the top-level window the pointer was last over

struct LastClick {
  HWND hwnd = nullptr;
  UINT button = 0;
  bool client = false;
  DWORD time = 0;
  POINT pt{0, 0};
} lastClick;

struct KeyText {
  MSG msg;
  std::string text;
};
std::deque<KeyText> keyTexts;

// The window a point routes to inside `w` (which contains it), or HTTRANSPARENT all the way.
HWND Route(Window *w, POINT pt, int *hit) {
  RECT client = ClientScreenRect(w);
  if (PtInRect(&client, pt)) {
    std::vector<HWND> kids;
    for (Window *c : w->children) kids.push_back(c->handle);
    for (HWND k : kids) {
      Window *c = FromHandle(k);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      RECT r = WindowScreenRect(c);
      if (!PtInRect(&r, pt)) continue;
      if (c->style & WS_DISABLED) break;  // the parent takes a disabled child's input
      HWND h = Route(c, pt, hit);
      if (*hit != HTTRANSPARENT) return h;
    }
  }
  *hit = static_cast<int>(static_cast<LRESULT>(Send(w, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))));
  return w->handle;
}

Window *TopLevelAt(POINT pt, display::Surface *hint) {
  if (hint)
    for (Window *t : TopLevels())
      if (t->surface == hint && (t->style & WS_VISIBLE)) return t;
  // Popups lie above every managed window.
  for (int pass = 0; pass < 2; ++pass)
    for (Window *t : TopLevels()) {
      if (!(t->style & WS_VISIBLE) || (t->style & WS_MINIMIZE) || t->popupSurface != (pass == 0)) continue;
      RECT r = WindowScreenRect(t);
      if (PtInRect(&r, pt)) return t;
    }
  return nullptr;
}

WPARAM MouseKeys() {
  WPARAM k = 0;
  if (physical[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (physical[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (physical[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
  if (physical[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (physical[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

// Client message for button (1 left, 2 middle, 3 right); kind 0 down, 1 up, 2 double click.
UINT ButtonMessage(int button, int kind, bool client) {
  UINT base = button == 1 ? WM_LBUTTONDOWN : button == 3 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  UINT m = base + kind;
  return client ? m : m - (WM_LBUTTONDOWN - WM_NCLBUTTONDOWN);
}

void SendParentNotify(Window *w, UINT msg, POINT screen) {
  for (Window *c = w; c->parent && !(c->exStyle & WS_EX_NOPARENTNOTIFY); c = c->parent) {
    POINT p = screen;
    POINT o = ClientScreenOrigin(c->parent);
    p.x -= o.x;
    p.y -= o.y;
    HWND h = c->handle;
    Send(c->parent, WM_PARENTNOTIFY, MAKEWPARAM(msg, 0), MAKELPARAM(p.x, p.y));
    if (!FromHandle(h)) return;
  }
}

unsigned VkOfButton(int button) { return button == 1 ? VK_LBUTTON : button == 3 ? VK_RBUTTON : VK_MBUTTON; }

void SetDown(unsigned vk, bool down) {
  if (down) {
    physical[vk] |= 0x80;
  } else {
    physical[vk] &= ~0x80;
  }
}

void SyncModifiers(unsigned mods) {
  SetDown(VK_SHIFT, mods & display::ModShift);
  SetDown(VK_CONTROL, mods & display::ModControl);
  SetDown(VK_MENU, mods & display::ModAlt);
}

// A pointer move reports the buttons held, so a release that never arrived is not believed
// for long.
void SyncButtons(unsigned mods) {
  SetDown(VK_LBUTTON, mods & display::ModButton1);
  SetDown(VK_MBUTTON, mods & display::ModButton2);
  SetDown(VK_RBUTTON, mods & display::ModButton3);
}

}  // namespace

BYTE *KeyStateTable() { return logical; }

namespace {

void Apply(BYTE *table, unsigned vk, bool down) {
  auto apply = [table, down](unsigned k) {
    if (down) {
      if (!(table[k] & 0x80)) table[k] ^= 0x01;  // toggled on each new press
      table[k] |= 0x80;
    } else {
      table[k] &= ~0x80;
    }
  };
  apply(vk);
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: apply(VK_SHIFT); break;
    case VK_LCONTROL: case VK_RCONTROL: apply(VK_CONTROL); break;
    case VK_LMENU: case VK_RMENU: apply(VK_MENU); break;
    default: break;
  }
}

void UpdatePhysical(unsigned vk, bool down) {
  if (vk < 256) Apply(physical, vk, down);
}

}  // namespace

// Loops that read display events themselves take them at once: both tables change.
void UpdateKeyState(unsigned vk, bool down) {
  if (vk >= 256) return;
  Apply(physical, vk, down);
  Apply(logical, vk, down);
}

void SnapshotKeyState(KeySnapshot *out) { std::copy(std::begin(physical), std::end(physical), out->begin()); }

void AdoptKeyState(const KeySnapshot &state) { std::copy(state.begin(), state.end(), std::begin(logical)); }

HWND HitTestPoint(POINT screen, int *hitCode) {
  *hitCode = HTNOWHERE;
  Window *top = TopLevelAt(screen, nullptr);
  if (!top || (top->style & WS_DISABLED)) return nullptr;
  HWND h = Route(top, screen, hitCode);
  if (*hitCode == HTTRANSPARENT) return nullptr;
  return h;
}

void HandlePointerEvent(const display::Event &ev) {
  POINT pt{ev.rootX, ev.rootY};
  cursorPos = pt;
  for (Window *t : TopLevels())
    if (ev.surface && t->surface == ev.surface) pointerTop = t->handle;
  DWORD time = ev.time ? ev.time : Now();
  NoteInputTime(time, pt);
  int kind = -1;  // -1 move, 0 down, 1 up
  if (ev.type == display::EventType::ButtonDown) kind = 0;
  if (ev.type == display::EventType::ButtonUp) kind = 1;
  if (kind >= 0 && ev.button >= 1 && ev.button <= 3) UpdatePhysical(VkOfButton(ev.button), kind == 0);
  SyncModifiers(ev.modifiers);
  if (ev.type == display::EventType::PointerMove) SyncButtons(ev.modifiers);
  if (kind >= 0 && (ev.button < 1 || ev.button > 3)) return;

  if (ev.type == display::EventType::Wheel) {
    Window *target = FocusWindow() ? FocusWindow() : ActiveWindow();
    if (!target) return;
    QueueInput(MSG{target->handle, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), static_cast<WORD>(static_cast<SHORT>(ev.wheel))),
                   MAKELPARAM(pt.x, pt.y), time, pt});
    return;
  }

  UINT mouseMsg = kind < 0 ? WM_MOUSEMOVE : ButtonMessage(ev.button, kind, true);
  Window *capture = CaptureWindow();
  HWND hwnd = nullptr;
  int hit = HTCLIENT;
  if (capture) {
    hwnd = capture->handle;
  } else {
    Window *top = TopLevelAt(pt, ev.surface);
    if (!top) return;
    if (top->style & WS_DISABLED) {
      // A click on a window that a modal popup disabled activates the popup instead.
      if (kind == 0) {
        ActivateWindow(top, WA_CLICKACTIVE);
        MessageBeep(0);
      }
      return;
    }
    hwnd = Route(top, pt, &hit);
    if (hit == HTTRANSPARENT) return;
    Window *w = FromHandle(hwnd);
    if (!w) return;
    Send(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, mouseMsg));
    if (!FromHandle(hwnd)) return;
    if (kind == 0) {
      Window *t = TopLevelOf(w);
      if (t != ActiveWindow() && !t->popupSurface) {
        LRESULT r = Send(w, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(t->handle), MAKELPARAM(hit, mouseMsg));
        if (!FromHandle(hwnd)) return;
        if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0) ActivateWindow(t, WA_CLICKACTIVE);
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
        if (!FromHandle(hwnd)) return;
      } else if (t == ActiveWindow() && t->surface && !t->popupSurface) {
        // Still active here, but the display refused our last request for its keyboard (a
        // later one of another program's won): the click asks again.
        display::SetFocus(t->surface);
      }
      if (hit == HTCLIENT) SendParentNotify(w, mouseMsg, pt);
      if (!FromHandle(hwnd)) return;
    }
  }
  Window *w = FromHandle(hwnd);
  if (!w) return;
  bool client = hit == HTCLIENT;
  if (hit == HTERROR || hit == HTNOWHERE) {
    if (kind != 0 || hit == HTERROR) return;
  }
  if (kind < 0) {
    if (client) {
      POINT o = ClientScreenOrigin(w);
      QueueMouseMove(MSG{hwnd, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(pt.x - o.x, pt.y - o.y), time, pt});
    } else {
      QueueMouseMove(MSG{hwnd, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y), time, pt});
    }
    return;
  }
  int msgKind = kind;
  if (kind == 0) {
    bool dblAllowed = client ? (w->cls->style & CS_DBLCLKS) != 0 : true;
    bool near = std::abs(pt.x - lastClick.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                std::abs(pt.y - lastClick.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (dblAllowed && lastClick.hwnd == hwnd && lastClick.button == static_cast<UINT>(ev.button) &&
        lastClick.client == client && time - lastClick.time <= GetDoubleClickTime() && near) {
      msgKind = 2;
      lastClick = LastClick{};
    } else {
      lastClick = LastClick{hwnd, static_cast<UINT>(ev.button), client, time, pt};
    }
  }
  UINT m = ButtonMessage(ev.button, msgKind, client);
  if (client) {
    POINT o = ClientScreenOrigin(w);
    QueueInput(MSG{hwnd, m, MouseKeys(), MAKELPARAM(pt.x - o.x, pt.y - o.y), time, pt});
  } else {
    QueueInput(MSG{hwnd, m, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y), time, pt});
  }
}

void HandleKeyEvent(const display::Event &ev) {
  bool down = ev.type == display::EventType::KeyDown;
  unsigned vk = ev.vk & 0xFF;
  // A key with text but no virtual key of its own (a letter of another layout) comes as
  // VK_PACKET, its text giving the characters.
  if (!vk && !ev.text.empty()) vk = VK_PACKET;
  if (!vk) return;
  DWORD time = ev.time ? ev.time : Now();
  NoteInputTime(time, cursorPos);
  bool wasDown = (physical[vk] & 0x80) != 0;
  SyncModifiers(ev.modifiers);
  UpdatePhysical(vk, down);
  if (vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT) UpdatePhysical(VK_SHIFT, down);
  if (vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL) UpdatePhysical(VK_CONTROL, down);
  if (vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU) UpdatePhysical(VK_MENU, down);
  bool alt = (physical[VK_MENU] & 0x80) != 0 || (!down && (vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU));
  bool ctrl = (physical[VK_CONTROL] & 0x80) != 0;

  Window *target = FocusWindow();
  bool sys = (alt && !ctrl) || vk == VK_F10;
  if (!target) {
    target = ActiveWindow();
    sys = true;  // with no focus, keys go to the active window as system keys
  }
  if (!target) return;
  UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  bool extended = (ev.scancode & 0x100) != 0;  // the display marks E0 keys
  LPARAM lp = 1 | (static_cast<LPARAM>(ev.scancode & 0xFF) << 16) | (extended ? (1L << 24) : 0) |
              (alt ? (1L << 29) : 0) | ((down ? (wasDown || ev.repeat) : true) ? (1L << 30) : 0) |
              (down ? 0 : (1L << 31));
  lp &= 0xFFFFFFFF;
  MSG m{target->handle, msg, vk, lp, time, cursorPos};
  if (down) {
    std::string text = ev.text;
    switch (vk) {
      case VK_RETURN: text = "\r"; break;
      case VK_BACK: text = "\b"; break;
      case VK_TAB: text = "\t"; break;
      case VK_ESCAPE: text = "\x1b"; break;
      case VK_DELETE: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
      case VK_PRIOR: case VK_NEXT: case VK_INSERT:
        text.clear();
        break;
      default:
        if (ctrl && !alt && vk >= 'A' && vk <= 'Z') text = std::string(1, static_cast<char>(vk - 'A' + 1));
        else if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x20 && !ctrl) text.clear();
        else if (text.empty() && alt && vk >= 'A' && vk <= 'Z')
          text = std::string(1, static_cast<char>((physical[VK_SHIFT] & 0x80) ? vk : vk - 'A' + 'a'));
        else if (text.empty() && alt && vk >= '0' && vk <= '9') text = std::string(1, static_cast<char>(vk));
        else if (text.empty() && vk == VK_SPACE) text = " ";
        break;
    }
    if (!text.empty()) {
      keyTexts.push_back(KeyText{m, text});
      if (keyTexts.size() > 64) keyTexts.pop_front();
    }
  }
  QueueInput(m);
}

bool KeyTextFor(const MSG &msg, std::string *text) {
  for (auto it = keyTexts.rbegin(); it != keyTexts.rend(); ++it) {
    const MSG &k = it->msg;
    if (k.hwnd == msg.hwnd && k.message == msg.message && k.wParam == msg.wParam && k.lParam == msg.lParam &&
        k.time == msg.time) {
      *text = it->text;
      return true;
    }
  }
  // A key message made by the program itself: plain letters, digits and space.
  UINT vk = static_cast<UINT>(msg.wParam);
  bool shift = (logical[VK_SHIFT] & 0x80) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    *text = std::string(1, static_cast<char>(shift ? vk : vk - 'A' + 'a'));
    return true;
  }
  if ((vk >= '0' && vk <= '9') || vk == ' ') {
    *text = std::string(1, static_cast<char>(vk));
    return true;
  }
  switch (vk) {
    case VK_RETURN: *text = "\r"; return true;
    case VK_BACK: *text = "\b"; return true;
    case VK_TAB: *text = "\t"; return true;
    case VK_ESCAPE: *text = "\x1b"; return true;
    default: return false;
  }
}

}  // namespace user

using namespace user;

extern "C" SHORT WINAPI GetKeyState(int nVirtKey) {
  if (nVirtKey < 0 || nVirtKey > 255) return 0;
  BYTE s = logical[nVirtKey];
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

extern "C" SHORT WINAPI GetAsyncKeyState(int vKey) {
  if (vKey < 0 || vKey > 255) return 0;
  return static_cast<SHORT>((physical[vKey] & 0x80) ? 0x8000 : 0);
}

extern "C" BOOL WINAPI GetKeyboardState(PBYTE lpKeyState) {
  if (!lpKeyState) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  memcpy(lpKeyState, logical, sizeof(logical));
  return TRUE;
}

extern "C" BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpPoint = cursorPos;
  return TRUE;
}

extern "C" BOOL WINAPI SetCursorPos(int X, int Y) {
  if (!Initialize()) return FALSE;
  display::WarpPointer(X, Y);
  cursorPos = POINT{X, Y};
  return TRUE;
}

extern "C" BOOL WINAPI MessageBeep(UINT uType) {
  if (!Initialize()) return FALSE;
  display::Bell();
  return TRUE;
}

// ---- key mapping ----

namespace {

// Keys without a character, by the keysym the display's table knows them by.
struct VkSym {
  unsigned vk;
  uint32_t keysym;
};
constexpr VkSym kControlKeys[] = {
    {VK_BACK, display::keysym::kBackSpace}, {VK_TAB, display::keysym::kTab},
    {VK_RETURN, display::keysym::kReturn},  {VK_ESCAPE, display::keysym::kEscape},
    {VK_SPACE, display::keysym::kSpace},    {VK_SHIFT, display::keysym::kShiftL},
    {VK_SHIFT, display::keysym::kShiftR},
    {VK_CONTROL, display::keysym::kControlL}, {VK_MENU, display::keysym::kAltL},
    {VK_CAPITAL, display::keysym::kCapsLock}, {VK_LEFT, display::keysym::kLeft},
    {VK_UP, display::keysym::kUp},          {VK_RIGHT, display::keysym::kRight},
    {VK_DOWN, display::keysym::kDown},      {VK_PRIOR, display::keysym::kPrior},
    {VK_NEXT, display::keysym::kNext},      {VK_HOME, display::keysym::kHome},
    {VK_END, display::keysym::kEnd},        {VK_INSERT, display::keysym::kInsert},
    {VK_DELETE, display::keysym::kDelete},
};

// The unshifted character of a key on the US layout, or 0.
UINT CharOfVk(UINT vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_OEM_1: return ';';
    case VK_OEM_PLUS: return '=';
    case VK_OEM_COMMA: return ',';
    case VK_OEM_MINUS: return '-';
    case VK_OEM_PERIOD: return '.';
    case VK_OEM_2: return '/';
    case VK_OEM_3: return '`';
    case VK_OEM_4: return '[';
    case VK_OEM_5: return '\\';
    case VK_OEM_6: return ']';
    case VK_OEM_7: return '\'';
    default: return 0;
  }
}

UINT ScanOfVk(UINT vk) {
  for (const VkSym &k : kControlKeys)
    if (k.vk == vk) return display::LookupKeysym(k.keysym).scancode & 0xFF;
  if (vk >= VK_F1 && vk <= VK_F12) return display::LookupKeysym(display::keysym::kF1 + (vk - VK_F1)).scancode & 0xFF;
  for (unsigned sc = 1; sc < 0x80; ++sc)
    if (display::LookupScancode(sc).vk == vk) return sc;
  return 0;
}

UINT VkOfScan(UINT scan) {
  if (scan == 0 || scan > 0xFF) return 0;
  if (UINT vk = display::LookupScancode(scan).vk) return vk;
  for (const VkSym &k : kControlKeys)
    if ((display::LookupKeysym(k.keysym).scancode & 0xFF) == scan) return k.vk;
  for (UINT i = 0; i < 12; ++i)
    if ((display::LookupKeysym(display::keysym::kF1 + i).scancode & 0xFF) == scan) return VK_F1 + i;
  return 0;
}

}  // namespace

// Translations on the US layout, which is the one the display's key table describes.
extern "C" UINT WINAPI MapVirtualKey(UINT uCode, UINT uMapType) {
  switch (uMapType) {
    case MAPVK_VK_TO_VSC: return ScanOfVk(uCode);
    case MAPVK_VSC_TO_VK: return VkOfScan(uCode);
    case MAPVK_VSC_TO_VK_EX: {
      // The left and right Shift keys have scan codes of their own; Control and Alt are told
      // apart only by the extended flag, which a bare scan code does not carry: left.
      UINT vk = VkOfScan(uCode);
      if (vk == VK_SHIFT) return uCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
      if (vk == VK_CONTROL) return VK_LCONTROL;
      if (vk == VK_MENU) return VK_LMENU;
      return vk;
    }
    case MAPVK_VK_TO_CHAR: return CharOfVk(uCode);
    default: return 0;
  }
}

// ---- cursors ----

namespace {

HCURSOR currentCursor = nullptr;
int cursorCount = 0;
std::map<uintptr_t, HCURSOR> systemCursors;
std::map<HCURSOR, display::PointerShape> cursorShapes;

display::PointerShape ShapeOf(uintptr_t id) {
  using display::PointerShape;
  switch (id) {
    case 32513: return PointerShape::IBeam;
    case 32514: return PointerShape::Wait;
    case 32515: return PointerShape::Cross;
    case 32516: return PointerShape::UpArrow;
    case 32642: return PointerShape::SizeNWSE;
    case 32643: return PointerShape::SizeNESW;
    case 32644: return PointerShape::SizeWE;
    case 32645: return PointerShape::SizeNS;
    case 32646: return PointerShape::SizeAll;
    case 32648: return PointerShape::No;
    case 32649: return PointerShape::Hand;
    case 32650: return PointerShape::AppStarting;
    default: return PointerShape::Arrow;
  }
}

// The classic arrow, 12 x 19: '#' black outline, '.' white inside.
const char *const kArrow[] = {
    "#           ", "##          ", "#.#         ", "#..#        ", "#...#       ", "#....#      ",
    "#.....#     ", "#......#    ", "#.......#   ", "#........#  ", "#.........# ", "#......#####",
    "#...#..#    ", "#..##..#    ", "#.#  #..#   ", "##   #..#   ", "#     #..#  ", "      #..#  ",
    "       ##   ",
};

HCURSOR MakeArrow() {
  gdi::IconPixels px;
  px.width = px.height = 32;
  px.fIcon = false;
  px.argb.assign(32 * 32, 0);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 12; ++x) {
      char c = kArrow[y][x];
      if (c == '#') px.argb[y * 32 + x] = 0xFF000000;
      if (c == '.') px.argb[y * 32 + x] = 0xFFFFFFFF;
    }
  return gdi::CreateIconFromPixels(px);
}

}  // namespace

extern "C" HCURSOR WINAPI LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
  uintptr_t id = reinterpret_cast<uintptr_t>(lpCursorName);
  if (hInstance || (id >> 16) != 0) {
    // Cursor resources of a program are not supported.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516: case 32642: case 32643: case 32644:
    case 32645: case 32646: case 32648: case 32649: case 32650:
      break;
    default:
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
  }
  HCURSOR &c = systemCursors[id];
  // Every system cursor is a real cursor object (its pixels are the arrow's); the display
  // shows the standard shape it stands for.
  if (!c) {
    c = MakeArrow();
    if (c) cursorShapes[c] = ShapeOf(id);
  }
  return c;
}

extern "C" HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  HCURSOR old = currentCursor;
  currentCursor = hCursor;
  if (hCursor) {
    auto it = cursorShapes.find(hCursor);
    Window *top = FromHandle(pointerTop);
    if (top && top->surface) {
      display::SetPointerShape(top->surface, it != cursorShapes.end() ? it->second : display::PointerShape::Arrow);
    }
  }
  return old;
}

extern "C" HCURSOR WINAPI GetCursor(void) { return currentCursor; }

extern "C" int WINAPI ShowCursor(BOOL bShow) {
  cursorCount += bShow ? 1 : -1;
  return cursorCount;
}
