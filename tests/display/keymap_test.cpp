// The keysym table: virtual keys and scan codes of the keys the layer's users press, and the
// text of a key with modifiers.
#include "display/keymap.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "display/display.h"

namespace display {
namespace {

struct KeyCase {
  uint32_t keysym;
  unsigned vk;
  unsigned scancode;
};

TEST(KeymapTest, VirtualKeysAndScanCodes) {
  namespace k = keysym;
  const KeyCase cases[] = {
      {'a', 'A', 0x1E},
      {'A', 'A', 0x1E},
      {'q', 'Q', 0x10},
      {'z', 'Z', 0x2C},
      {'M', 'M', 0x32},
      {'0', '0', 0x0B},
      {'1', '1', 0x02},
      {'9', '9', 0x0A},
      {'!', '1', 0x02},
      {')', '0', 0x0B},
      {'@', '2', 0x03},
      {k::kF1, VK_F1, 0x3B},
      {k::kF1 + 9, VK_F10, 0x44},
      {k::kF1 + 10, VK_F11, 0x57},
      {k::kF1 + 11, VK_F12, 0x58},
      {k::kLeft, VK_LEFT, 0x14B},
      {k::kUp, VK_UP, 0x148},
      {k::kRight, VK_RIGHT, 0x14D},
      {k::kDown, VK_DOWN, 0x150},
      {k::kHome, VK_HOME, 0x147},
      {k::kEnd, VK_END, 0x14F},
      {k::kPrior, VK_PRIOR, 0x149},
      {k::kNext, VK_NEXT, 0x151},
      {k::kReturn, VK_RETURN, 0x1C},
      {k::kKpEnter, VK_RETURN, 0x11C},
      {k::kEscape, VK_ESCAPE, 0x01},
      {k::kTab, VK_TAB, 0x0F},
      {k::kIsoLeftTab, VK_TAB, 0x0F},
      {k::kBackSpace, VK_BACK, 0x0E},
      {k::kDelete, VK_DELETE, 0x153},
      {k::kInsert, VK_INSERT, 0x152},
      {k::kSpace, VK_SPACE, 0x39},
      {k::kKp0, VK_NUMPAD0, 0x52},
      {k::kKp0 + 7, VK_NUMPAD7, 0x47},
      {k::kKp0 + 9, VK_NUMPAD9, 0x49},
      {k::kKpHome, VK_HOME, 0x47},  // keypad 7 without NumLock: not extended
      {k::kKpAdd, VK_ADD, 0x4E},
      {k::kKpSubtract, VK_SUBTRACT, 0x4A},
      {k::kKpMultiply, VK_MULTIPLY, 0x37},
      {k::kKpDivide, VK_DIVIDE, 0x135},
      {k::kKpDecimal, VK_DECIMAL, 0x53},
      {';', VK_OEM_1, 0x27},
      {':', VK_OEM_1, 0x27},
      {'=', VK_OEM_PLUS, 0x0D},
      {'+', VK_OEM_PLUS, 0x0D},
      {',', VK_OEM_COMMA, 0x33},
      {'-', VK_OEM_MINUS, 0x0C},
      {'_', VK_OEM_MINUS, 0x0C},
      {'.', VK_OEM_PERIOD, 0x34},
      {'>', VK_OEM_PERIOD, 0x34},
      {'/', VK_OEM_2, 0x35},
      {'?', VK_OEM_2, 0x35},
      {'`', VK_OEM_3, 0x29},
      {'~', VK_OEM_3, 0x29},
      {'[', VK_OEM_4, 0x1A},
      {'{', VK_OEM_4, 0x1A},
      {'\\', VK_OEM_5, 0x2B},
      {'|', VK_OEM_5, 0x2B},
      {']', VK_OEM_6, 0x1B},
      {'}', VK_OEM_6, 0x1B},
      {'\'', VK_OEM_7, 0x28},
      {'"', VK_OEM_7, 0x28},
      {'<', VK_OEM_102, 0x56},
      {k::kShiftL, VK_SHIFT, 0x2A},
      {k::kShiftR, VK_SHIFT, 0x36},
      {k::kControlL, VK_CONTROL, 0x1D},
      {k::kControlR, VK_CONTROL, 0x11D},
      {k::kAltL, VK_MENU, 0x38},
      {k::kAltR, VK_MENU, 0x138},
      {k::kCapsLock, VK_CAPITAL, 0x3A},
      {k::kSuperL, VK_LWIN, 0x15B},
      {k::kMenu, VK_APPS, 0x15D},
  };
  for (const KeyCase &c : cases) {
    KeyInfo info = LookupKeysym(c.keysym);
    EXPECT_EQ(info.vk, c.vk) << "keysym 0x" << std::hex << c.keysym;
    EXPECT_EQ(info.scancode, c.scancode) << "keysym 0x" << std::hex << c.keysym;
  }
}

TEST(KeymapTest, UnknownKeysymsHaveNoKey) {
  for (uint32_t sym : {0u, 0xffffffu, 0x10000e9u /* é: text, but no key on the US layout */, 0xfe50u})
    EXPECT_EQ(LookupKeysym(sym).vk, 0u) << std::hex << sym;
}

TEST(KeymapTest, KeysByPosition) {
  const std::pair<unsigned, unsigned> cases[] = {
      {0x1E, 'A'},
      {0x10, 'Q'},
      {0x32, 'M'},
      {0x02, '1'},
      {0x0B, '0'},
      {0x27, VK_OEM_1},
      {0x0C, VK_OEM_MINUS},
      {0x2B, VK_OEM_5},
      {0x56, VK_OEM_102},
      {0x29, VK_OEM_3},
      {0x3B, 0},
      {0x1C, 0},
      {0x00, 0},
      {0x1FF, 0},  // not letter, digit or punctuation
  };
  for (auto [scancode, vk] : cases) EXPECT_EQ(LookupScancode(scancode).vk, vk) << std::hex << scancode;
}

TEST(KeymapTest, ShiftFollowsTheUsLayout) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {'a', 'A'},
      {'z', 'Z'},
      {'A', 'A'},
      {'1', '!'},
      {'2', '@'},
      {'0', ')'},
      {';', ':'},
      {'\'', '"'},
      {'[', '{'},
      {'\\', '|'},
      {'`', '~'},
      {'/', '?'},
      {keysym::kTab, keysym::kIsoLeftTab},
      {keysym::kF1, keysym::kF1},
  };
  for (auto [plain, shifted] : cases) EXPECT_EQ(ShiftedKeysym(plain), shifted) << std::hex << plain;
}

TEST(KeymapTest, KeyText) {
  struct TextCase {
    uint32_t keysym;
    unsigned modifiers;
    const char *text;
  };
  const TextCase cases[] = {
      {'a', 0, "a"},
      {'A', ModShift, "A"},
      {'a', ModControl, "\x01"},
      {'Z', ModControl | ModShift, "\x1a"},
      {'[', ModControl, "\x1b"},
      {'1', ModControl, ""},  // Control with a digit makes no character
      {'f', ModAlt, "f"},     // Alt keeps the character (the system key's character)
      {' ', 0, " "},
      {' ', ModControl, " "},
      {keysym::kReturn, 0, "\r"},
      {keysym::kReturn, ModControl, "\n"},
      {keysym::kKpEnter, 0, "\r"},
      {keysym::kBackSpace, 0, "\b"},
      {keysym::kBackSpace, ModControl, "\x7f"},
      {keysym::kTab, 0, "\t"},
      {keysym::kIsoLeftTab, ModShift, "\t"},
      {keysym::kEscape, 0, "\x1b"},
      {keysym::kDelete, 0, ""},
      {keysym::kLeft, 0, ""},
      {keysym::kF1, 0, ""},
      {keysym::kShiftL, 0, ""},
      {keysym::kKp0 + 5, 0, "5"},
      {keysym::kKpAdd, 0, "+"},
      {0xe9, 0, "\xc3\xa9"},           // Latin-1 keysym: é
      {0x10020ac, 0, "\xe2\x82\xac"},  // Unicode keysym: €
      {0x1000000 + 0x1F600, 0, "\xf0\x9f\x98\x80"},
      {0x10000e9, 0, "\xc3\xa9"},  // a Latin-1 character in the Unicode form
      {0x1000085, 0, ""},          // a C1 control character is no text
  };
  for (const TextCase &c : cases)
    EXPECT_EQ(KeyText(c.keysym, c.modifiers), c.text) << "keysym 0x" << std::hex << c.keysym;
}

TEST(KeymapTest, Utf8SkipsSurrogatesAndOutOfRange) {
  std::string out;
  AppendUtf8(&out, 0xD800);
  AppendUtf8(&out, 0x110000);
  EXPECT_EQ(out, "");
  AppendUtf8(&out, 0x7FF);
  AppendUtf8(&out, 0x800);
  EXPECT_EQ(out, "\xdf\xbf\xe0\xa0\x80");
}

}  // namespace
}  // namespace display
