// keymap.h: the one translation from X keysyms to the platform's virtual keys, scan codes and
// the text of a key. Shared by the X11 and the headless display; no Xlib here: keysyms are
// the X protocol's documented numbers.
#pragma once

#include <cstdint>
#include <string>

namespace display {

// Keysyms the layer and its tests name (values from the X protocol's keysym list).
namespace keysym {
constexpr uint32_t kBackSpace = 0xff08, kTab = 0xff09, kReturn = 0xff0d, kPause = 0xff13,
                   kScrollLock = 0xff14, kEscape = 0xff1b, kDelete = 0xffff;
constexpr uint32_t kHome = 0xff50, kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54,
                   kPrior = 0xff55, kNext = 0xff56, kEnd = 0xff57;
constexpr uint32_t kPrint = 0xff61, kInsert = 0xff63, kMenu = 0xff67, kNumLock = 0xff7f;
constexpr uint32_t kKpEnter = 0xff8d, kKpHome = 0xff95, kKpMultiply = 0xffaa, kKpAdd = 0xffab,
                   kKpSubtract = 0xffad, kKpDecimal = 0xffae, kKpDivide = 0xffaf, kKp0 = 0xffb0;
constexpr uint32_t kF1 = 0xffbe;  // F1..F12 are consecutive
constexpr uint32_t kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4,
                   kCapsLock = 0xffe5, kAltL = 0xffe9, kAltR = 0xffea, kSuperL = 0xffeb;
constexpr uint32_t kIsoLeftTab = 0xfe20;
constexpr uint32_t kSpace = 0x20;
}  // namespace keysym

struct KeyInfo {
  unsigned vk = 0;        // 0: no virtual key for this keysym
  unsigned scancode = 0;  // PC set-1 make code; 0x100 marks an extended (E0) key
};

// The virtual key and scan code of a keysym. Shifted symbols of the US layout ("!", ":")
// give the key they are on ('1', VK_OEM_1), so either level of a key finds it.
KeyInfo LookupKeysym(uint32_t keysym);

// The virtual key of a key by its position: a set-1 scan code (without the extended flag) of
// a letter, digit or punctuation key on the US layout. {} for any other code.
KeyInfo LookupScancode(unsigned scancode);

// The keysym that Shift gives on the US layout (a -> A, 1 -> !, ; -> :), or the keysym itself.
// Used by the headless display, which has no keyboard map of its own.
uint32_t ShiftedKeysym(uint32_t keysym);

// The character a keysym stands for (Latin-1 and Unicode keysyms, keypad digits and
// operators), or 0 when it stands for none.
uint32_t KeysymToCodepoint(uint32_t keysym);

// The text a key produces with the given modifiers (display::Modifier bits), as the
// platform's keyboard translation gives it: Return "\r", BackSpace "\b", Tab "\t", Escape
// "\x1b", Control with a letter its control character; keys without a character give "".
std::string KeyText(uint32_t keysym, unsigned modifiers);

// Appends the UTF-8 form of a code point (invalid ones are skipped).
void AppendUtf8(std::string *out, uint32_t codepoint);

}  // namespace display
