// UTF-8 decoding and encoding, shared by the text functions of the layer.
#pragma once

#include <stddef.h>

#include <string>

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

}  // namespace kernel32
