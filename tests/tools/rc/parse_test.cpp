// The statements, compiled from small scripts and read back from the .RES bytes.
#include <gtest/gtest.h>

#include <set>

#include "res_reader.h"

namespace {

using rctest::CompileText;
using rctest::OfType;
using rctest::U16;
using rctest::U32;

constexpr uint32_t kChildVisible = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000, kGroup = 0x00020000, kBorder = 0x00800000;

std::vector<std::string> Includes() {
  return {PLATFORM_INCLUDE};
}

struct Item {
  uint32_t style, exStyle;
  int16_t x, y, cx, cy;
  uint16_t id;
  bool classIsOrdinal;
  uint16_t classOrdinal;
  std::u16string className;
  bool textIsOrdinal;
  uint16_t textOrdinal;
  std::u16string text;
};

struct Template {
  uint32_t style, exStyle;
  int16_t x, y, cx, cy;
  std::vector<uint16_t> menu, cls;  // raw words: {} none, {0xFFFF, n}, or characters
  std::u16string caption, face;
  uint16_t pointSize = 0;
  std::vector<Item> items;
};

std::vector<uint16_t> ReadIdWords(const std::vector<uint8_t> &b, size_t &at) {
  std::vector<uint16_t> w;
  uint16_t first = U16(b, at);
  if (first == 0) {
    at += 2;
    return w;
  }
  if (first == 0xFFFF) {
    w = {0xFFFF, U16(b, at + 2)};
    at += 4;
    return w;
  }
  for (char16_t c : rctest::ReadString(b, at)) w.push_back(c);
  return w;
}

// Walks a DLGTEMPLATE and its DLGITEMTEMPLATEs by the documented layout.
Template ReadDialog(const std::vector<uint8_t> &b) {
  Template t;
  t.style = U32(b, 0);
  t.exStyle = U32(b, 4);
  uint16_t count = U16(b, 8);
  t.x = int16_t(U16(b, 10)), t.y = int16_t(U16(b, 12)), t.cx = int16_t(U16(b, 14)),
  t.cy = int16_t(U16(b, 16));
  size_t at = 18;
  t.menu = ReadIdWords(b, at);
  t.cls = ReadIdWords(b, at);
  t.caption = rctest::ReadString(b, at);
  if (t.style & 0x40) {  // DS_SETFONT
    t.pointSize = U16(b, at);
    at += 2;
    t.face = rctest::ReadString(b, at);
  }
  for (uint16_t k = 0; k < count; ++k) {
    at = (at + 3) & ~size_t(3);
    Item it{};
    it.style = U32(b, at);
    it.exStyle = U32(b, at + 4);
    it.x = int16_t(U16(b, at + 8)), it.y = int16_t(U16(b, at + 10));
    it.cx = int16_t(U16(b, at + 12)), it.cy = int16_t(U16(b, at + 14));
    it.id = U16(b, at + 16);
    at += 18;
    if (U16(b, at) == 0xFFFF) {
      it.classIsOrdinal = true;
      it.classOrdinal = U16(b, at + 2);
      at += 4;
    } else {
      it.className = rctest::ReadString(b, at);
    }
    if (U16(b, at) == 0xFFFF) {
      it.textIsOrdinal = true;
      it.textOrdinal = U16(b, at + 2);
      at += 4;
    } else {
      it.text = rctest::ReadString(b, at);
    }
    EXPECT_EQ(U16(b, at), 0) << "creation data";
    at += 2;
    t.items.push_back(it);
  }
  EXPECT_EQ(at, b.size()) << "bytes after the last control";
  return t;
}

struct ControlCase {
  const char *statement;
  uint16_t classOrdinal;  // 0: named class, see className
  const char16_t *className;
  uint32_t style, exStyle;
  int16_t x, y, cx, cy;
  uint16_t id;
  bool textIsOrdinal;
  uint16_t textOrdinal;
  const char16_t *text;
};

// Each control statement with its documented default style; an optional style is added to it,
// NOT takes bits away (defaults included).
const ControlCase kControls[] = {
    {"LTEXT \"&Name:\", -1, 1, 2, 30, 8", 0x82, nullptr, kChildVisible | kGroup | 0x0, 0, 1, 2, 30, 8, 0xFFFF,
     false, 0, u"&Name:"},
    {"RTEXT \"r\", 10, 1, 2, 3, 4", 0x82, nullptr, kChildVisible | kGroup | 0x2, 0, 1, 2, 3, 4, 10, false, 0,
     u"r"},
    {"CTEXT \"c\", 11, 1, 2, 3, 4, SS_NOPREFIX", 0x82, nullptr, kChildVisible | kGroup | 0x1 | 0x80, 0, 1, 2,
     3, 4, 11, false, 0, u"c"},
    {"EDITTEXT 12, 5, 6, 70, 12, ES_AUTOHSCROLL", 0x81, nullptr, kChildVisible | kBorder | kTabStop | 0x80, 0,
     5, 6, 70, 12, 12, false, 0, u""},
    {"EDITTEXT 13, 5, 6, 70, 12, ES_READONLY | NOT WS_BORDER, WS_EX_CLIENTEDGE", 0x81, nullptr,
     kChildVisible | kTabStop | 0x800, 0x200, 5, 6, 70, 12, 13, false, 0, u""},
    {"LISTBOX 14, 0, 0, 50, 40, WS_VSCROLL", 0x83, nullptr, kChildVisible | kBorder | 0x1 | 0x00200000, 0, 0,
     0, 50, 40, 14, false, 0, u""},
    {"COMBOBOX 15, 0, 0, 50, 40, CBS_DROPDOWNLIST | WS_VSCROLL", 0x85, nullptr,
     kChildVisible | kTabStop | 0x3 | 0x00200000, 0, 0, 0, 50, 40, 15, false, 0, u""},
    {"PUSHBUTTON \"P\", 16, 1, 2, 3, 4", 0x80, nullptr, kChildVisible | kTabStop | 0x0, 0, 1, 2, 3, 4, 16,
     false, 0, u"P"},
    {"PUSHBUTTON \"Q\", 17, 1, 2, 3, 4, NOT WS_TABSTOP", 0x80, nullptr, kChildVisible, 0, 1, 2, 3, 4, 17,
     false, 0, u"Q"},
    {"DEFPUSHBUTTON \"OK\", IDOK, 1, 2, 3, 4", 0x80, nullptr, kChildVisible | kTabStop | 0x1, 0, 1, 2, 3, 4,
     1, false, 0, u"OK"},
    {"CHECKBOX \"c\", 18, 1, 2, 3, 4", 0x80, nullptr, kChildVisible | kTabStop | 0x2, 0, 1, 2, 3, 4, 18,
     false, 0, u"c"},
    {"AUTOCHECKBOX \"c\", 19, 1, 2, 3, 4", 0x80, nullptr, kChildVisible | kTabStop | 0x3, 0, 1, 2, 3, 4, 19,
     false, 0, u"c"},
    {"RADIOBUTTON \"r\", 20, 1, 2, 3, 4, WS_GROUP", 0x80, nullptr, kChildVisible | kTabStop | kGroup | 0x4, 0,
     1, 2, 3, 4, 20, false, 0, u"r"},
    {"AUTORADIOBUTTON \"r\", 21, 1, 2, 3, 4", 0x80, nullptr, kChildVisible | kTabStop | 0x9, 0, 1, 2, 3, 4,
     21, false, 0, u"r"},
    {"STATE3 \"s\", 22, 1, 2, 3, 4", 0x80, nullptr, kChildVisible | kTabStop | 0x5, 0, 1, 2, 3, 4, 22, false,
     0, u"s"},
    {"AUTO3STATE \"s\", 23, 1, 2, 3, 4", 0x80, nullptr, kChildVisible | kTabStop | 0x6, 0, 1, 2, 3, 4, 23,
     false, 0, u"s"},
    {"GROUPBOX \"Group\", 24, -1, -2, 100, 50", 0x80, nullptr, kChildVisible | 0x7, 0, -1, -2, 100, 50, 24,
     false, 0, u"Group"},
    {"SCROLLBAR 25, 1, 2, 3, 4, SBS_VERT", 0x84, nullptr, kChildVisible | 0x1, 0, 1, 2, 3, 4, 25, false, 0,
     u""},
    {"ICON \"AppIcon\", 26, 7, 8", 0x82, nullptr, kChildVisible | 0x3, 0, 7, 8, 0, 0, 26, false, 0,
     u"AppIcon"},
    {"ICON 3, 27, 7, 8, 16, 16", 0x82, nullptr, kChildVisible | 0x3, 0, 7, 8, 16, 16, 27, true, 3, nullptr},
    {"ICON AppIcon, -1, 7, 8, 0, 0, SS_CENTERIMAGE", 0x82, nullptr, kChildVisible | 0x3 | 0x200, 0, 7, 8, 0,
     0, 0xFFFF, false, 0, u"AppIcon"},
    {"CONTROL \"x\", 28, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 1, 2, 3, 4", 0x80, nullptr,
     kChildVisible | kTabStop | 0x3, 0, 1, 2, 3, 4, 28, false, 0, u"x"},
    {"CONTROL \"\", 29, \"edit\", ES_LEFT, 1, 2, 3, 4, WS_EX_CLIENTEDGE", 0x81, nullptr, kChildVisible, 0x200,
     1, 2, 3, 4, 29, false, 0, u""},
    {"CONTROL 5, 30, STATIC, SS_ICON, 1, 2, 3, 4", 0x82, nullptr, kChildVisible | 0x3, 0, 1, 2, 3, 4, 30,
     true, 5, nullptr},
    {"CONTROL \"s\", 31, \"RidorivAzoriv\", WS_BORDER | NOT WS_VISIBLE, 0, 171, 350, 8", 0, u"RidorivAzoriv",
     0x40000000 | kBorder, 0, 0, 171, 350, 8, 31, false, 0, u"s"},
    {"CONTROL \"n\", BASE + 2, \"ListBox\", (LBS_NOTIFY | LBS_SORT) & ~LBS_NOTIFY, 1, 2, 3, 4", 0x83, nullptr,
     kChildVisible | 0x2, 0, 1, 2, 3, 4, 102, false, 0, u"n"},
};

TEST(RcDialog, EachControlStatementEncodesAsDocumented) {
  for (const ControlCase &c : kControls) {
    SCOPED_TRACE(c.statement);
    std::string script =
        std::string("#include <windows.h>\n#define BASE 100\n1 DIALOG 0, 0, 10, 10\nBEGIN\n  ") +
        c.statement + "\nEND\n";
    auto compiled = CompileText(script, {}, Includes());
    ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
    auto dialogs = OfType(compiled.entries, 5);
    ASSERT_EQ(dialogs.size(), 1u);
    Template t = ReadDialog(dialogs[0]->data);
    ASSERT_EQ(t.items.size(), 1u);
    const Item &it = t.items[0];
    if (c.classOrdinal) {
      EXPECT_TRUE(it.classIsOrdinal);
      EXPECT_EQ(it.classOrdinal, c.classOrdinal);
    } else {
      EXPECT_FALSE(it.classIsOrdinal);
      EXPECT_EQ(it.className, c.className);
    }
    EXPECT_EQ(it.style, c.style) << std::hex << it.style;
    EXPECT_EQ(it.exStyle, c.exStyle);
    EXPECT_EQ(it.x, c.x);
    EXPECT_EQ(it.y, c.y);
    EXPECT_EQ(it.cx, c.cx);
    EXPECT_EQ(it.cy, c.cy);
    EXPECT_EQ(it.id, c.id);
    EXPECT_EQ(it.textIsOrdinal, c.textIsOrdinal);
    if (c.textIsOrdinal)
      EXPECT_EQ(it.textOrdinal, c.textOrdinal);
    else
      EXPECT_EQ(it.text, c.text);
  }
}

TEST(RcDialog, HeaderStatements) {
  auto compiled = CompileText(
      "#include <windows.h>\n"
      "LANGUAGE LANG_GERMAN, SUBLANG_DEFAULT\n"
      "About DIALOG DISCARDABLE 22, 17, 203, 64\n"
      "STYLE DS_MODALFRAME | WS_POPUP | WS_SYSMENU\n"
      "EXSTYLE WS_EX_TOOLWINDOW\n"
      "CAPTION \"About \"\"Tavrik\"\"\"\n"
      "FONT 8, \"MS Sans Serif\"\n"
      "MENU MainMenu\n"
      "CLASS \"MyDialogClass\"\n"
      "BEGIN\n"
      "  LTEXT \"a\", 1, 0, 0, 1, 1\n"
      "  LTEXT \"b\", 2, 0, 0, 1, 1\n"
      "END\n"
      "2 DIALOG 1, 2, 3, 4\n"
      "BEGIN\n"
      "END\n",
      {}, Includes());
  ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
  auto dialogs = OfType(compiled.entries, 5);
  ASSERT_EQ(dialogs.size(), 2u);
  const rctest::Entry &about = *dialogs[0];
  EXPECT_FALSE(about.name.ordinal);
  EXPECT_EQ(about.name.name, u"ABOUT");  // names are stored in upper case
  EXPECT_EQ(about.language, 0x0407);
  EXPECT_EQ(about.flags, 0x1030);
  Template t = ReadDialog(about.data);
  // STYLE replaces the default; CAPTION brings WS_CAPTION and FONT brings DS_SETFONT.
  EXPECT_EQ(t.style, 0x80u | 0x80000000u | 0x00080000u | 0x00C00000u | 0x40u);
  EXPECT_EQ(t.exStyle, 0x80u);
  EXPECT_EQ(t.x, 22);
  EXPECT_EQ(t.cy, 64);
  EXPECT_EQ(t.caption, u"About \"Tavrik\"");
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.face, u"MS Sans Serif");
  EXPECT_EQ(t.menu, (std::vector<uint16_t>{'M', 'A', 'I', 'N', 'M', 'E', 'N', 'U'}));
  EXPECT_EQ(t.cls, (std::vector<uint16_t>{'M', 'y', 'D', 'i', 'a', 'l', 'o', 'g', 'C', 'l', 'a', 's', 's'}));
  EXPECT_EQ(t.items.size(), 2u);

  // Without STYLE: WS_POPUP | WS_BORDER | WS_SYSMENU, no menu, class or caption.
  Template plain = ReadDialog(dialogs[1]->data);
  EXPECT_EQ(plain.style, 0x80000000u | 0x00800000u | 0x00080000u);
  EXPECT_TRUE(plain.menu.empty());
  EXPECT_TRUE(plain.cls.empty());
  EXPECT_EQ(plain.caption, u"");
  EXPECT_TRUE(plain.items.empty());
  EXPECT_EQ(dialogs[1]->language, 0x0407);  // LANGUAGE holds for what follows
}

TEST(RcDialog, DialogExLayout) {
  auto compiled = CompileText(
      "1 DIALOGEX 1, 2, 30, 40, 77\n"
      "STYLE 0x80000000\n"
      "FONT 9, \"Face\", 700, 1, 2\n"
      "BEGIN\n"
      "  PUSHBUTTON \"P\", -1, 1, 2, 3, 4, 0, 0x20, 55\n"
      "END\n");
  ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
  const std::vector<uint8_t> &b = OfType(compiled.entries, 5).at(0)->data;
  EXPECT_EQ(U16(b, 0), 1);       // dlgVer
  EXPECT_EQ(U16(b, 2), 0xFFFF);  // signature
  EXPECT_EQ(U32(b, 4), 77u);     // helpID
  EXPECT_EQ(U32(b, 12), 0x80000040u);
  EXPECT_EQ(U16(b, 16), 1);  // one control
  size_t at = 26;
  EXPECT_EQ(U16(b, at), 0);      // menu
  EXPECT_EQ(U16(b, at + 2), 0);  // class
  EXPECT_EQ(U16(b, at + 4), 0);  // caption
  at += 6;
  EXPECT_EQ(U16(b, at), 9);
  EXPECT_EQ(U16(b, at + 2), 700);
  EXPECT_EQ(b[at + 4], 1);
  EXPECT_EQ(b[at + 5], 2);
  at += 6;
  EXPECT_EQ(rctest::ReadString(b, at), u"Face");
  at = (at + 3) & ~size_t(3);
  EXPECT_EQ(U32(b, at), 55u);                           // helpID
  EXPECT_EQ(U32(b, at + 4), 0x20u);                     // exStyle
  EXPECT_EQ(U32(b, at + 8), kChildVisible | kTabStop);  // style
  EXPECT_EQ(U32(b, at + 20), 0xFFFFFFFFu);              // a DWORD id
}

TEST(RcStrings, BlocksOfSixteen) {
  auto compiled = CompileText(
      "STRINGTABLE\n"
      "BEGIN\n"
      "  0, \"zero\"\n"
      "  15 \"fifteen\"\n"
      "  16, \"sixteen\"\n"
      "  100, \"\"\n"
      "  101, \"a\" \"b\"\n"
      "END\n");
  ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
  auto blocks = OfType(compiled.entries, 6);
  ASSERT_EQ(blocks.size(), 3u);
  struct Want {
    uint16_t block;
    std::vector<std::u16string> slots;
  };
  const Want want[] = {
      {1, {u"zero", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"fifteen"}},
      {2, {u"sixteen", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u""}},
      {7, {u"", u"", u"", u"", u"", u"ab", u"", u"", u"", u"", u"", u"", u"", u"", u"", u""}},
  };
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(blocks[k]->name.ordinal);
    EXPECT_EQ(blocks[k]->name.number, want[k].block);
    EXPECT_EQ(blocks[k]->flags, 0x1030);
    EXPECT_EQ(blocks[k]->language, 0x0409);
    const std::vector<uint8_t> &b = blocks[k]->data;
    size_t at = 0;
    for (const std::u16string &s : want[k].slots) {
      uint16_t length = U16(b, at);
      at += 2;
      std::u16string got;
      for (uint16_t i = 0; i < length; ++i, at += 2) got.push_back(char16_t(U16(b, at)));
      EXPECT_EQ(got, s);
    }
    EXPECT_EQ(at, b.size());
  }
}

TEST(RcStrings, EscapesAndText) {
  struct Case {
    const char *literal;
    std::u16string text;
  };
  const Case cases[] = {
      {R"("a\nb")", u"a\nb"},
      {R"("a\tb")", u"a\tb"},
      {R"("back\\slash")", u"back\\slash"},
      {R"("say \"hi\"")", u"say \"hi\""},
      {R"("say ""hi""")", u"say \"hi\""},
      {R"("\101\x42")", u"AB"},
      {R"("\0")", std::u16string(1, u'\0')},
      {R"("\xC3\xA9t\303\251")", u"\u00E9t\u00E9"},  // bytes of the UTF-8 text
      {R"(L"\xA9 2026")", u"\u00A9 2026"},           // code units
      {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
       u"caf\u00E9 \u20AC \U0001F600"},  // UTF-8 in the script
      {R"(L"\x263A")", u"\u263A"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.literal);
    auto compiled = CompileText(std::string("STRINGTABLE BEGIN 1, ") + c.literal + " END\n");
    ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
    const std::vector<uint8_t> &b = OfType(compiled.entries, 6).at(0)->data;
    uint16_t length = U16(b, 2);
    std::u16string got;
    for (uint16_t i = 0; i < length; ++i) got.push_back(char16_t(U16(b, 4 + 2 * i)));
    EXPECT_EQ(got, c.text);
  }
}

TEST(RcStrings, LanguagesKeepTheirOwnBlocks) {
  auto compiled = CompileText(
      "STRINGTABLE BEGIN 1, \"en\" END\n"
      "STRINGTABLE LANGUAGE 7, 1 BEGIN 1, \"de\" END\n");
  ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
  auto blocks = OfType(compiled.entries, 6);
  ASSERT_EQ(blocks.size(), 2u);
  std::set<uint16_t> languages = {blocks[0]->language, blocks[1]->language};
  EXPECT_EQ(languages, (std::set<uint16_t>{0x0407, 0x0409}));
}

// A small .ico: two images with their bitmap headers; the second leaves planes and depth
// 0 in the directory, as some files do.
std::string MakeIco() {
  auto image = [](int size, int bpp, size_t bytes) {
    std::string s(bytes, '\0');
    s[0] = 40;              // biSize
    s[4] = char(size);      // biWidth
    s[8] = char(size * 2);  // biHeight: XOR and AND
    s[12] = 1;              // biPlanes
    s[14] = char(bpp);      // biBitCount
    for (size_t i = 40; i < bytes; ++i) s[i] = char(i * 7 + size);
    return s;
  };
  std::string a = image(16, 4, 60), b = image(32, 8, 90);
  std::string ico;
  auto u16 = [&](int v) { ico += char(v & 0xFF), ico += char(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0), u16(1), u16(2);
  ico += char(16), ico += char(16), ico += char(16), ico += char(0);
  u16(1), u16(4), u32(uint32_t(a.size())), u32(6 + 32);
  ico += char(32), ico += char(32), ico += char(0), ico += char(0);
  u16(0), u16(0), u32(uint32_t(b.size())), u32(uint32_t(6 + 32 + a.size()));
  return ico + a + b;
}

TEST(RcIcon, ImagesAndGroup) {
  std::string ico = MakeIco();
  auto compiled = CompileText("AppIcon ICON \"app.ico\"\n7 ICON \"app.ico\"\n", {{"app.ico", ico}});
  ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
  auto images = OfType(compiled.entries, 3);
  auto groups = OfType(compiled.entries, 14);
  ASSERT_EQ(images.size(), 4u);
  ASSERT_EQ(groups.size(), 2u);
  // Consecutive ordinals across the statements; each image's bytes exactly as in the file.
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(images[k]->name.ordinal);
    EXPECT_EQ(images[k]->name.number, k + 1);
    EXPECT_EQ(images[k]->flags, 0x1010);
  }
  EXPECT_EQ(std::string(images[0]->data.begin(), images[0]->data.end()), ico.substr(38, 60));
  EXPECT_EQ(std::string(images[1]->data.begin(), images[1]->data.end()), ico.substr(98, 90));
  EXPECT_EQ(groups[0]->name.name, u"APPICON");
  EXPECT_EQ(groups[1]->name.number, 7);
  EXPECT_EQ(groups[0]->flags, 0x1030);

  const std::vector<uint8_t> &g = groups[0]->data;
  ASSERT_EQ(g.size(), 6u + 2 * 14);
  EXPECT_EQ(U16(g, 0), 0);
  EXPECT_EQ(U16(g, 2), 1);
  EXPECT_EQ(U16(g, 4), 2);
  struct Want {
    uint8_t w, h, colors;
    uint16_t planes, bpp;
    uint32_t bytes;
    uint16_t id;
  };
  const Want want[] = {{16, 16, 16, 1, 4, 60, 1}, {32, 32, 0, 1, 8, 90, 2}};
  for (int k = 0; k < 2; ++k) {
    size_t e = 6 + 14 * k;
    EXPECT_EQ(g[e], want[k].w);
    EXPECT_EQ(g[e + 1], want[k].h);
    EXPECT_EQ(g[e + 2], want[k].colors);
    EXPECT_EQ(U16(g, e + 4), want[k].planes);
    EXPECT_EQ(U16(g, e + 6), want[k].bpp);
    EXPECT_EQ(U32(g, e + 8), want[k].bytes);
    EXPECT_EQ(U16(g, e + 12), want[k].id);
  }
  EXPECT_EQ(U16(groups[1]->data, 6 + 12), 3);  // the second group names images 3 and 4
}

TEST(RcIcon, DamagedFilesAreErrors) {
  std::string ico = MakeIco();
  std::string pastEnd = ico;
  pastEnd[6 + 8] = char(0xFF);  // the first image's size runs past the end
  const std::pair<std::string, const char *> cases[] = {
      {"", "too short"},
      {ico.substr(0, 20), "directory runs past the end"},
      {pastEnd, "runs past the end"},
      {std::string("\0\0\2\0\1\0", 6) + ico.substr(6), "not an icon directory"},
      {std::string("\0\0\1\0\0\0", 6), "no images"},
  };
  for (const auto &[bytes, message] : cases) {
    SCOPED_TRACE(message);
    auto compiled = CompileText("\n1 ICON \"bad.ico\"\n", {{"bad.ico", bytes}});
    ASSERT_FALSE(compiled.result.ok);
    EXPECT_NE(compiled.result.error.find("test.rc(2): error: icon file 'bad.ico' is damaged"),
              std::string::npos)
        << compiled.result.error;
    EXPECT_NE(compiled.result.error.find(message), std::string::npos) << compiled.result.error;
  }
}

// One node of a version record, read by the documented layout.
struct VersionNode {
  uint16_t length, valueLength, type;
  std::u16string key;
  std::vector<uint8_t> value;
  std::vector<VersionNode> children;
};

VersionNode ReadVersion(const std::vector<uint8_t> &b, size_t at, size_t limit, bool textValueInWords) {
  VersionNode n;
  EXPECT_EQ(at % 4, 0u) << "node not 32-bit aligned";
  n.length = U16(b, at);
  n.valueLength = U16(b, at + 2);
  n.type = U16(b, at + 4);
  size_t end = at + n.length;
  EXPECT_LE(end, limit);
  size_t p = at + 6;
  n.key = rctest::ReadString(b, p);
  p = (p + 3) & ~size_t(3);
  size_t valueBytes = n.type == 1 && textValueInWords ? n.valueLength * 2u : n.valueLength;
  n.value.assign(b.begin() + p, b.begin() + p + valueBytes);
  p += valueBytes;
  while (true) {
    p = (p + 3) & ~size_t(3);
    if (p >= end) break;
    n.children.push_back(ReadVersion(b, p, end, true));
    p += n.children.back().length;
  }
  return n;
}

TEST(RcVersion, LayoutWalksByTheDocumentedStructure) {
  auto compiled = CompileText(
      "#include <winver.h>\n"
      "VS_VERSION_INFO VERSIONINFO\n"
      " FILEVERSION 3, 3, 0, 1\n"
      " PRODUCTVERSION 3, 2\n"
      " FILEFLAGSMASK VS_FFI_FILEFLAGSMASK\n"
      " FILEFLAGS VS_FF_PRERELEASE\n"
      " FILEOS VOS_NT_WINDOWS32\n"
      " FILETYPE VFT_APP\n"
      " FILESUBTYPE 0\n"
      "BEGIN\n"
      "  BLOCK \"StringFileInfo\"\n"
      "  BEGIN\n"
      "    BLOCK \"040904E4\"\n"
      "    BEGIN\n"
      "      VALUE \"CompanyName\", \"Tavrik\"\n"
      "      VALUE \"Comments\", \"\"\n"
      "      VALUE \"FileVersion\", \"3.0\\0\"\n"
      "    END\n"
      "  END\n"
      "  BLOCK \"VarFileInfo\"\n"
      "  BEGIN\n"
      "    VALUE \"Translation\", 0x409, 1252\n"
      "  END\n"
      "END\n",
      {}, Includes());
  ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
  auto versions = OfType(compiled.entries, 16);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0]->name.number, 1);
  EXPECT_EQ(versions[0]->flags, 0x0030);
  const std::vector<uint8_t> &b = versions[0]->data;
  VersionNode root = ReadVersion(b, 0, b.size(), false);
  EXPECT_EQ(root.length, b.size());
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  EXPECT_EQ(root.type, 0);
  ASSERT_EQ(root.valueLength, 52);
  const uint32_t fixed[13] = {0xFEEF04BD, 0x00010000, 0x00030003, 0x00000001, 0x00030002, 0, 0x3F,
                              0x2,        0x00040004, 0x1,        0,          0,          0};
  for (int k = 0; k < 13; ++k) EXPECT_EQ(U32(root.value, 4 * k), fixed[k]) << "field " << k;

  ASSERT_EQ(root.children.size(), 2u);
  const VersionNode &sfi = root.children[0];
  EXPECT_EQ(sfi.key, u"StringFileInfo");
  EXPECT_EQ(sfi.type, 1);
  EXPECT_EQ(sfi.valueLength, 0);
  ASSERT_EQ(sfi.children.size(), 1u);
  const VersionNode &table = sfi.children[0];
  EXPECT_EQ(table.key, u"040904E4");
  EXPECT_EQ(table.valueLength, 0);
  ASSERT_EQ(table.children.size(), 3u);
  struct Want {
    std::u16string key, value;  // value with its NUL
  };
  const Want want[] = {{u"CompanyName", std::u16string(u"Tavrik\0", 7)},
                       {u"Comments", std::u16string(1, u'\0')},
                       {u"FileVersion", std::u16string(u"3.0\0", 4)}};  // an explicit NUL is not doubled
  for (int k = 0; k < 3; ++k) {
    const VersionNode &s = table.children[k];
    EXPECT_EQ(s.key, want[k].key);
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.valueLength, want[k].value.size());  // in WORDs, the NUL counted
    std::u16string got;
    for (size_t i = 0; i + 1 < s.value.size(); i += 2) got.push_back(char16_t(U16(s.value, i)));
    EXPECT_EQ(got, want[k].value);
  }
  const VersionNode &vfi = root.children[1];
  EXPECT_EQ(vfi.key, u"VarFileInfo");
  ASSERT_EQ(vfi.children.size(), 1u);
  const VersionNode &translation = vfi.children[0];
  EXPECT_EQ(translation.key, u"Translation");
  EXPECT_EQ(translation.type, 0);
  EXPECT_EQ(translation.valueLength, 4);  // bytes
  EXPECT_EQ(translation.value, (std::vector<uint8_t>{0x09, 0x04, 0xE4, 0x04}));
}

TEST(RcVersion, LongNumbersAreDwords) {
  auto compiled = CompileText("1 VERSIONINFO BEGIN VALUE \"Data\", 1, 2L END\n");
  ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
  VersionNode root = ReadVersion(OfType(compiled.entries, 16).at(0)->data, 0, 1000, false);
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].value, (std::vector<uint8_t>{1, 0, 2, 0, 0, 0}));
}

TEST(RcScript, MemoryAttributes) {
  struct Case {
    const char *attributes;
    uint16_t flags;
  };
  const Case cases[] = {
      {"", 0x1030},       {"PRELOAD", 0x1070},   {"LOADONCALL", 0x1030},        {"FIXED", 0x0020},
      {"IMPURE", 0x0010}, {"NONSHARED", 0x0010}, {"FIXED DISCARDABLE", 0x1030}, {"FIXED MOVEABLE", 0x0030},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attributes);
    auto compiled = CompileText(std::string("1 DIALOG ") + c.attributes + " 0, 0, 1, 1 BEGIN END\n");
    ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
    EXPECT_EQ(OfType(compiled.entries, 5).at(0)->flags, c.flags);
  }
}

TEST(RcScript, NamesAndNumbers) {
  auto compiled = CompileText(
      "#define IDD_ONE 0x10\n"
      "#define IDD_TWO (IDD_ONE + 1)\n"
      "IDD_ONE DIALOG 0, 0, 1, 1 BEGIN END\n"
      "IDD_TWO DIALOG 0, 0, 1, 1 BEGIN END\n"
      "lower_name DIALOG 0, 0, 1, 1 BEGIN END\n"
      "\"Quoted Name\" DIALOG 0, 0, 1, 1 BEGIN END\n"
      "20L DIALOG 0, 0, 1, 1 BEGIN END\n");
  ASSERT_TRUE(compiled.result.ok) << compiled.result.error;
  auto d = OfType(compiled.entries, 5);
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0]->name.number, 16);
  EXPECT_EQ(d[1]->name.number, 17);
  EXPECT_EQ(d[2]->name.name, u"LOWER_NAME");
  EXPECT_EQ(d[3]->name.name, u"QUOTED NAME");
  EXPECT_EQ(d[4]->name.number, 20);
}

TEST(RcScript, TheProgramsOwnScriptCompiles) {
  rc::Options options;
  options.includeDirs = {PLATFORM_INCLUDE};
  rc::Result result = rc::Compile(TAVRIK_RC, options);
  ASSERT_TRUE(result.ok) << result.error;
  auto entries = rctest::ReadRes(result.res);
  EXPECT_EQ(OfType(entries, 5).size(), 6u);
  EXPECT_EQ(OfType(entries, 14).size(), 1u);
  EXPECT_EQ(OfType(entries, 16).size(), 1u);
  EXPECT_FALSE(OfType(entries, 6).empty());
}

}  // namespace
