// The resource compiler's text handling: the tokenizer, UTF-8 decoding, the .RES writer,
// file reading and the depfile.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "kernel32/utf8.h"
#include "rc_internal.h"

namespace rc {

void Fail(const Location &where, const std::string &message) {
  throw Error{where, message};
}

std::u16string AsciiUpper(std::u16string s) {
  for (char16_t &c : s)
    if (c >= u'a' && c <= u'z') c = c - u'a' + u'A';
  return s;
}

namespace {

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || IsDigit(c);
}
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a string literal starting at the opening quote. Inside, "" is a quote; escapes are
// \n \t \r \a \b \f \v \\ \" \' \?, \ooo (octal) and \xhh (hex, up to 2 digits, or 4 in L"...").
// In a narrow string a numeric escape is a byte of the script's UTF-8 text ("\xC3\xA9" is one
// character); in an L string it is a UTF-16 code unit.
size_t ReadString(const std::string &text, size_t i, bool wide, const Location &where, std::u16string *out) {
  std::string run;  // UTF-8 bytes not yet decoded
  auto flush = [&]() {
    if (!kernel32::Utf8ToUtf16(run.data(), run.size(), out, kernel32::InvalidUtf8::kRefuse))
      Fail(where, "invalid UTF-8 text in a string");
    run.clear();
  };
  ++i;  // opening quote
  for (;;) {
    if (i >= text.size()) Fail(where, "unterminated string");
    char c = text[i];
    if (c == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        run += '"';
        i += 2;
        continue;
      }
      flush();
      return i + 1;
    }
    if (c != '\\') {
      run += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) Fail(where, "unterminated string");
    char e = text[i + 1];
    i += 2;
    switch (e) {
      case 'n':
        run += '\n';
        continue;
      case 't':
        run += '\t';
        continue;
      case 'r':
        run += '\r';
        continue;
      case 'a':
        run += '\a';
        continue;
      case 'b':
        run += '\b';
        continue;
      case 'f':
        run += '\f';
        continue;
      case 'v':
        run += '\v';
        continue;
      case '\\':
        run += '\\';
        continue;
      case '"':
        run += '"';
        continue;
      case '\'':
        run += '\'';
        continue;
      case '?':
        run += '?';
        continue;
      default:
        break;
    }
    uint32_t unit = 0;
    if (e >= '0' && e <= '7') {
      unit = e - '0';
      for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k, ++i)
        unit = unit * 8 + (text[i] - '0');
    } else if (e == 'x' || e == 'X') {
      int digits = 0, max = wide ? 4 : 2;
      while (digits < max && i < text.size() && HexValue(text[i]) >= 0) {
        unit = unit * 16 + HexValue(text[i]);
        ++i;
        ++digits;
      }
      if (digits == 0) Fail(where, "\\x used with no following hex digits");
    } else {
      // An unknown escape keeps the backslash and the character, as the platform's tool does.
      run += '\\';
      run += e;
      continue;
    }
    if (wide) {
      flush();
      out->push_back(static_cast<char16_t>(unit & 0xFFFF));
    } else {
      run += static_cast<char>(unit & 0xFF);
    }
  }
}

}  // namespace

std::vector<Token> Tokenize(const std::string &text, const Location &where) {
  std::vector<Token> tokens;
  size_t i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    Token t;
    t.where = where;
    if ((c == 'L' || c == 'l') && i + 1 < n && text[i + 1] == '"') {
      t.kind = TokenKind::String;
      i = ReadString(text, i + 1, true, where, &t.str);
    } else if (c == '"') {
      t.kind = TokenKind::String;
      i = ReadString(text, i, false, where, &t.str);
    } else if (IsIdentStart(c)) {
      size_t start = i;
      while (i < n && IsIdentChar(text[i])) ++i;
      t.kind = TokenKind::Ident;
      t.text = text.substr(start, i - start);
    } else if (IsDigit(c)) {
      size_t start = i;
      uint64_t value = 0;
      bool hex = c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X');
      if (hex) {
        i += 2;
        size_t digits = 0;
        while (i < n && HexValue(text[i]) >= 0) {
          value = value * 16 + HexValue(text[i++]);
          if (value > 0xFFFFFFFFull) Fail(where, "number too large");
          ++digits;
        }
        if (digits == 0) Fail(where, "bad number '" + text.substr(start, i - start) + "'");
      } else {
        // Decimal; a leading zero does not make a number octal here.
        while (i < n && IsDigit(text[i])) {
          value = value * 10 + (text[i++] - '0');
          if (value > 0xFFFFFFFFull) Fail(where, "number too large");
        }
      }
      while (i < n && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) {
        if (text[i] == 'L' || text[i] == 'l') t.isLong = true;
        ++i;
      }
      if (i < n && (IsIdentChar(text[i]) || text[i] == '.')) {
        while (i < n && (IsIdentChar(text[i]) || text[i] == '.')) ++i;
        Fail(where, "bad number '" + text.substr(start, i - start) + "'");
      }
      t.kind = TokenKind::Number;
      t.value = static_cast<uint32_t>(value);
      t.text = text.substr(start, i - start);
    } else {
      static const char *const kTwo[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "##"};
      t.kind = TokenKind::Punct;
      t.text = std::string(1, c);
      for (const char *op : kTwo)
        if (i + 1 < n && text[i] == op[0] && text[i + 1] == op[1]) t.text = op;
      i += t.text.size();
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

namespace {

void PutId(Bytes &out, const ResId &id) {
  if (id.isOrdinal) {
    out.U16(0xFFFF);
    out.U16(id.ordinal);
  } else {
    out.Str(id.name);
  }
}

}  // namespace

std::vector<uint8_t> WriteRes(const std::vector<Resource> &resources) {
  Bytes out;
  // The empty entry that marks a 32-bit .RES file.
  out.U32(0);
  out.U32(0x20);
  out.U16(0xFFFF);
  out.U16(0);
  out.U16(0xFFFF);
  out.U16(0);
  for (int k = 0; k < 16; ++k) out.U8(0);
  for (const Resource &r : resources) {
    Bytes header;
    header.U32(static_cast<uint32_t>(r.data.size()));
    header.U32(0);  // header size, patched below
    PutId(header, r.type);
    PutId(header, r.name);
    header.Align4();
    header.U32(0);  // DataVersion
    header.U16(r.memoryFlags);
    header.U16(r.language);
    header.U32(r.version);
    header.U32(r.characteristics);
    uint32_t size = static_cast<uint32_t>(header.Size());
    for (int k = 0; k < 4; ++k) header.b[4 + k] = (size >> (8 * k)) & 0xFF;
    out.Append(header.b);
    out.Append(r.data);
    out.Align4();
  }
  return out.b;
}

std::optional<std::string> ReadFileFromDisk(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;  // folders are no files
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

namespace {
std::string MakeEscape(const std::string &path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}
}  // namespace

std::string DepfileRule(const std::string &target, const std::vector<std::string> &inputs) {
  std::string rule = MakeEscape(target) + ":";
  for (const std::string &in : inputs) rule += " \\\n  " + MakeEscape(in);
  return rule + "\n";
}

}  // namespace rc
