// Case folding of UTF-8 names (see casefold.h).
#include "kernel32/casefold.h"

#include <wctype.h>

#include "kernel32/utf8.h"

namespace kernel32 {

locale_t Utf8Locale() {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
  return loc;
}

char32_t NextFolded(const char **p, const char *end) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(*p);
  unsigned c = s[0];
  if (c < 0x80) {
    ++*p;
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
  }
  char32_t cp;
  int len = DecodeUtf8(s, static_cast<size_t>(end - *p), &cp);
  if (len == 0) {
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
