// UTF-8 and UTF-16 decoding, encoding and conversion, shared by the text functions of the
// layer. Header-only and free of the platform's headers, so that code which links nothing of
// the layer (the display, the resource compiler) can use it too.
#pragma once

#include <stddef.h>

#include <string>

#include "kernel32/byte_order.h"

namespace kernel32 {

// Decodes one character from s (n bytes, n > 0); returns its length in bytes, or 0 when the
// bytes are not a valid, shortest-form UTF-8 sequence of a scalar value.
inline int DecodeUtf8(const unsigned char *s, size_t n, char32_t *cp) {
  unsigned c = s[0];
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  int len;
  char32_t v;
  if (c >= 0xC2 && c < 0xE0) {
    len = 2;
    v = c & 0x1F;
  } else if (c >= 0xE0 && c < 0xF0) {
    len = 3;
    v = c & 0x0F;
  } else if (c >= 0xF0 && c < 0xF5) {
    len = 4;
    v = c & 0x07;
  } else {
    return 0;
  }
  if (n < static_cast<size_t>(len)) return 0;
  for (int i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (s[i] & 0x3F);
  }
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  *cp = v;
  return len;
}

// Writes a scalar value as UTF-8 into out (room for 4 bytes); returns the length.
inline int EncodeUtf8(char32_t c, char *out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

inline void AppendUtf8(char32_t c, std::string *out) {
  char buf[4];
  out->append(buf, static_cast<size_t>(EncodeUtf8(c, buf)));
}

inline bool IsUtf8Continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Where to cut the text at s so that it keeps at most its first n bytes (byte n exists) without
// cutting a character in two: n, or the start of the character that byte n lies inside. A stray
// continuation byte, part of no character, is cut like a character of its own.
inline size_t Utf8CutBefore(const char *s, size_t n) {
  size_t start = n;
  while (start > 0 && IsUtf8Continuation(static_cast<unsigned char>(s[start]))) --start;
  return static_cast<unsigned char>(s[start]) >= 0xC0 ? start : n;
}

inline bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// The length of the invalid sequence at s (n bytes, n > 0): a lead byte and the continuation
// bytes that follow it as far as they could belong to it, so one bad character counts once.
inline int InvalidUtf8Length(const unsigned char *s, size_t n) {
  unsigned c = s[0];
  int want = (c >= 0xC2 && c < 0xE0) ? 2 : (c >= 0xE0 && c < 0xF0) ? 3 : (c >= 0xF0 && c < 0xF5) ? 4 : 1;
  int len = 1;
  while (len < want && static_cast<size_t>(len) < n && IsUtf8Continuation(s[len])) ++len;
  return len;
}

// Appends a scalar value as UTF-16: one unit, or a surrogate pair past U+FFFF.
inline void AppendUtf16(char32_t c, std::u16string *out) {
  if (c >= 0x10000) {
    out->push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(c));
  }
}

// What a conversion from UTF-8 does with an invalid sequence.
enum class InvalidUtf8 {
  kReplace,  // one U+FFFD for each invalid sequence (see InvalidUtf8Length)
  kRefuse,   // the conversion fails
};

// Appends the UTF-16 form of n bytes of UTF-8 at s to out. Returns false, at the first invalid
// sequence, only with InvalidUtf8::kRefuse; out then holds the text before it.
inline bool Utf8ToUtf16(const char *s, size_t n, std::u16string *out, InvalidUtf8 invalid) {
  const auto *p = reinterpret_cast<const unsigned char *>(s);
  for (size_t i = 0; i < n;) {
    char32_t cp;
    int len = DecodeUtf8(p + i, n - i, &cp);
    if (len == 0) {
      if (invalid == InvalidUtf8::kRefuse) return false;
      cp = 0xFFFD;
      len = InvalidUtf8Length(p + i, n - i);
    }
    i += static_cast<size_t>(len);
    AppendUtf16(cp, out);
  }
  return true;
}

// The UTF-16 form of a UTF-8 string, each invalid sequence replaced by U+FFFD.
inline std::u16string Utf8ToUtf16(const std::string &s) {
  std::u16string out;
  Utf8ToUtf16(s.data(), s.size(), &out, InvalidUtf8::kReplace);
  return out;
}

// Reads one character from the UTF-16 units unit(i) .. unit(n - 1) (i < n): a high surrogate
// followed by a low one is one character of two units; any other unit, a lone surrogate too,
// is a character of one. Returns the units read.
template <typename UnitAt>
inline size_t DecodeUtf16(UnitAt unit, size_t i, size_t n, char32_t *cp) {
  char32_t c = static_cast<char16_t>(unit(i));
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
    char32_t low = static_cast<char16_t>(unit(i + 1));
    if (low >= 0xDC00 && low <= 0xDFFF) {
      *cp = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      return 2;
    }
  }
  *cp = c;
  return 1;
}

// What a conversion from UTF-16 writes for a lone surrogate.
enum class LoneSurrogate {
  kReplace,  // U+FFFD
  kKeep,     // the unit's own three-byte form, which keeps it but is not valid UTF-8
};

// The UTF-8 form of the n UTF-16 units unit(0) .. unit(n - 1).
template <typename UnitAt>
inline std::string Utf16UnitsToUtf8(UnitAt unit, size_t n, LoneSurrogate lone = LoneSurrogate::kReplace) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    char32_t c;
    i += DecodeUtf16(unit, i, n, &c);
    if (IsSurrogate(c) && lone == LoneSurrogate::kReplace) c = 0xFFFD;
    AppendUtf8(c, &out);
  }
  return out;
}

// The UTF-8 form of n UTF-16 units at s.
template <typename Unit>
inline std::string Utf16ToUtf8(const Unit *s, size_t n, LoneSurrogate lone = LoneSurrogate::kReplace) {
  return Utf16UnitsToUtf8([s](size_t k) { return s[k]; }, n, lone);
}

inline std::string Utf16ToUtf8(const std::u16string &s, LoneSurrogate lone = LoneSurrogate::kReplace) {
  return Utf16ToUtf8(s.data(), s.size(), lone);
}

// Reads the little-endian UTF-16 unit k of p, which need not be aligned (resource data).
inline char16_t Utf16LeUnit(const unsigned char *p, size_t k) {
  return static_cast<char16_t>(ReadLe16(p + 2 * k));
}

// The UTF-8 form of n little-endian UTF-16 units at p, lone surrogates as U+FFFD.
inline std::string Utf16LeToUtf8(const unsigned char *p, size_t n) {
  return Utf16UnitsToUtf8([p](size_t k) { return Utf16LeUnit(p, k); }, n);
}

}  // namespace kernel32
