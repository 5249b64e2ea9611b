// keymap.cpp: keysym -> virtual key, scan code and text. One table for both displays.
// Layout-dependent keys follow the US layout; keysyms of other scripts give text but no key.
#include "display/keymap.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "display/display.h"
#include "kernel32/utf8.h"

namespace display {
namespace {

struct KeyEntry {
  uint32_t keysym;
  unsigned vk;
  unsigned scancode;
};

constexpr unsigned kExt = 0x100;

// Keys other than letters and digits, sorted by keysym for a binary search.
constexpr KeyEntry kKeys[] = {
    {0x20, VK_SPACE, 0x39},          // space
    {0x21, '1', 0x02},               // !
    {0x22, VK_OEM_7, 0x28},          // "
    {0x23, '3', 0x04},               // #
    {0x24, '4', 0x05},               // $
    {0x25, '5', 0x06},               // %
    {0x26, '7', 0x08},               // &
    {0x27, VK_OEM_7, 0x28},          // '
    {0x28, '9', 0x0A},               // (
    {0x29, '0', 0x0B},               // )
    {0x2A, '8', 0x09},               // *
    {0x2B, VK_OEM_PLUS, 0x0D},       // +
    {0x2C, VK_OEM_COMMA, 0x33},      // ,
    {0x2D, VK_OEM_MINUS, 0x0C},      // -
    {0x2E, VK_OEM_PERIOD, 0x34},     // .
    {0x2F, VK_OEM_2, 0x35},          // /
    {0x3A, VK_OEM_1, 0x27},          // :
    {0x3B, VK_OEM_1, 0x27},          // ;
    {0x3C, VK_OEM_102, 0x56},        // < (the 102nd key)
    {0x3D, VK_OEM_PLUS, 0x0D},       // =
    {0x3E, VK_OEM_PERIOD, 0x34},     // >
    {0x3F, VK_OEM_2, 0x35},          // ?
    {0x40, '2', 0x03},               // @
    {0x5B, VK_OEM_4, 0x1A},          // [
    {0x5C, VK_OEM_5, 0x2B},          // backslash
    {0x5D, VK_OEM_6, 0x1B},          // ]
    {0x5E, '6', 0x07},               // ^
    {0x5F, VK_OEM_MINUS, 0x0C},      // _
    {0x60, VK_OEM_3, 0x29},          // `
    {0x7B, VK_OEM_4, 0x1A},          // {
    {0x7C, VK_OEM_5, 0x2B},          // |
    {0x7D, VK_OEM_6, 0x1B},          // }
    {0x7E, VK_OEM_3, 0x29},          // ~
    {0xfe03, VK_MENU, 0x38 | kExt},  // ISO_Level3_Shift (AltGr)
    {0xfe20, VK_TAB, 0x0F},          // ISO_Left_Tab (Shift+Tab)
    {0xff08, VK_BACK, 0x0E},
    {0xff09, VK_TAB, 0x0F},
    {0xff0b, VK_CLEAR, 0x4C},
    {0xff0d, VK_RETURN, 0x1C},
    {0xff13, VK_PAUSE, 0x45},
    {0xff14, VK_SCROLL, 0x46},
    {0xff1b, VK_ESCAPE, 0x01},
    {0xff50, VK_HOME, 0x47 | kExt},
    {0xff51, VK_LEFT, 0x4B | kExt},
    {0xff52, VK_UP, 0x48 | kExt},
    {0xff53, VK_RIGHT, 0x4D | kExt},
    {0xff54, VK_DOWN, 0x50 | kExt},
    {0xff55, VK_PRIOR, 0x49 | kExt},
    {0xff56, VK_NEXT, 0x51 | kExt},
    {0xff57, VK_END, 0x4F | kExt},
    {0xff60, VK_SELECT, 0},
    {0xff61, VK_SNAPSHOT, 0x37 | kExt},
    {0xff62, VK_EXECUTE, 0},
    {0xff63, VK_INSERT, 0x52 | kExt},
    {0xff67, VK_APPS, 0x5D | kExt},
    {0xff6a, VK_HELP, 0},
    {0xff6b, VK_CANCEL, 0x46 | kExt},
    {0xff7f, VK_NUMLOCK, 0x45 | kExt},
    {0xff8d, VK_RETURN, 0x1C | kExt},  // KP_Enter
    {0xff95, VK_HOME, 0x47},
    {0xff96, VK_LEFT, 0x4B},  // keypad without NumLock
    {0xff97, VK_UP, 0x48},
    {0xff98, VK_RIGHT, 0x4D},
    {0xff99, VK_DOWN, 0x50},
    {0xff9a, VK_PRIOR, 0x49},
    {0xff9b, VK_NEXT, 0x51},
    {0xff9c, VK_END, 0x4F},
    {0xff9d, VK_CLEAR, 0x4C},
    {0xff9e, VK_INSERT, 0x52},
    {0xff9f, VK_DELETE, 0x53},
    {0xffaa, VK_MULTIPLY, 0x37},
    {0xffab, VK_ADD, 0x4E},
    {0xffac, VK_SEPARATOR, 0},
    {0xffad, VK_SUBTRACT, 0x4A},
    {0xffae, VK_DECIMAL, 0x53},
    {0xffaf, VK_DIVIDE, 0x35 | kExt},
    {0xffb0, VK_NUMPAD0, 0x52},
    {0xffb1, VK_NUMPAD1, 0x4F},
    {0xffb2, VK_NUMPAD2, 0x50},
    {0xffb3, VK_NUMPAD3, 0x51},
    {0xffb4, VK_NUMPAD4, 0x4B},
    {0xffb5, VK_NUMPAD5, 0x4C},
    {0xffb6, VK_NUMPAD6, 0x4D},
    {0xffb7, VK_NUMPAD7, 0x47},
    {0xffb8, VK_NUMPAD8, 0x48},
    {0xffb9, VK_NUMPAD9, 0x49},
    {0xffbe, VK_F1, 0x3B},
    {0xffbf, VK_F2, 0x3C},
    {0xffc0, VK_F3, 0x3D},
    {0xffc1, VK_F4, 0x3E},
    {0xffc2, VK_F5, 0x3F},
    {0xffc3, VK_F6, 0x40},
    {0xffc4, VK_F7, 0x41},
    {0xffc5, VK_F8, 0x42},
    {0xffc6, VK_F9, 0x43},
    {0xffc7, VK_F10, 0x44},
    {0xffc8, VK_F11, 0x57},
    {0xffc9, VK_F12, 0x58},
    {0xffe1, VK_SHIFT, 0x2A},
    {0xffe2, VK_SHIFT, 0x36},
    {0xffe3, VK_CONTROL, 0x1D},
    {0xffe4, VK_CONTROL, 0x1D | kExt},
    {0xffe5, VK_CAPITAL, 0x3A},
    {0xffe7, VK_MENU, 0x38},  // Meta_L
    {0xffe8, VK_MENU, 0x38 | kExt},
    {0xffe9, VK_MENU, 0x38},  // Meta_R, Alt_L
    {0xffea, VK_MENU, 0x38 | kExt},
    {0xffeb, VK_LWIN, 0x5B | kExt},  // Alt_R, Super_L
    {0xffec, VK_RWIN, 0x5C | kExt},
    {0xffff, VK_DELETE, 0x53 | kExt},
};

// Set-1 make codes of the letters a..z and of the digits 0..9 on the US layout.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

constexpr bool TableSorted() {
  for (size_t i = 1; i < std::size(kKeys); ++i)
    if (kKeys[i - 1].keysym >= kKeys[i].keysym) return false;
  return true;
}
static_assert(TableSorted(), "kKeys must be sorted by keysym");

// Unshifted -> shifted characters of the US layout's non-letter keys.
constexpr char kShiftPairs[] = "1!2@3#4$5%6^7&8*9(0);:=+,<-_.>/?`~[{\\|]}'\"";

}  // namespace

KeyInfo LookupKeysym(uint32_t sym) {
  if (sym >= 'a' && sym <= 'z') return {sym - 'a' + 'A', kLetterScan[sym - 'a']};
  if (sym >= 'A' && sym <= 'Z') return {sym, kLetterScan[sym - 'A']};
  if (sym >= '0' && sym <= '9') return {sym, kDigitScan[sym - '0']};
  auto it = std::lower_bound(std::begin(kKeys), std::end(kKeys), sym,
                             [](const KeyEntry &e, uint32_t k) { return e.keysym < k; });
  if (it != std::end(kKeys) && it->keysym == sym) return {it->vk, it->scancode};
  return {};
}

KeyInfo LookupScancode(unsigned scancode) {
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == scancode) return {static_cast<unsigned>('A' + i), scancode};
  for (int i = 0; i < 10; ++i)
    if (kDigitScan[i] == scancode) return {static_cast<unsigned>('0' + i), scancode};
  for (const KeyEntry &e : kKeys)
    if (e.keysym > 0x20 && e.keysym < 0x7f && e.scancode == scancode) return {e.vk, scancode};
  return {};
}

uint32_t ShiftedKeysym(uint32_t sym) {
  if (sym >= 'a' && sym <= 'z') return sym - 'a' + 'A';
  if (sym == keysym::kTab) return keysym::kIsoLeftTab;
  if (sym < 0x80) {
    for (size_t i = 0; kShiftPairs[i]; i += 2)
      if (static_cast<uint32_t>(static_cast<unsigned char>(kShiftPairs[i])) == sym)
        return static_cast<unsigned char>(kShiftPairs[i + 1]);
  }
  return sym;
}

uint32_t KeysymToCodepoint(uint32_t sym) {
  if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff)) return sym;
  // Unicode keysyms: 0x01000000 + the code point. The X protocol uses them from U+0100 on, but
  // some clients send Latin-1 characters this way too; control characters are not text.
  if (sym >= 0x01000020 && sym <= 0x0110ffff && !(sym >= 0x0100007f && sym <= 0x0100009f))
    return sym - 0x01000000;
  if (sym >= 0xffb0 && sym <= 0xffb9) return '0' + (sym - 0xffb0);
  switch (sym) {
    case 0xff80:
      return ' ';  // KP_Space
    case 0xffaa:
      return '*';
    case 0xffab:
      return '+';
    case 0xffac:
      return ',';
    case 0xffad:
      return '-';
    case 0xffae:
      return '.';
    case 0xffaf:
      return '/';
    case 0xffbd:
      return '=';  // KP_Equal
    case 0x20ac:
      return 0x20AC;  // EuroSign
    default:
      return 0;
  }
}

void AppendUtf8(std::string *out, uint32_t cp) {
  if (kernel32::IsSurrogate(cp) || cp > 0x10FFFF) return;
  kernel32::AppendUtf8(cp, out);
}

std::string KeyText(uint32_t sym, unsigned modifiers) {
  const bool control = (modifiers & ModControl) && !(modifiers & ModAlt);
  switch (sym) {
    case keysym::kReturn:
    case keysym::kKpEnter:
      return control ? "\n" : "\r";
    case keysym::kBackSpace:
      return control ? "\x7f" : "\b";
    case keysym::kTab:
    case keysym::kIsoLeftTab:
      return control ? "" : "\t";
    case keysym::kEscape:
      return "\x1b";
    default:
      break;
  }
  uint32_t cp = KeysymToCodepoint(sym);
  if (cp == 0) return "";
  if (control) {
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '[' || cp == '\\' || cp == ']' ||
        cp == '^' || cp == '_')
      cp &= 0x1F;
    else if (cp != ' ')
      return "";  // Control with a digit or other symbol makes no character
  }
  std::string text;
  AppendUtf8(&text, cp);
  return text;
}

}  // namespace display
