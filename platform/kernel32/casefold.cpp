// Case folding of UTF-8 names (see casefold.h).
#include "kernel32/casefold.h"

#include <locale.h>
#include <wctype.h>

namespace kernel32 {
namespace {

locale_t Utf8Locale() {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
  return loc;
}

// Decodes a UTF-8 sequence; returns false (and leaves *cp unset) for an invalid one.
bool DecodeUtf8(const unsigned char *s, const unsigned char *end, char32_t *cp, int *len) {
  unsigned c = s[0];
  int n;
  char32_t v;
  if (c < 0xC2) return false;
  if (c < 0xE0) {
    n = 2;
    v = c & 0x1F;
  } else if (c < 0xF0) {
    n = 3;
    v = c & 0x0F;
  } else if (c < 0xF5) {
    n = 4;
    v = c & 0x07;
  } else {
    return false;
  }
  if (end - s < n) return false;
  for (int i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return false;
    v = (v << 6) | (s[i] & 0x3F);
  }
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
    return false;
  *cp = v;
  *len = n;
  return true;
}

}  // namespace

char32_t NextFolded(const char **p, const char *end) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(*p);
  unsigned c = s[0];
  if (c < 0x80) {
    ++*p;
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
  }
  char32_t cp;
  int len;
  if (!DecodeUtf8(s, reinterpret_cast<const unsigned char *>(end), &cp, &len)) {
    ++*p;
    return 0xDC00 + c;
  }
  *p += len;
  locale_t loc = Utf8Locale();
  return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc)) : cp;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  const char *pa = a.data(), *ea = pa + a.size();
  const char *pb = b.data(), *eb = pb + b.size();
  while (pa < ea && pb < eb) {
    if (NextFolded(&pa, ea) != NextFolded(&pb, eb)) return false;
  }
  return pa == ea && pb == eb;
}

}  // namespace kernel32
