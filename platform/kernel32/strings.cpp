// ANSI string helpers: lstr*, MulDiv, and the character functions (Char*, IsChar*).
// "ANSI" text is UTF-8. The platform's lstrcmp/lstrcmpi compare by its locale's word sort; here
// lstrcmp compares bytes and lstrcmpi compares bytes with ASCII letters taken as lower case (so
// '_' still sorts before letters). Upper and lower case of other letters are changed only where
// both forms have the same UTF-8 length, since the text is changed in place.
#include <locale.h>
#include <string.h>
#include <wctype.h>
#include <windows.h>

#include <string_view>

#include "kernel32/casefold.h"
#include "kernel32/utf8.h"

namespace {

using kernel32::IsUtf8Continuation;

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

int Sign(int v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Changes the case of a UTF-8 string in place, character by character.
void ChangeCase(char *s, bool upper) {
  locale_t loc = kernel32::Utf8Locale();
  while (*s) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (c < 0x80) {
      if (upper && c >= 'a' && c <= 'z') *s = static_cast<char>(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') *s = static_cast<char>(c + 32);
      ++s;
      continue;
    }
    char32_t wc;
    int n = loc ? kernel32::DecodeUtf8(reinterpret_cast<const unsigned char *>(s), strnlen(s, 4), &wc) : 0;
    if (n == 0) {
      ++s;  // not UTF-8: left as it is
      continue;
    }
    wint_t other =
        upper ? towupper_l(static_cast<wint_t>(wc), loc) : towlower_l(static_cast<wint_t>(wc), loc);
    char buf[4];
    if (other != static_cast<wint_t>(wc) && kernel32::EncodeUtf8(static_cast<char32_t>(other), buf) == n)
      memcpy(s, buf, static_cast<size_t>(n));
    s += n;
  }
}

}  // namespace

extern "C" int WINAPI lstrlen(LPCSTR lpString) {
  return lpString ? static_cast<int>(strlen(lpString)) : 0;
}

extern "C" int WINAPI lstrcmp(LPCSTR lpString1, LPCSTR lpString2) {
  return Sign(strcmp(lpString1 ? lpString1 : "", lpString2 ? lpString2 : ""));
}

extern "C" int WINAPI lstrcmpi(LPCSTR lpString1, LPCSTR lpString2) {
  const unsigned char *a = reinterpret_cast<const unsigned char *>(lpString1 ? lpString1 : "");
  const unsigned char *b = reinterpret_cast<const unsigned char *>(lpString2 ? lpString2 : "");
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
    unsigned char cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

extern "C" LPSTR WINAPI lstrcpy(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  memmove(lpString1, lpString2, strlen(lpString2) + 1);
  return lpString1;
}

extern "C" LPSTR WINAPI lstrcpyn(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  if (!lpString1 || !lpString2) return nullptr;
  if (iMaxLength <= 0) return lpString1;
  // At most iMaxLength - 1 bytes, then the terminator; a character cut in two is left out.
  size_t n = strnlen(lpString2, static_cast<size_t>(iMaxLength - 1));
  if (lpString2[n] != '\0') n = kernel32::Utf8CutBefore(lpString2, n);
  memmove(lpString1, lpString2, n);
  lpString1[n] = '\0';
  return lpString1;
}

extern "C" LPSTR WINAPI lstrcat(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  memmove(lpString1 + strlen(lpString1), lpString2, strlen(lpString2) + 1);
  return lpString1;
}

extern "C" int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  // Rounded to the nearest integer, halves away from zero; -1 when the result overflows.
  int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
  bool negative = (product < 0) != (nDenominator < 0);
  uint64_t p = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
  uint64_t d = nDenominator < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(nDenominator))
                                : static_cast<uint64_t>(nDenominator);
  uint64_t q = (p + d / 2) / d;
  if (!negative && q > 0x7FFFFFFFull) return -1;
  if (negative && q > 0x80000000ull) return -1;
  return negative ? static_cast<int>(-static_cast<int64_t>(q)) : static_cast<int>(q);
}

// A pointer whose upper bits are zero holds one character in its low word, as documented.
extern "C" LPSTR WINAPI CharUpper(LPSTR lpsz) {
  uintptr_t v = reinterpret_cast<uintptr_t>(lpsz);
  if ((v >> 16) == 0) {
    char c = static_cast<char>(v & 0xFF);
    return reinterpret_cast<LPSTR>(
        static_cast<uintptr_t>(static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 32 : c)));
  }
  ChangeCase(lpsz, true);
  return lpsz;
}

extern "C" LPSTR WINAPI CharLower(LPSTR lpsz) {
  uintptr_t v = reinterpret_cast<uintptr_t>(lpsz);
  if ((v >> 16) == 0) {
    char c = static_cast<char>(v & 0xFF);
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(AsciiLower(c))));
  }
  ChangeCase(lpsz, false);
  return lpsz;
}

extern "C" LPSTR WINAPI CharNext(LPCSTR lpsz) {
  if (!*lpsz) return const_cast<LPSTR>(lpsz);
  const char *p = lpsz + 1;
  if (static_cast<unsigned char>(*lpsz) >= 0xC0)
    while (*p && IsUtf8Continuation(static_cast<unsigned char>(*p)) && p - lpsz < 4) ++p;
  return const_cast<LPSTR>(p);
}

extern "C" LPSTR WINAPI CharPrev(LPCSTR lpszStart, LPCSTR lpszCurrent) {
  if (lpszCurrent <= lpszStart) return const_cast<LPSTR>(lpszStart);
  const char *p = lpszCurrent - 1;
  while (p > lpszStart && IsUtf8Continuation(static_cast<unsigned char>(*p)) && lpszCurrent - p < 4) --p;
  // A run of continuation bytes with no lead byte before it steps back one byte only.
  if (IsUtf8Continuation(static_cast<unsigned char>(*p))) return const_cast<LPSTR>(lpszCurrent - 1);
  return const_cast<LPSTR>(p);
}

// Single CHARs: in UTF-8 only ASCII is a character of its own.
extern "C" BOOL WINAPI IsCharAlpha(CHAR ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}
extern "C" BOOL WINAPI IsCharAlphaNumeric(CHAR ch) {
  return IsCharAlpha(ch) || (ch >= '0' && ch <= '9');
}
extern "C" BOOL WINAPI IsCharUpper(CHAR ch) {
  return ch >= 'A' && ch <= 'Z';
}
extern "C" BOOL WINAPI IsCharLower(CHAR ch) {
  return ch >= 'a' && ch <= 'z';
}
