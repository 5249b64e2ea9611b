// version.cpp: GetFileVersionInfoSize, GetFileVersionInfo and VerQueryValue (ANSI forms).
// The version record is resource 1 of type RT_VERSION: read from a PE or NE file through
// shell32's reader, or, for the program's own file (an ELF file with its resources linked in),
// from its compiled resources.
//
// The block that GetFileVersionInfo fills is the raw VS_VERSIONINFO (UTF-16), as the platform's
// ANSI function returns it, followed by room for the ANSI (UTF-8) forms of its text values:
//   [raw record, padded to 4] [kAnsiMarker] [raw length] [ANSI area, 3/2 of the padded raw size]
// A text value at raw offset o (always a multiple of 4) has its ANSI form at o * 3 / 2 in the
// area: UTF-8 needs at most 3 bytes for each UTF-16 unit, so the forms never overlap.
// A block that was cut short by a small buffer has its root length lowered to what was
// copied and no ANSI area; VerQueryValue then finds no text values in it.
#include <winver.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel32/byte_order.h"
#include "kernel32/paths.h"
#include "kernel32/utf8.h"
#include "shell32/peimage.h"
#include "version/version_internal.h"

namespace version {
namespace {

using kernel32::ReadLe16;
using kernel32::ReadLe32;

constexpr uint32_t kAnsiMarker = 0x4E534E41;  // "ANSN": the ANSI area follows
constexpr size_t kHeader = 6;                 // wLength, wValueLength, wType
constexpr size_t kMaxDepth = 8;

size_t Align4(size_t n) {
  return (n + 3) & ~size_t{3};
}

void Put16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// 3/2 of the raw size, and room for the NUL of an empty value at the very end.
size_t AreaSize(size_t rawPadded) {
  return rawPadded / 2 * 3 + 4;
}
size_t TotalSize(size_t rawSize) {
  return Align4(rawSize) + 8 + AreaSize(Align4(rawSize));
}

// One node of the record, located inside [0, end) of the block.
struct Node {
  size_t offset = 0, end = 0;  // the node's bytes
  size_t keyOffset = 0, keyUnits = 0;
  size_t valueOffset = 0, valueBytes = 0;
  uint16_t valueLength = 0, type = 0;
  size_t childrenOffset = 0;
};

// Reads the node at `offset`, which must end by `limit`. False for a node too short to hold
// its header and key.
bool ReadNode(const uint8_t *block, size_t offset, size_t limit, Node *node) {
  if (offset > limit || limit - offset < kHeader + 2) return false;
  uint16_t length = ReadLe16(block + offset);
  if (length < kHeader + 2 || length > limit - offset) return false;
  node->offset = offset;
  node->end = offset + length;
  node->valueLength = ReadLe16(block + offset + 2);
  node->type = ReadLe16(block + offset + 4);
  node->keyOffset = offset + kHeader;
  size_t p = node->keyOffset;
  while (p + 2 <= node->end && ReadLe16(block + p) != 0) p += 2;
  if (p + 2 > node->end) return false;  // no terminating NUL inside the node
  node->keyUnits = (p - node->keyOffset) / 2;
  node->valueOffset = std::min(Align4(p + 2), node->end);
  // A text value's length counts UTF-16 units; a binary value's counts bytes.
  size_t bytes = node->type == 1 ? size_t{node->valueLength} * 2 : node->valueLength;
  node->valueBytes = std::min(bytes, node->end - node->valueOffset);
  node->childrenOffset = std::min(Align4(node->valueOffset + node->valueBytes), node->end);
  return true;
}

char16_t Fold(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// Keys are compared without regard to the case of ASCII letters: the documentation does not say,
// and a program that spells "\\StringFileInfo" in another case should still find its strings.
bool KeyEquals(const uint8_t *block, const Node &node, const std::u16string &key) {
  if (node.keyUnits != key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (Fold(static_cast<char16_t>(ReadLe16(block + node.keyOffset + 2 * i))) != Fold(key[i])) return false;
  return true;
}

// Writes the UTF-8 form of `units` UTF-16 units at `out` (at most 3 bytes a unit, plus the
// NUL); stops at a NUL unit. Returns the bytes written, without the NUL.
size_t Utf16ToUtf8(const uint8_t *src, size_t units, uint8_t *out) {
  auto unit = [src](size_t k) { return kernel32::Utf16LeUnit(src, k); };
  size_t n = 0;
  for (size_t i = 0; i < units;) {
    char32_t cp;
    i += kernel32::DecodeUtf16(unit, i, units, &cp);
    if (cp == 0) break;
    if (kernel32::IsSurrogate(cp)) cp = 0xFFFD;
    n += static_cast<size_t>(kernel32::EncodeUtf8(cp, reinterpret_cast<char *>(out + n)));
  }
  out[n] = 0;
  return n;
}

// Converts every text value of the node at `offset` and of its descendants into the area.
void ConvertTexts(const uint8_t *block, size_t offset, size_t limit, uint8_t *area, size_t depth) {
  Node node;
  if (depth > kMaxDepth || !ReadNode(block, offset, limit, &node)) return;
  if (node.type == 1)
    Utf16ToUtf8(block + node.valueOffset, node.valueBytes / 2, area + node.valueOffset / 2 * 3);
  for (size_t child = node.childrenOffset; child < node.end;) {
    Node c;
    if (!ReadNode(block, child, node.end, &c)) break;
    ConvertTexts(block, child, node.end, area, depth + 1);
    child = Align4(c.end);
  }
}

bool SameTextIgnoringCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Whether `name` is the program's own file as the platform's library search finds it: its
// full path in any spelling that folds to the same path, or its bare file name (the search
// looks in the program's folder first).
bool IsOwnModule(const char *name) {
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  std::string own(buffer, n);
  if (std::strpbrk(name, "\\/:") == nullptr)
    return SameTextIgnoringCase(name, own.substr(own.find_last_of('\\') + 1));
  std::string full;
  DWORD saved = GetLastError();
  bool mapped = kernel32::FullPlatformPath(name, &full);
  SetLastError(saved);
  return mapped && SameTextIgnoringCase(full, own);
}

// The raw record of a file, checked: a VS_VERSION_INFO root whose length fits the resource.
bool LoadRecord(LPCSTR name, std::vector<uint8_t> *raw) {
  if (!name || !*name) {
    SetLastError(name ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return false;
  }
  if (IsOwnModule(name)) {
    HMODULE self = GetModuleHandle(nullptr);
    HRSRC info = FindResource(self, MAKEINTRESOURCE(VS_VERSION_INFO), RT_VERSION);
    HGLOBAL handle = info ? LoadResource(self, info) : nullptr;
    const uint8_t *data = handle ? static_cast<const uint8_t *>(LockResource(handle)) : nullptr;
    if (!data) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return false;
    }
    raw->assign(data, data + SizeofResource(self, info));
  } else {
    std::string path;
    if (!kernel32::PlatformToPosix(name, &path)) return false;
    shell::ImageFile file;
    DWORD error = ERROR_SUCCESS;
    if (!file.Open(path, &error)) {
      SetLastError(error);
      return false;
    }
    if (file.Kind() != shell::FileKind::Exe) {
      SetLastError(ERROR_BAD_FORMAT);
      return false;
    }
    std::span<const uint8_t> data =
        file.FindResource(shell::ResId::Ordinal(16), shell::ResId::Ordinal(VS_VERSION_INFO));  // RT_VERSION
    if (data.empty()) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return false;
    }
    raw->assign(data.begin(), data.end());
  }
  if (!CheckRecord(raw)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

}  // namespace

bool CheckRecord(std::vector<uint8_t> *raw) {
  Node root;
  static const std::u16string kRootKey = u"VS_VERSION_INFO";
  if (!ReadNode(raw->data(), 0, raw->size(), &root) || !KeyEquals(raw->data(), root, kRootKey)) return false;
  raw->resize(root.end);
  return true;
}

size_t BlockSize(size_t rawSize) {
  return TotalSize(rawSize);
}

void WriteBlock(const std::vector<uint8_t> &raw, size_t length, uint8_t *out) {
  size_t total = TotalSize(raw.size());
  if (length < total) {
    // Cut short: the raw record as far as it fits with a zero DWORD after it (no ANSI area),
    // its root length saying how much was copied.
    if (length < 12) {
      std::memcpy(out, raw.data(), std::min(length, raw.size()));
      if (length >= 2) Put16(out, 0);
      return;
    }
    size_t copied = std::min(raw.size(), (length - 4) & ~size_t{3});
    std::memcpy(out, raw.data(), copied);
    Put16(out, static_cast<uint16_t>(copied));
    Put32(out + Align4(copied), 0);
    return;
  }
  size_t padded = Align4(raw.size());
  std::memset(out, 0, total);
  std::memcpy(out, raw.data(), raw.size());
  Put32(out + padded, kAnsiMarker);
  Put32(out + padded + 4, static_cast<uint32_t>(raw.size()));
  ConvertTexts(out, 0, raw.size(), out + padded + 8, 0);
}

}  // namespace version

using namespace version;

extern "C" DWORD WINAPI GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  std::vector<uint8_t> raw;
  if (!LoadRecord(lptstrFilename, &raw)) return 0;
  return static_cast<DWORD>(BlockSize(raw.size()));
}

extern "C" BOOL WINAPI GetFileVersionInfo(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData) {
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<uint8_t> raw;
  if (!LoadRecord(lptstrFilename, &raw)) return FALSE;
  WriteBlock(raw, dwLen, static_cast<uint8_t *>(lpData));
  return TRUE;
}

extern "C" BOOL WINAPI VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID *lplpBuffer, PUINT puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint8_t *block = static_cast<const uint8_t *>(pBlock);
  size_t rawSize = ReadLe16(block);
  Node node;
  if (!ReadNode(block, 0, rawSize, &node)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // Walk the path one key at a time; empty components (the leading "\") are skipped.
  std::string path(lpSubBlock);
  size_t depth = 0;
  for (size_t start = 0; start <= path.size();) {
    size_t stop = path.find('\\', start);
    if (stop == std::string::npos) stop = path.size();
    if (stop > start) {
      std::u16string key = kernel32::Utf8ToUtf16(path.substr(start, stop - start));
      bool found = false;
      if (++depth <= kMaxDepth) {
        for (size_t child = node.childrenOffset; child < node.end;) {
          Node c;
          if (!ReadNode(block, child, node.end, &c)) break;
          if (KeyEquals(block, c, key)) {
            node = c;
            found = true;
            break;
          }
          child = Align4(c.end);
        }
      }
      if (!found) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
      }
    }
    start = stop + 1;
  }
  if (depth == 0 && node.valueBytes < sizeof(VS_FIXEDFILEINFO)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;  // the root has no (whole) VS_FIXEDFILEINFO
  }
  if (node.type == 1) {
    // A text value: its ANSI form, the length in characters with the terminating NUL (as
    // the record's own length counts it).
    size_t padded = Align4(rawSize);
    if (ReadLe32(block + padded) != kAnsiMarker || ReadLe32(block + padded + 4) != rawSize) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    const char *text = reinterpret_cast<const char *>(block + padded + 8 + node.valueOffset / 2 * 3);
    *lplpBuffer = const_cast<char *>(text);
    if (puLen) *puLen = node.valueBytes ? static_cast<UINT>(std::strlen(text) + 1) : 0;
    return TRUE;
  }
  *lplpBuffer = const_cast<uint8_t *>(block + node.valueOffset);
  if (puLen) *puLen = static_cast<UINT>(node.valueBytes);
  return TRUE;
}
