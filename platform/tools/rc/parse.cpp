// The resource compiler's statements: LANGUAGE, STRINGTABLE, DIALOG and DIALOGEX with their
// controls, ICON (from an .ico file) and VERSIONINFO, each encoded in its binary form.
// Other resource types (MENU, ACCELERATORS, BITMAP, RCDATA, ...) are reported as unsupported.
//
// Sections: token access and expressions; DIALOG; STRINGTABLE; ICON; VERSIONINFO; the script.
#include <array>
#include <set>
#include <tuple>

#include "kernel32/byte_order.h"
#include "kernel32/utf8.h"
#include "rc_internal.h"

namespace rc {

namespace {

// Resource types and memory flags as the platform's tool writes them.
constexpr uint16_t kRtIcon = 3, kRtDialog = 5, kRtString = 6, kRtGroupIcon = 14, kRtVersion = 16;
constexpr uint16_t kMoveable = 0x10, kPure = 0x20, kPreload = 0x40, kDiscardable = 0x1000;
constexpr uint16_t kDefaultLanguage = 0x0409;

// Window, dialog and control styles the statements' defaults are made of.
constexpr uint32_t kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000,
                   kWsCaption = 0x00C00000, kWsBorder = 0x00800000, kWsSysMenu = 0x00080000,
                   kWsGroup = 0x00020000, kWsTabStop = 0x00010000;
constexpr uint32_t kDsSetFont = 0x40;
constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84,
                   kComboBox = 0x85;

bool SameKeyword(const std::string &a, const char *b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && !b[i];
}

// Script text as UTF-8 for messages and file names. A lone surrogate, which an L"\x..." escape
// can make, keeps its own three-byte form so that a message shows what was written.
std::string ToUtf8(const std::u16string &s) {
  return kernel32::Utf16ToUtf8(s, kernel32::LoneSurrogate::kKeep);
}

std::u16string Ascii16(const std::string &s) {
  return std::u16string(s.begin(), s.end());
}

struct Control {
  uint32_t style = 0, exStyle = 0, helpId = 0, id = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  ResId cls;
  ResId text;  // an ordinal (0xFFFF + id) or the text itself
};

struct ControlKind {
  const char *keyword;
  uint16_t cls;
  uint32_t style;  // besides WS_CHILD | WS_VISIBLE
  bool hasText;
};

// The control statements and their documented default styles.
const ControlKind kControls[] = {
    {"LTEXT", kStatic, 0x0 | kWsGroup, true},                  // SS_LEFT
    {"RTEXT", kStatic, 0x2 | kWsGroup, true},                  // SS_RIGHT
    {"CTEXT", kStatic, 0x1 | kWsGroup, true},                  // SS_CENTER
    {"EDITTEXT", kEdit, 0x0 | kWsBorder | kWsTabStop, false},  // ES_LEFT
    {"LISTBOX", kListBox, 0x1 | kWsBorder, false},             // LBS_NOTIFY
    {"COMBOBOX", kComboBox, 0x1 | kWsTabStop, false},          // CBS_SIMPLE
    {"PUSHBUTTON", kButton, 0x0 | kWsTabStop, true},           // BS_PUSHBUTTON
    {"DEFPUSHBUTTON", kButton, 0x1 | kWsTabStop, true},
    {"CHECKBOX", kButton, 0x2 | kWsTabStop, true},
    {"AUTOCHECKBOX", kButton, 0x3 | kWsTabStop, true},
    {"RADIOBUTTON", kButton, 0x4 | kWsTabStop, true},
    {"STATE3", kButton, 0x5 | kWsTabStop, true},
    {"AUTO3STATE", kButton, 0x6 | kWsTabStop, true},
    {"GROUPBOX", kButton, 0x7, true},
    {"AUTORADIOBUTTON", kButton, 0x9 | kWsTabStop, true},
    {"SCROLLBAR", kScrollBar, 0x0, false},  // SBS_HORZ
    {"ICON", kStatic, 0x3, true},           // SS_ICON
    {"CONTROL", 0, 0, true},
};

struct VersionNode {
  std::u16string key;
  uint16_t type = 1;  // 1 text, 0 binary
  std::vector<uint8_t> value;
  uint16_t valueLength = 0;  // WORDs for text, bytes for binary
  std::vector<VersionNode> children;
};

class Parser {
 public:
  Parser(const std::vector<Token> &tokens, Preprocessor &pre) : t_(tokens), pre_(pre) {
    end_.kind = TokenKind::End;
    if (!tokens.empty()) end_.where = tokens.back().where;
  }
  std::vector<Resource> Run();

 private:
  // ---- Token access and expressions ----
  const Token &Peek(size_t k = 0) const { return pos_ + k < t_.size() ? t_[pos_ + k] : end_; }
  const Token &Next() { return pos_ < t_.size() ? t_[pos_++] : end_; }
  bool AtEnd() const { return pos_ >= t_.size(); }
  bool IsKeyword(const char *kw, size_t k = 0) const {
    return Peek(k).kind == TokenKind::Ident && SameKeyword(Peek(k).text, kw);
  }
  bool IsPunct(const char *p) const { return Peek().kind == TokenKind::Punct && Peek().text == p; }
  bool IsBegin() const { return IsKeyword("BEGIN") || IsPunct("{"); }
  bool IsEndBlock() const { return IsKeyword("END") || IsPunct("}"); }
  bool StartsExpression() const {
    return Peek().kind == TokenKind::Number || IsPunct("(") || IsPunct("-") || IsPunct("~") || IsPunct("+");
  }
  [[noreturn]] void FailHere(const std::string &message) const { Fail(Peek().where, message); }
  std::string Describe(const Token &t) const {
    switch (t.kind) {
      case TokenKind::End:
        return "end of file";
      case TokenKind::String:
        return "\"" + ToUtf8(t.str) + "\"";
      default:
        return "'" + t.text + "'";
    }
  }
  void Expect(const char *p) {
    if (!IsPunct(p)) FailHere(std::string("expected '") + p + "' but found " + Describe(Peek()));
    Next();
  }
  Location Begin() {
    if (!IsBegin()) FailHere("expected BEGIN but found " + Describe(Peek()));
    return Next().where;
  }
  // Call in a loop over a block's contents: false once END is consumed.
  bool InBlock(const Location &begin) {
    if (AtEnd()) Fail(begin, "BEGIN without matching END");
    if (IsEndBlock()) {
      Next();
      return false;
    }
    return true;
  }
  std::u16string String() {
    if (Peek().kind != TokenKind::String) FailHere("expected a string but found " + Describe(Peek()));
    return Next().str;
  }

  // Numbers: | & + - * / ~ and parentheses, as the platform's tool allows.
  uint32_t Expr(int d = 0) {
    uint32_t v = AndExpr(d);
    while (IsPunct("|")) Next(), v |= AndExpr(d);
    return v;
  }
  uint32_t AndExpr(int d) {
    uint32_t v = AddExpr(d);
    while (IsPunct("&")) Next(), v &= AddExpr(d);
    return v;
  }
  uint32_t AddExpr(int d) {
    uint32_t v = MulExpr(d);
    for (;;) {
      if (IsPunct("+"))
        Next(), v += MulExpr(d);
      else if (IsPunct("-"))
        Next(), v -= MulExpr(d);
      else
        return v;
    }
  }
  uint32_t MulExpr(int d) {
    uint32_t v = Unary(d);
    for (;;) {
      if (IsPunct("*")) {
        Next();
        v *= Unary(d);
      } else if (IsPunct("/")) {
        Location w = Next().where;
        uint32_t r = Unary(d);
        if (r == 0) Fail(w, "division by zero");
        v = static_cast<uint32_t>(static_cast<int32_t>(v) /
                                  static_cast<int32_t>(r == 0xFFFFFFFF && v == 0x80000000 ? 1 : r));
      } else {
        return v;
      }
    }
  }
  uint32_t Unary(int d) {
    if (d > 200) FailHere("expression nested too deeply");
    if (IsPunct("-")) return Next(), 0u - Unary(d + 1);
    if (IsPunct("~")) return Next(), ~Unary(d + 1);
    if (IsPunct("+")) return Next(), Unary(d + 1);
    if (IsPunct("(")) {
      Next();
      uint32_t v = Expr(d + 1);
      Expect(")");
      return v;
    }
    const Token &t = Peek();
    if (t.kind == TokenKind::Number) {
      if (t.isLong) sawLong_ = true;
      return Next().value;
    }
    if (t.kind == TokenKind::Ident) FailHere("'" + t.text + "' is not defined");
    FailHere("expected a number but found " + Describe(t));
  }
  // A style: terms joined by |, where NOT term removes bits from what came before
  // (including the statement's defaults).
  uint32_t Style(uint32_t base) {
    uint32_t v = base;
    for (;;) {
      if (IsKeyword("NOT")) {
        Next();
        v &= ~AndExpr(0);
      } else {
        v |= AndExpr(0);
      }
      if (!IsPunct("|")) return v;
      Next();
    }
  }
  int16_t Coord() { return static_cast<int16_t>(Expr()); }

  // A resource's name or a reference to one: a number, or a name (upper-cased, as the
  // platform's tool stores names).
  ResId NameOrOrdinal() {
    ResId id;
    if (StartsExpression()) {
      id.ordinal = static_cast<uint16_t>(Expr());
      return id;
    }
    id.isOrdinal = false;
    if (Peek().kind == TokenKind::String)
      id.name = AsciiUpper(Next().str);
    else if (Peek().kind == TokenKind::Ident)
      id.name = AsciiUpper(Ascii16(Next().text));
    else
      FailHere("expected a name or number but found " + Describe(Peek()));
    if (id.name.empty()) FailHere("a resource name cannot be empty");
    return id;
  }
  // The load and memory attributes, each setting and clearing flags.
  void MemoryOptions(uint16_t &flags) {
    struct Attribute {
      const char *keyword;
      uint16_t set, clear;
    };
    static const Attribute kAttributes[] = {
        {"PRELOAD", kPreload, 0},
        {"LOADONCALL", 0, kPreload},
        {"MOVEABLE", kMoveable, 0},
        {"FIXED", 0, kMoveable | kDiscardable},
        {"PURE", kPure, 0},
        {"SHARED", kPure, 0},
        {"IMPURE", 0, kPure | kDiscardable},
        {"NONSHARED", 0, kPure | kDiscardable},
        {"DISCARDABLE", kDiscardable | kMoveable | kPure, 0},
    };
    for (;;) {
      const Attribute *found = nullptr;
      for (const Attribute &a : kAttributes)
        if (IsKeyword(a.keyword)) found = &a;
      if (!found) return;
      Next();
      flags = static_cast<uint16_t>((flags & ~found->clear) | found->set);
    }
  }
  uint16_t Language() {
    uint32_t primary = Expr();
    Expect(",");
    uint32_t sub = Expr();
    return static_cast<uint16_t>(((sub & 0x3F) << 10) | (primary & 0x3FF));
  }
  // LANGUAGE, VERSION and CHARACTERISTICS given inside a resource's header.
  bool CommonOption(Resource &r) {
    if (IsKeyword("LANGUAGE")) {
      Next();
      r.language = Language();
    } else if (IsKeyword("VERSION")) {
      Next();
      r.version = Expr();
    } else if (IsKeyword("CHARACTERISTICS")) {
      Next();
      r.characteristics = Expr();
    } else {
      return false;
    }
    return true;
  }
  Resource NewResource(uint16_t type, const ResId &name, uint16_t flags) {
    Resource r;
    r.type.ordinal = type;
    r.name = name;
    r.memoryFlags = flags;
    r.language = language_;
    r.version = version_;
    r.characteristics = characteristics_;
    return r;
  }
  void Add(Resource r, const Location &where) {
    auto key = std::make_tuple(r.type, r.name, r.language);
    if (!seen_.insert(key).second) Fail(where, "duplicate resource");
    out_.push_back(std::move(r));
  }

  // ---- DIALOG ----
  void Dialog(const ResId &name, const Location &where, bool ex);
  Control ParseControl(const ControlKind &kind, bool ex);
  ResId ControlText();
  ResId ClassName();
  // ---- STRINGTABLE ----
  void StringTable();
  // ---- ICON ----
  void IconGroup(const ResId &name, const Location &where);
  // ---- VERSIONINFO ----
  void VersionInfo(const ResId &name, const Location &where);
  void VersionBlock(const Location &begin, std::vector<VersionNode> &children, int depth);
  static void EncodeVersion(const VersionNode &node, Bytes &out);

  const std::vector<Token> &t_;
  Preprocessor &pre_;
  Token end_;
  size_t pos_ = 0;
  bool sawLong_ = false;
  uint16_t language_ = kDefaultLanguage;
  uint32_t version_ = 0, characteristics_ = 0;
  uint16_t nextIconOrdinal_ = 1;
  std::vector<Resource> out_;
  std::set<std::tuple<ResId, ResId, uint16_t>> seen_;
  // String tables: (language, block) -> the 16 slots.
  std::map<std::pair<uint16_t, uint16_t>, std::array<std::optional<std::u16string>, 16>> strings_;
  std::map<uint16_t, uint16_t> stringFlags_;  // per language
};

// ---- DIALOG ----

ResId Parser::ControlText() {
  ResId text;
  if (StartsExpression()) {
    text.ordinal = static_cast<uint16_t>(Expr());
    return text;
  }
  text.isOrdinal = false;
  if (Peek().kind == TokenKind::String)
    text.name = Next().str;
  else if (Peek().kind == TokenKind::Ident)
    text.name = Ascii16(Next().text);  // a resource name, e.g. an icon's
  else
    FailHere("expected the control's text but found " + Describe(Peek()));
  return text;
}

// A window class: the six predefined names become their ordinals.
ResId Parser::ClassName() {
  static const std::pair<const char *, uint16_t> kClasses[] = {
      {"BUTTON", kButton},   {"EDIT", kEdit},           {"STATIC", kStatic},
      {"LISTBOX", kListBox}, {"SCROLLBAR", kScrollBar}, {"COMBOBOX", kComboBox}};
  ResId cls;
  if (StartsExpression()) {
    cls.ordinal = static_cast<uint16_t>(Expr());
    return cls;
  }
  std::u16string name;
  if (Peek().kind == TokenKind::String)
    name = Next().str;
  else if (Peek().kind == TokenKind::Ident)
    name = Ascii16(Next().text);
  else
    FailHere("expected a class name but found " + Describe(Peek()));
  std::u16string upper = AsciiUpper(name);
  for (const auto &[n, ordinal] : kClasses)
    if (upper == Ascii16(n)) {
      cls.ordinal = ordinal;
      return cls;
    }
  cls.isOrdinal = false;
  cls.name = name;
  return cls;
}

Control Parser::ParseControl(const ControlKind &kind, bool ex) {
  Control c;
  bool isControl = kind.cls == 0;
  bool isIcon = SameKeyword(kind.keyword, "ICON");
  uint32_t base = kWsChild | kWsVisible | kind.style;
  c.cls.ordinal = kind.cls;
  c.text.isOrdinal = false;
  if (kind.hasText) {
    c.text = ControlText();
    Expect(",");
  }
  c.id = Expr();
  Expect(",");
  if (isControl) {
    c.cls = ClassName();
    Expect(",");
    c.style = Style(kWsChild | kWsVisible);
    Expect(",");
  } else {
    c.style = base;
  }
  c.x = Coord();
  Expect(",");
  c.y = Coord();
  if (isIcon) {
    // ICON text, id, x, y [, width, height [, style [, extended-style]]]
    if (IsPunct(",")) {
      Next();
      c.cx = Coord();
      Expect(",");
      c.cy = Coord();
      if (IsPunct(",")) {
        Next();
        c.style = Style(base);
      }
    }
  } else {
    Expect(",");
    c.cx = Coord();
    Expect(",");
    c.cy = Coord();
    if (!isControl && IsPunct(",")) {
      Next();
      c.style = Style(base);
    }
  }
  if (IsPunct(",")) {
    Next();
    c.exStyle = Style(0);
    if (ex && IsPunct(",")) {
      Next();
      c.helpId = Expr();
    }
  }
  return c;
}

void Parser::Dialog(const ResId &name, const Location &where, bool ex) {
  Resource r = NewResource(kRtDialog, name, kMoveable | kPure | kDiscardable);
  MemoryOptions(r.memoryFlags);
  int16_t x = Coord();
  Expect(",");
  int16_t y = Coord();
  Expect(",");
  int16_t cx = Coord();
  Expect(",");
  int16_t cy = Coord();
  uint32_t helpId = 0;
  if (ex && IsPunct(",")) {
    Next();
    helpId = Expr();
  }
  uint32_t style = kWsPopup | kWsBorder | kWsSysMenu, exStyle = 0;
  bool hasCaption = false, hasFont = false;
  std::u16string caption, face;
  uint16_t pointSize = 0, weight = 0;
  uint8_t italic = 0, charset = 1;  // DEFAULT_CHARSET
  ResId menu, cls;                  // ordinal 0: none
  for (;;) {
    if (IsKeyword("STYLE")) {
      Next();
      style = Style(0);
    } else if (IsKeyword("EXSTYLE")) {
      Next();
      exStyle = Style(0);
    } else if (IsKeyword("CAPTION")) {
      Next();
      caption = String();
      hasCaption = true;
    } else if (IsKeyword("FONT")) {
      Next();
      pointSize = static_cast<uint16_t>(Expr());
      Expect(",");
      face = String();
      hasFont = true;
      if (ex && IsPunct(",")) {
        Next();
        weight = static_cast<uint16_t>(Expr());
        if (IsPunct(",")) {
          Next();
          italic = static_cast<uint8_t>(Expr());
          if (IsPunct(",")) {
            Next();
            charset = static_cast<uint8_t>(Expr());
          }
        }
      }
    } else if (IsKeyword("CLASS")) {
      Next();
      cls = ClassName();
    } else if (IsKeyword("MENU")) {
      Next();
      menu = NameOrOrdinal();
    } else if (CommonOption(r)) {
    } else {
      break;
    }
  }
  // A caption needs a caption bar, and a FONT statement means the template carries a font.
  if (hasCaption) style |= kWsCaption;
  if (hasFont) style |= kDsSetFont;
  // The dialog manager reads a font after the title whenever DS_SETFONT is set.
  if ((style & kDsSetFont) && !hasFont) Fail(where, "DS_SETFONT without a FONT statement");

  std::vector<Control> controls;
  Location begin = Begin();
  while (InBlock(begin)) {
    const ControlKind *kind = nullptr;
    for (const ControlKind &k : kControls)
      if (IsKeyword(k.keyword)) kind = &k;
    if (!kind) FailHere("unknown control statement " + Describe(Peek()));
    Next();
    controls.push_back(ParseControl(*kind, ex));
    if (controls.size() > 0xFFFF) FailHere("too many controls in one dialog");
  }

  Bytes b;
  auto putId = [&](const ResId &id, bool zeroIsNone) {
    if (!id.isOrdinal)
      b.Str(id.name);
    else if (zeroIsNone && id.ordinal == 0)
      b.U16(0);
    else
      b.U16(0xFFFF), b.U16(id.ordinal);
  };
  if (ex) {
    b.U16(1);
    b.U16(0xFFFF);
    b.U32(helpId);
    b.U32(exStyle);
    b.U32(style);
  } else {
    b.U32(style);
    b.U32(exStyle);
  }
  b.U16(static_cast<uint16_t>(controls.size()));
  b.U16(x), b.U16(y), b.U16(cx), b.U16(cy);
  putId(menu, true);
  putId(cls, true);
  b.Str(caption);
  if (hasFont) {
    b.U16(pointSize);
    if (ex) {
      b.U16(weight);
      b.U8(italic);
      b.U8(charset);
    }
    b.Str(face);
  }
  for (const Control &c : controls) {
    b.Align4();
    if (ex) {
      b.U32(c.helpId);
      b.U32(c.exStyle);
      b.U32(c.style);
    } else {
      b.U32(c.style);
      b.U32(c.exStyle);
    }
    b.U16(c.x), b.U16(c.y), b.U16(c.cx), b.U16(c.cy);
    if (ex)
      b.U32(c.id);
    else
      b.U16(static_cast<uint16_t>(c.id));
    putId(c.cls, false);
    if (c.text.isOrdinal)
      b.U16(0xFFFF), b.U16(c.text.ordinal);
    else
      b.Str(c.text.name);
    b.U16(0);  // no creation data
  }
  r.data = std::move(b.b);
  Add(std::move(r), where);
}

// ---- STRINGTABLE ----

void Parser::StringTable() {
  Resource header = NewResource(kRtString, {}, kMoveable | kPure | kDiscardable);
  MemoryOptions(header.memoryFlags);
  while (CommonOption(header)) {
  }
  Location begin = Begin();
  while (InBlock(begin)) {
    Location at = Peek().where;
    uint32_t id = Expr();
    if (IsPunct(",")) Next();
    std::u16string text = String();
    while (Peek().kind == TokenKind::String) text += Next().str;  // adjacent strings join
    if (id > 0xFFFF) Fail(at, "string id " + std::to_string(id) + " is out of range");
    auto &slots = strings_[{header.language, static_cast<uint16_t>(id / 16 + 1)}];
    if (slots[id % 16]) Fail(at, "duplicate string id " + std::to_string(id));
    if (text.size() > 0xFFFF) Fail(at, "string too long");
    slots[id % 16] = std::move(text);
  }
  stringFlags_[header.language] = header.memoryFlags;
}

// ---- ICON ----

namespace {
uint16_t Read16(const std::string &s, size_t at) {
  return kernel32::ReadLe16(s.data() + at);
}
uint32_t Read32(const std::string &s, size_t at) {
  return kernel32::ReadLe32(s.data() + at);
}
}  // namespace

// name ICON "file.ico": one RT_ICON per image, with consecutive ordinals, and an
// RT_GROUP_ICON directory whose entries name them.
void Parser::IconGroup(const ResId &name, const Location &where) {
  Resource group = NewResource(kRtGroupIcon, name, kMoveable | kPure | kDiscardable);
  MemoryOptions(group.memoryFlags);
  Location at = Peek().where;
  std::string file = ToUtf8(String());
  std::string path;
  std::optional<std::string> data = pre_.Load(file, at.file, &path);
  if (!data) Fail(at, "cannot open icon file '" + file + "'");
  const std::string &ico = *data;
  auto bad = [&](const std::string &why) { Fail(at, "icon file '" + file + "' is damaged: " + why); };
  if (ico.size() < 6) bad("too short");
  if (Read16(ico, 0) != 0 || Read16(ico, 2) != 1) bad("not an icon directory");
  uint16_t count = Read16(ico, 4);
  if (count == 0) bad("no images");
  if (6 + 16 * static_cast<size_t>(count) > ico.size()) bad("directory runs past the end");
  if (static_cast<uint32_t>(nextIconOrdinal_) + count > 0xFFFF) bad("too many icon images");

  Bytes dir;
  dir.U16(0);
  dir.U16(1);
  dir.U16(count);
  for (uint16_t k = 0; k < count; ++k) {
    size_t e = 6 + 16 * static_cast<size_t>(k);
    uint32_t bytes = Read32(ico, e + 8), offset = Read32(ico, e + 12);
    if (offset > ico.size() || bytes > ico.size() - offset)
      bad("image " + std::to_string(k) + " runs past the end");
    uint16_t planes = Read16(ico, e + 4), bpp = Read16(ico, e + 6);
    // Some icon files leave planes and depth 0 in the directory; the image header has them.
    if ((planes == 0 || bpp == 0) && bytes >= 16 && Read32(ico, offset) == 40) {
      planes = Read16(ico, offset + 12);
      bpp = Read16(ico, offset + 14);
    }
    Resource image = NewResource(kRtIcon, {}, kMoveable | kDiscardable);
    image.language = group.language;
    image.name.ordinal = nextIconOrdinal_++;
    image.data.assign(ico.begin() + offset, ico.begin() + offset + bytes);
    for (int j = 0; j < 4; ++j) dir.U8(static_cast<uint8_t>(ico[e + j]));  // width, height, colours, reserved
    dir.U16(planes);
    dir.U16(bpp);
    dir.U32(bytes);
    dir.U16(image.name.ordinal);
    Add(std::move(image), where);
  }
  group.data = std::move(dir.b);
  Add(std::move(group), where);
}

// ---- VERSIONINFO ----

void Parser::VersionBlock(const Location &begin, std::vector<VersionNode> &children, int depth) {
  if (depth > 16) FailHere("VERSIONINFO blocks nested too deeply");
  while (InBlock(begin)) {
    VersionNode node;
    if (IsKeyword("BLOCK")) {
      Next();
      node.key = String();
      Location inner = Begin();
      VersionBlock(inner, node.children, depth + 1);
    } else if (IsKeyword("VALUE")) {
      Next();
      node.key = String();
      std::u16string text;
      Bytes binary;
      bool anyText = false, anyNumber = false;
      for (;;) {
        if (IsPunct(",")) Next();
        if (Peek().kind == TokenKind::String) {
          text += Next().str;
          anyText = true;
        } else if (StartsExpression()) {
          sawLong_ = false;
          uint32_t v = Expr();
          if (sawLong_)
            binary.U32(v);
          else
            binary.U16(static_cast<uint16_t>(v));
          anyNumber = true;
        } else {
          break;
        }
      }
      if (anyText && anyNumber) FailHere("a VALUE cannot mix text and numbers");
      if (anyNumber) {
        node.type = 0;
        node.value = std::move(binary.b);
        node.valueLength = static_cast<uint16_t>(node.value.size());
      } else {
        // Text values are stored NUL-terminated, their length counted in WORDs with the NUL.
        if (text.empty() || text.back() != 0) text.push_back(0);
        Bytes v;
        for (char16_t c : text) v.U16(c);
        node.value = std::move(v.b);
        node.valueLength = static_cast<uint16_t>(text.size());
      }
    } else {
      FailHere("expected BLOCK or VALUE but found " + Describe(Peek()));
    }
    children.push_back(std::move(node));
  }
}

void Parser::EncodeVersion(const VersionNode &node, Bytes &out) {
  size_t start = out.Size();
  out.U16(0);
  out.U16(node.valueLength);
  out.U16(node.type);
  out.Str(node.key);
  out.Align4();
  out.Append(node.value);
  for (const VersionNode &child : node.children) {
    out.Align4();
    EncodeVersion(child, out);
  }
  size_t length = out.Size() - start;
  if (length > 0xFFFF) throw Error{{}, "version information too large"};
  out.Put16At(start, static_cast<uint16_t>(length));
}

void Parser::VersionInfo(const ResId &name, const Location &where) {
  Resource r = NewResource(kRtVersion, name, kMoveable | kPure);
  MemoryOptions(r.memoryFlags);
  uint32_t fixed[13] = {0xFEEF04BD, 0x00010000};
  for (;;) {
    int slot = -1;
    if (IsKeyword("FILEVERSION") || IsKeyword("PRODUCTVERSION")) {
      int at = IsKeyword("FILEVERSION") ? 2 : 4;
      Next();
      uint32_t parts[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        parts[k] = Expr() & 0xFFFF;
        if (!IsPunct(",")) break;
        Next();
      }
      fixed[at] = parts[0] << 16 | parts[1];
      fixed[at + 1] = parts[2] << 16 | parts[3];
      continue;
    }
    if (IsKeyword("FILEFLAGSMASK"))
      slot = 6;
    else if (IsKeyword("FILEFLAGS"))
      slot = 7;
    else if (IsKeyword("FILEOS"))
      slot = 8;
    else if (IsKeyword("FILETYPE"))
      slot = 9;
    else if (IsKeyword("FILESUBTYPE"))
      slot = 10;
    else if (CommonOption(r))
      continue;
    else
      break;
    Next();
    fixed[slot] = Expr();
  }
  VersionNode root;
  root.key = u"VS_VERSION_INFO";
  root.type = 0;
  Bytes value;
  for (uint32_t f : fixed) value.U32(f);
  root.value = std::move(value.b);
  root.valueLength = static_cast<uint16_t>(root.value.size());
  Location begin = Begin();
  VersionBlock(begin, root.children, 0);
  Bytes out;
  try {
    EncodeVersion(root, out);
  } catch (Error &e) {
    e.where = where;
    throw;
  }
  r.data = std::move(out.b);
  Add(std::move(r), where);
}

// ---- The script ----

std::vector<Resource> Parser::Run() {
  static const char *const kUnsupported[] = {"MENU",         "MENUEX",      "ACCELERATORS", "BITMAP",
                                             "CURSOR",       "RCDATA",      "FONT",         "HTML",
                                             "MESSAGETABLE", "TEXTINCLUDE", "DLGINIT",      "TOOLBAR"};
  while (!AtEnd()) {
    if (IsKeyword("LANGUAGE")) {
      Next();
      language_ = Language();
      continue;
    }
    if (IsKeyword("VERSION")) {
      Next();
      version_ = Expr();
      continue;
    }
    if (IsKeyword("CHARACTERISTICS")) {
      Next();
      characteristics_ = Expr();
      continue;
    }
    if (IsKeyword("STRINGTABLE")) {
      Next();
      StringTable();
      continue;
    }
    if (IsEndBlock()) FailHere("END without BEGIN");
    if (IsBegin()) FailHere("BEGIN outside a resource");
    const Token &nameToken = Peek();
    Location where = nameToken.where;
    std::string nameText = nameToken.kind == TokenKind::String ? "\"" : nameToken.text;
    ResId name = NameOrOrdinal();
    const Token &type = Peek();
    if (type.kind != TokenKind::Ident) Fail(where, "unknown statement '" + nameText + "'");
    if (IsKeyword("DIALOG") || IsKeyword("DIALOGEX")) {
      bool ex = IsKeyword("DIALOGEX");
      Next();
      Dialog(name, where, ex);
    } else if (IsKeyword("ICON")) {
      Next();
      IconGroup(name, where);
    } else if (IsKeyword("VERSIONINFO")) {
      Next();
      VersionInfo(name, where);
    } else {
      for (const char *kw : kUnsupported)
        if (IsKeyword(kw)) FailHere("resource type " + type.text + " is not supported");
      FailHere("unknown statement '" + type.text + "'");
    }
  }
  for (auto &[key, slots] : strings_) {
    ResId block;
    block.ordinal = key.second;
    Resource r = NewResource(kRtString, block, stringFlags_[key.first]);
    r.language = key.first;
    Bytes b;
    for (const auto &s : slots) {
      const std::u16string empty;
      const std::u16string &text = s ? *s : empty;
      b.U16(static_cast<uint16_t>(text.size()));
      for (char16_t c : text) b.U16(c);
    }
    r.data = std::move(b.b);
    Add(std::move(r), end_.where);
  }
  return std::move(out_);
}

}  // namespace

std::vector<Resource> ParseScript(const std::vector<Token> &tokens, Preprocessor &pre, const Options &) {
  return Parser(tokens, pre).Run();
}

Result Compile(const std::string &path, const Options &options) {
  Result result;
  Preprocessor pre(options);
  try {
    std::vector<Token> tokens = pre.Run(path);
    std::vector<Resource> resources = ParseScript(tokens, pre, options);
    result.res = WriteRes(resources);
    result.ok = true;
  } catch (const Error &e) {
    result.error = (e.where.file.empty() ? path : e.where.file) + "(" + std::to_string(e.where.line) +
                   "): error: " + e.message;
  }
  result.inputs = pre.Inputs();
  return result;
}

}  // namespace rc
