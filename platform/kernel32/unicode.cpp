// MultiByteToWideChar, WideCharToMultiByte and GetACP. The ANSI code page is UTF-8 (65001), so
// CP_ACP and CP_UTF8 are the one conversion; other code pages fail with ERROR_INVALID_PARAMETER.
// Invalid input becomes U+FFFD, or fails with ERROR_NO_UNICODE_TRANSLATION when asked to.
#include <string.h>
#include <windows.h>

#include <string>

#include "kernel32/utf8.h"

namespace {

bool IsUtf8Page(UINT cp) {
  return cp == CP_ACP || cp == CP_UTF8 || cp == 3 /* CP_THREAD_ACP */;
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
  std::u16string out;
  const auto invalid =
      (dwFlags & MB_ERR_INVALID_CHARS) ? kernel32::InvalidUtf8::kRefuse : kernel32::InvalidUtf8::kReplace;
  if (!kernel32::Utf8ToUtf16(lpMultiByteStr, n, &out, invalid)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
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
  for (size_t i = 0; i < n;) {
    char32_t c;
    i += kernel32::DecodeUtf16([lpWideCharStr](size_t k) { return lpWideCharStr[k]; }, i, n, &c);
    if (kernel32::IsSurrogate(c)) {  // a lone surrogate
      if (dwFlags & WC_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      c = 0xFFFD;
    }
    kernel32::AppendUtf8(c, &out);
  }
  if (cbMultiByte == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cbMultiByte)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpMultiByteStr, out.data(), out.size());
  return static_cast<int>(out.size());
}
