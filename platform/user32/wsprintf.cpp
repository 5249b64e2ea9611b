// wsprintf and wvsprintf: the platform's own small format language, not C's printf.
//   %[-][#][0][width][.precision]type, with h, l or I64 before the type;
//   types c C d i u x X s S p; no floating point, no '*' width, no '+' or ' ' flags, no %n.
// A '%' followed by anything without a meaning here writes that character ("%%" gives "%").
// Output stops at 1024 bytes with the terminator, as documented. "ANSI" text is UTF-8: wide
// characters and strings (C, S, lc, ls) are written as UTF-8, and widths and precisions count
// bytes; a string cut by its precision is cut before a whole character. A null string is
// written "(null)". Numbers: 'l' is 32 bits, as the platform's long; I64 is 64 bits; %p is
// the pointer in 16 upper-case hexadecimal digits.
#include <stdarg.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "kernel32/utf8.h"

namespace {

constexpr size_t kMaxOutput = 1024;  // bytes, with the terminator

class Output {
 public:
  explicit Output(char *buffer) : buffer_(buffer) {}
  void Put(char c) {
    if (length_ < kMaxOutput - 1) buffer_[length_++] = c;
  }
  void Put(const char *s, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(s[i]);
  }
  void Pad(char c, size_t n) {
    for (size_t i = 0; i < n && length_ < kMaxOutput - 1; ++i) Put(c);
  }
  int Finish() {
    buffer_[length_] = '\0';
    return static_cast<int>(length_);
  }

 private:
  char *buffer_;
  size_t length_ = 0;
};

// One more decimal digit of a width or precision, held below twice the output limit.
size_t Grow(size_t value, char digit) {
  size_t v = value * 10 + static_cast<size_t>(digit - '0');
  return v > 2 * kMaxOutput ? 2 * kMaxOutput : v;
}

struct FieldFormat {
  bool left = false, prefix = false, zero = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
};

// Writes a field: body (after any sign or prefix, which zero padding goes behind), padded to
// the width. As documented, '0' pads with zeros and '-' pads on the right, with blanks or,
// together with '0', zeros; this holds for text fields too.
void Field(Output &out, const FieldFormat &field, const std::string &lead, const std::string &body) {
  size_t len = lead.size() + body.size();
  size_t pad = field.width > len ? field.width - len : 0;
  if (field.left) {
    out.Put(lead.data(), lead.size());
    out.Put(body.data(), body.size());
    out.Pad(field.zero ? '0' : ' ', pad);
  } else if (field.zero) {
    out.Put(lead.data(), lead.size());
    out.Pad('0', pad);
    out.Put(body.data(), body.size());
  } else {
    out.Pad(' ', pad);
    out.Put(lead.data(), lead.size());
    out.Put(body.data(), body.size());
  }
}

void Number(Output &out, const FieldFormat &field, uint64_t magnitude, bool negative, int base, bool upper) {
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string body;
  do {
    body.insert(body.begin(), digits[magnitude % static_cast<unsigned>(base)]);
    magnitude /= static_cast<unsigned>(base);
  } while (magnitude);
  // The precision is the least number of digits; 0 or none means 1.
  size_t minDigits = field.hasPrecision && field.precision > 0 ? field.precision : 1;
  if (body.size() < minDigits) body.insert(0, minDigits - body.size(), '0');
  std::string lead = negative ? "-" : "";
  if (base == 16 && field.prefix) lead = upper ? "0X" : "0x";
  Field(out, field, lead, body);
}

// The first n bytes of s, less a character that would be cut in two.
size_t CutAtCharacter(const std::string &s, size_t n) {
  if (n >= s.size()) return s.size();
  return kernel32::Utf8CutBefore(s.data(), n);
}

void Text(Output &out, const FieldFormat &field, const std::string &s) {
  size_t n = field.hasPrecision ? CutAtCharacter(s, field.precision) : s.size();
  Field(out, field, "", s.substr(0, n));
}

// Wide text as UTF-8, a lone surrogate as U+FFFD.
std::string FromWide(const WCHAR *s, size_t n) {
  return kernel32::Utf16ToUtf8(s, n);
}

std::string WideString(const WCHAR *s) {
  if (!s) return "(null)";
  size_t n = 0;
  while (s[n]) ++n;
  return FromWide(s, n);
}

}  // namespace

extern "C" int WINAPI wvsprintf(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
  if (!lpOut || !lpFmt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Output out(lpOut);
  const char *f = lpFmt;
  while (*f) {
    if (*f != '%') {
      out.Put(*f++);
      continue;
    }
    ++f;
    if (!*f) break;
    FieldFormat field;
    for (;; ++f) {
      if (*f == '-') {
        field.left = true;
      } else if (*f == '#') {
        field.prefix = true;
      } else if (*f == '0') {
        field.zero = true;
      } else {
        break;
      }
    }
    // Widths and precisions past the output limit look the same as the limit itself.
    while (*f >= '0' && *f <= '9') field.width = Grow(field.width, *f++);
    if (*f == '.') {
      ++f;
      field.hasPrecision = true;
      while (*f >= '0' && *f <= '9') field.precision = Grow(field.precision, *f++);
    }
    enum { kDefault, kShort, kLong, k64 } size = kDefault;
    if (*f == 'h') {
      size = kShort;
      ++f;
    } else if (*f == 'l') {
      size = kLong;
      ++f;
    } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4' && f[3] && strchr("diuxX", f[3])) {
      size = k64;
      f += 3;
    }
    const char type = *f;
    if (!type) break;
    ++f;
    switch (type) {
      case 'c':
      case 'C': {
        int v = va_arg(arglist, int);
        bool wide = size == kLong || (type == 'C' && size != kShort);
        std::string s;
        if (wide) {
          WCHAR w = static_cast<WCHAR>(v);
          s = FromWide(&w, 1);
        } else {
          s = std::string(1, static_cast<char>(v));
        }
        FieldFormat charSpec = field;
        charSpec.hasPrecision = false;
        Text(out, charSpec, s);
        break;
      }
      case 's':
      case 'S': {
        bool wide = size == kLong || (type == 'S' && size != kShort);
        if (wide) {
          Text(out, field, WideString(va_arg(arglist, const WCHAR *)));
        } else {
          const char *s = va_arg(arglist, const char *);
          Text(out, field, s ? s : "(null)");
        }
        break;
      }
      case 'd':
      case 'i': {
        int64_t v;
        if (size == k64) {
          v = va_arg(arglist, long long);
        } else {
          v = va_arg(arglist, int);
          if (size == kShort) v = static_cast<short>(v);
        }
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        Number(out, field, magnitude, v < 0, 10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint64_t v;
        if (size == k64) {
          v = va_arg(arglist, unsigned long long);
        } else {
          v = va_arg(arglist, unsigned int);
          if (size == kShort) v = static_cast<unsigned short>(v);
        }
        Number(out, field, v, false, type == 'u' ? 10 : 16, type == 'X');
        break;
      }
      case 'p': {
        FieldFormat ptrSpec = field;
        ptrSpec.prefix = false;
        ptrSpec.hasPrecision = true;
        ptrSpec.precision = 2 * sizeof(void *);
        Number(out, ptrSpec, reinterpret_cast<uintptr_t>(va_arg(arglist, void *)), false, 16, true);
        break;
      }
      default:
        out.Put(type);  // no meaning as a format: the character itself
        break;
    }
  }
  return out.Finish();
}

extern "C" int WINAPIV wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list ap;
  va_start(ap, lpFmt);
  int n = wvsprintf(lpOut, lpFmt, ap);
  va_end(ap);
  return n;
}
