// Dialog templates: reading the classic and extended binary forms byte by byte, the builder's
// output read back, and damaged templates refused without reading past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "user32/dialog_internal.h"

namespace {

// Spells out a template's bytes, little-endian, with explicit padding.
struct Bytes {
  std::vector<BYTE> b;
  Bytes &W(WORD w) {
    b.push_back(static_cast<BYTE>(w & 0xFF));
    b.push_back(static_cast<BYTE>(w >> 8));
    return *this;
  }
  Bytes &D(DWORD d) { return W(static_cast<WORD>(d & 0xFFFF)).W(static_cast<WORD>(d >> 16)); }
  Bytes &S(const char *ascii) {
    for (; *ascii; ++ascii) W(static_cast<BYTE>(*ascii));
    return W(0);
  }
  Bytes &Pad4() {
    while (b.size() % 4) b.push_back(0);
    return *this;
  }
};

// A classic template: DS_SETFONT "Helv" 8, an OK button by ordinal, and an icon static named by
// class string whose title is a resource ordinal and which carries two bytes of creation data.
std::vector<BYTE> ClassicFixture() {
  Bytes t;
  t.D(WS_POPUP | WS_CAPTION | DS_SETFONT).D(WS_EX_TOPMOST).W(2);
  t.W(10).W(20).W(100).W(50);
  t.W(0).W(0).S("Hi");  // no menu, the dialog class, the title
  t.W(8).S("Helv");     // the font
  t.Pad4();
  t.D(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON).D(0).W(5).W(6).W(40).W(14).W(IDOK);
  t.W(0xFFFF).W(0x80).S("OK").W(0);
  t.Pad4();
  t.D(WS_CHILD | WS_VISIBLE | SS_ICON).D(0).W(static_cast<WORD>(-3)).W(7).W(16).W(16).W(0xFFFF);
  t.S("Static").W(0xFFFF).W(100);
  t.W(4).W(0xCDAB);  // creation data: size 4 (counting itself), then 0xAB 0xCD
  return t.b;
}

TEST(DialogTemplate, ReadsClassicFormFieldByField) {
  std::vector<BYTE> bytes = ClassicFixture();
  user::DialogTemplateInfo info;
  ASSERT_TRUE(user::ParseDialogTemplate(bytes.data(), bytes.size(), &info));
  EXPECT_FALSE(info.extended);
  EXPECT_EQ(info.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_SETFONT));
  EXPECT_EQ(info.exStyle, static_cast<DWORD>(WS_EX_TOPMOST));
  EXPECT_EQ(info.x, 10);
  EXPECT_EQ(info.y, 20);
  EXPECT_EQ(info.cx, 100);
  EXPECT_EQ(info.cy, 50);
  EXPECT_FALSE(info.menu.isOrdinal);
  EXPECT_TRUE(info.menu.text.empty());
  EXPECT_TRUE(info.className.text.empty());
  EXPECT_EQ(info.title, "Hi");
  EXPECT_TRUE(info.hasFont);
  EXPECT_EQ(info.pointSize, 8);
  EXPECT_EQ(info.faceName, "Helv");
  ASSERT_EQ(info.items.size(), 2u);

  const user::DialogItem &ok = info.items[0];
  EXPECT_EQ(ok.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON));
  EXPECT_EQ(ok.x, 5);
  EXPECT_EQ(ok.cy, 14);
  EXPECT_EQ(ok.id, static_cast<DWORD>(IDOK));
  EXPECT_TRUE(ok.className.isOrdinal);
  EXPECT_EQ(ok.className.ordinal, 0x80);
  EXPECT_EQ(ok.title.text, "OK");
  EXPECT_EQ(ok.creationData, nullptr);

  const user::DialogItem &icon = info.items[1];
  EXPECT_EQ(icon.x, -3);
  EXPECT_EQ(icon.id, 0xFFFFu);
  EXPECT_FALSE(icon.className.isOrdinal);
  EXPECT_EQ(icon.className.text, "Static");
  EXPECT_TRUE(icon.title.isOrdinal);
  EXPECT_EQ(icon.title.ordinal, 100);
  ASSERT_NE(icon.creationData, nullptr);
  // The creation data is handed on as it lies in the template, size word first.
  EXPECT_EQ(icon.creationData[0], 4);
  EXPECT_EQ(icon.creationData[2], 0xAB);
  EXPECT_EQ(icon.creationData[3], 0xCD);
}

TEST(DialogTemplate, ReadsExtendedForm) {
  Bytes t;
  t.W(1).W(0xFFFF).D(77).D(WS_EX_TOPMOST).D(WS_POPUP | DS_SETFONT).W(1);
  t.W(1).W(2).W(30).W(40);
  t.W(0xFFFF).W(9).S("MyDialog").S("Title");  // a menu ordinal, a class name
  t.W(9).W(700).b.push_back(1);               // 9 point, bold, italic
  t.b.push_back(0);                           // charset
  t.S("Arial");
  t.Pad4();
  t.D(5).D(0).D(WS_CHILD | ES_LEFT).W(1).W(2).W(3).W(4).D(0x12345);
  t.W(0xFFFF).W(0x81).S("text").W(2).W(0xBEEF);  // extended data: 2 bytes, not counting the count
  user::DialogTemplateInfo info;
  ASSERT_TRUE(user::ParseDialogTemplate(t.b.data(), t.b.size(), &info));
  EXPECT_TRUE(info.extended);
  EXPECT_EQ(info.helpId, 77u);
  EXPECT_EQ(info.style, static_cast<DWORD>(WS_POPUP | DS_SETFONT));
  EXPECT_TRUE(info.menu.isOrdinal);
  EXPECT_EQ(info.menu.ordinal, 9);
  EXPECT_EQ(info.className.text, "MyDialog");
  EXPECT_EQ(info.title, "Title");
  EXPECT_EQ(info.pointSize, 9);
  EXPECT_EQ(info.weight, 700);
  EXPECT_EQ(info.italic, 1);
  EXPECT_EQ(info.faceName, "Arial");
  ASSERT_EQ(info.items.size(), 1u);
  EXPECT_EQ(info.items[0].helpId, 5u);
  EXPECT_EQ(info.items[0].id, 0x12345u);
  EXPECT_EQ(info.items[0].className.ordinal, 0x81);
  ASSERT_NE(info.items[0].creationData, nullptr);
  EXPECT_EQ(info.items[0].creationData[2], 0xEF);
}

TEST(DialogTemplate, BuilderWritesWhatTheReaderReadsBack) {
  user::DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION, 0, 1, 2, 300, 200, "Caf\xC3\xA9", 8,
                                      "MS Sans Serif");
  const BYTE data[3] = {1, 2, 3};
  builder.AddItem(WS_CHILD | WS_TABSTOP, 0, 4, 5, 60, 12, 1001, 0x81, nullptr, "x");
  builder.AddItem(WS_CHILD, 0, 7, 8, 20, 20, 1002, 0, "Custom", nullptr, 0, data, sizeof data);
  builder.AddItem(WS_CHILD | SS_ICON, 0, 9, 9, 16, 16, 1003, 0x82, nullptr, nullptr, 42);
  user::DialogTemplateInfo info;
  ASSERT_TRUE(user::ParseDialogTemplate(builder.Template(), builder.Size(), &info));
  EXPECT_TRUE(info.style & DS_SETFONT);  // added because a face was given
  EXPECT_EQ(info.title, "Caf\xC3\xA9");  // UTF-8 through UTF-16 and back
  EXPECT_EQ(info.faceName, "MS Sans Serif");
  ASSERT_EQ(info.items.size(), 3u);
  EXPECT_EQ(info.items[0].id, 1001u);
  EXPECT_EQ(info.items[0].title.text, "x");
  EXPECT_EQ(info.items[1].className.text, "Custom");
  EXPECT_TRUE(info.items[1].title.text.empty());
  ASSERT_NE(info.items[1].creationData, nullptr);
  EXPECT_EQ(info.items[1].creationData[0], 5);  // 3 bytes + the size word
  EXPECT_EQ(std::memcmp(info.items[1].creationData + 2, data, 3), 0);
  EXPECT_TRUE(info.items[2].title.isOrdinal);
  EXPECT_EQ(info.items[2].title.ordinal, 42);
}

TEST(DialogTemplate, EveryTruncationIsRefused) {
  // Each prefix of a valid template lacks something it promises; none may parse, and none may
  // read past its end (the copy has exactly that size, for the address sanitizer to see).
  for (const std::vector<BYTE> &full : {ClassicFixture()}) {
    for (size_t n = 0; n < full.size(); ++n) {
      std::vector<BYTE> cut(full.begin(), full.begin() + static_cast<long>(n));
      user::DialogTemplateInfo info;
      EXPECT_FALSE(user::ParseDialogTemplate(cut.data(), cut.size(), &info)) << "prefix of " << n << " bytes";
    }
  }
}

TEST(DialogTemplate, DamagedFieldsAreRefused) {
  struct Case {
    const char *what;
    std::vector<BYTE> bytes;
  };
  std::vector<BYTE> tooManyItems = ClassicFixture();
  tooManyItems[8] = 3;  // cdit says three items, two are there
  std::vector<BYTE> hugeCreationData = ClassicFixture();
  hugeCreationData[hugeCreationData.size() - 4] = 0xFF;  // creation data size past the end
  std::vector<BYTE> unterminatedTitle =
      Bytes().D(WS_POPUP).D(0).W(0).W(0).W(0).W(10).W(10).W(0).W(0).W('a').W('b').b;
  std::vector<BYTE> badExtendedVersion =
      Bytes().W(2).W(0xFFFF).D(0).D(0).D(0).W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(0).b;
  std::vector<BYTE> classicSizeWordTooSmall = ClassicFixture();
  classicSizeWordTooSmall[classicSizeWordTooSmall.size() - 4] = 1;  // a classic size counts its own word
  const Case cases[] = {
      {"more items than present", tooManyItems},
      {"creation data past the end", hugeCreationData},
      {"title without its terminator", unterminatedTitle},
      {"extended version 2", badExtendedVersion},
      {"classic creation size 1", classicSizeWordTooSmall},
  };
  for (const Case &c : cases) {
    user::DialogTemplateInfo info;
    EXPECT_FALSE(user::ParseDialogTemplate(c.bytes.data(), c.bytes.size(), &info)) << c.what;
  }
}

TEST(DialogTemplate, PredefinedClassOrdinals) {
  const struct {
    WORD ordinal;
    const char *name;
  } cases[] = {{0x80, "Button"},  {0x81, "Edit"},      {0x82, "Static"},
               {0x83, "ListBox"}, {0x84, "ScrollBar"}, {0x85, "ComboBox"}};
  std::string storage;
  for (const auto &c : cases) {
    user::TemplateName name;
    name.isOrdinal = true;
    name.ordinal = c.ordinal;
    const char *got = user::TemplateClassName(name, &storage);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, c.name);
  }
  user::TemplateName unknown;
  unknown.isOrdinal = true;
  unknown.ordinal = 0x86;
  EXPECT_EQ(user::TemplateClassName(unknown, &storage), nullptr);
}

}  // namespace
