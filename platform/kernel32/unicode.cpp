// MultiByteToWideChar, WideCharToMultiByte and GetACP. The ANSI code page is UTF-8 (65001), so
// CP_ACP and CP_UTF8 are the one conversion; other code pages fail with ERROR_INVALID_PARAMETER.
// Invalid input becomes U+FFFD, or fails with ERROR_NO_UNICODE_TRANSLATION when asked to.
#include <string.h>
#include <windows.h>

#include <string>

#include "kernel32/utf8.h"

using kernel32::AppendUtf8;
using kernel32::DecodeUtf8;

namespace {

bool IsUtf8Page(UINT cp) {
  return cp == CP_ACP || cp == CP_UTF8 || cp == 3 /* CP_THREAD_ACP */;
}

// The length of the invalid sequence at s: a lead byte and the continuation bytes that follow
// it as far as they could belong to it, so one bad character gives one U+FFFD.
int InvalidLength(const unsigned char *s, size_t n) {
  unsigned c = s[0];
  int want = (c >= 0xC2 && c < 0xE0) ? 2 : (c >= 0xE0 && c < 0xF0) ? 3 : (c >= 0xF0 && c < 0xF5) ? 4 : 1;
  int len = 1;
  while (len < want && static_cast<size_t>(len) < n && (s[len] & 0xC0) == 0x80) ++len;
  return len;
}

}  // namespace

extern "C" UINT WINAPI GetACP(void) {
  return CP_UTF8;
}

extern "C" int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                          int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar) {
  if (!IsUtf8Page(CodePage) || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) {  // the only flag UTF-8 takes
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With -1 the text runs to its terminator, which is converted too.
  size_t n = cbMultiByte == -1 ? strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  const unsigned char *s = reinterpret_cast<const unsigned char *>(lpMultiByteStr);
  std::u16string out;
  for (size_t i = 0; i < n;) {
    char32_t cp;
    int len = DecodeUtf8(s + i, n - i, &cp);
    if (len == 0) {
      if (dwFlags & MB_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      cp = 0xFFFD;
      len = InvalidLength(s + i, n - i);
    }
    i += static_cast<size_t>(len);
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  if (cchWideChar == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cchWideChar)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpWideCharStr, out.data(), out.size() * sizeof(WCHAR));
  return static_cast<int>(out.size());
}

extern "C" int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                          int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                          LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  // For UTF-8 the default character must not be given: every character can be written.
  if (!IsUtf8Page(CodePage) || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr) || lpDefaultChar || lpUsedDefaultChar) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t n = 0;
  if (cchWideChar == -1) {
    while (lpWideCharStr[n]) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(cchWideChar);
  }
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    char32_t c = lpWideCharStr[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 &&
        lpWideCharStr[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (lpWideCharStr[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {  // a lone surrogate
      if (dwFlags & WC_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      c = 0xFFFD;
    }
    AppendUtf8(c, &out);
  }
  if (cbMultiByte == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cbMultiByte)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpMultiByteStr, out.data(), out.size());
  return static_cast<int>(out.size());
}
