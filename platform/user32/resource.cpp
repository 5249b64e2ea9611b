// LoadString: a string from the program's string table (RT_STRING blocks of 16 counted UTF-16
// strings), converted to UTF-8, the platform's ANSI code page here.
#include <windows.h>

#include <cstring>
#include <string>

#include "kernel32/byte_order.h"
#include "kernel32/utf8.h"

// Copies the string with id uID into lpBuffer, cut to fit cchBufferMax (bytes here, the NUL
// included) at a character boundary and always terminated. Returns the bytes copied without
// the NUL, 0 when the string is absent or empty. cchBufferMax 0 would ask for a read-only
// pointer to the resource, which only the wide form can give: it fails, writing nothing.
extern "C" int WINAPI LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lpBuffer[0] = 0;
  if (uID > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  HMODULE module = reinterpret_cast<HMODULE>(hInstance);
  HRSRC info = FindResource(module, MAKEINTRESOURCE((uID >> 4) + 1), RT_STRING);
  if (!info) return 0;
  const BYTE *data = static_cast<const BYTE *>(LockResource(LoadResource(module, info)));
  size_t size = SizeofResource(module, info);
  if (!data) return 0;
  size_t at = 0;
  for (UINT slot = 0;; ++slot) {
    if (at + 2 > size) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    size_t length = kernel32::ReadLe16(data + at);
    at += 2;
    if (length * 2 > size - at) {  // a damaged block
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    if (slot == (uID & 15)) {
      if (length == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
      }
      std::string text = kernel32::Utf16LeToUtf8(data + at, length);
      size_t fit = text.size();
      if (fit > static_cast<size_t>(cchBufferMax) - 1) {
        // Whole characters only.
        fit = kernel32::Utf8CutBefore(text.data(), static_cast<size_t>(cchBufferMax) - 1);
      }
      std::memcpy(lpBuffer, text.data(), fit);
      lpBuffer[fit] = 0;
      return static_cast<int>(fit);
    }
    at += length * 2;
  }
}
