// LoadString: a string from the program's string table (RT_STRING blocks of 16 counted UTF-16
// strings), converted to UTF-8, the platform's ANSI code page here.
#include <windows.h>

#include <cstring>
#include <string>

namespace user {

namespace {

// Appends one code point as UTF-8.
void PutUtf8(uint32_t c, std::string &out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The UTF-8 form of `count` UTF-16 units at p (unaligned, little-endian); a lone surrogate
// becomes U+FFFD.
std::string Utf16ToUtf8(const BYTE *p, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = p[2 * i] | p[2 * i + 1] << 8;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
      uint32_t low = p[2 * i + 2] | p[2 * i + 3] << 8;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    PutUtf8(c, out);
  }
  return out;
}

}  // namespace

}  // namespace user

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
    size_t length = data[at] | data[at + 1] << 8;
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
      std::string text = user::Utf16ToUtf8(data + at, length);
      size_t fit = text.size();
      if (fit > static_cast<size_t>(cchBufferMax) - 1) {
        fit = static_cast<size_t>(cchBufferMax) - 1;
        while (fit > 0 && (static_cast<unsigned char>(text[fit]) & 0xC0) == 0x80)
          --fit;  // whole characters only
      }
      std::memcpy(lpBuffer, text.data(), fit);
      lpBuffer[fit] = 0;
      return static_cast<int>(fit);
    }
    at += length * 2;
  }
}
