// Resources of the program: FindResource, FindResourceEx, LoadResource, LockResource,
// SizeofResource, FreeResource over the .RES image linked into the program. A program linked
// without resources has none; only the program's own module holds resources.
#include "kernel32/resource.h"

#include <cstring>

#include "kernel32/byte_order.h"
#include "kernel32/casefold.h"
#include "kernel32/utf8.h"

// Emitted by the build for a program with resources (cmake/Resources.cmake); weak, so that a
// program without them links and simply has none.
extern "C" {
extern const unsigned char winlayer_resource_data[] __attribute__((weak));
extern const uint64_t winlayer_resource_size __attribute__((weak));
}

namespace kernel32 {

namespace {

// LANG_ENGLISH, SUBLANG_ENGLISH_US: the user interface language this layer runs in.
constexpr WORD kUiLanguage = 0x0409;


// Reads a type or name at image[*at], not past `limit`: 0xFFFF + ordinal, or UTF-16 up to NUL.
bool ReadId(const BYTE *image, size_t *at, size_t limit, ResourceId *id) {
  if (*at + 2 > limit) return false;
  if (ReadLe16(image + *at) == 0xFFFF) {
    if (*at + 4 > limit) return false;
    id->isOrdinal = true;
    id->ordinal = ReadLe16(image + *at + 2);
    *at += 4;
    return true;
  }
  std::u16string name;
  for (;;) {
    if (*at + 2 > limit) return false;
    WORD c = ReadLe16(image + *at);
    *at += 2;
    if (c == 0) break;
    name.push_back(static_cast<char16_t>(c));
  }
  if (name.empty()) return false;
  id->isOrdinal = false;
  id->name = Utf16ToUtf8(name);
  return true;
}

bool ParseEntries(const BYTE *image, size_t size, std::vector<ResourceEntry> *out) {
  size_t pos = 0;
  bool first = true;
  while (pos < size) {
    if (size - pos < 8) return false;
    DWORD dataSize = ReadLe32(image + pos), headerSize = ReadLe32(image + pos + 4);
    if (headerSize < 8 + 4 + 4 + 16 || headerSize > size - pos) return false;
    size_t headerEnd = pos + headerSize;
    if (dataSize > size - headerEnd) return false;
    ResourceEntry e;
    size_t at = pos + 8;
    if (!ReadId(image, &at, headerEnd, &e.type) || !ReadId(image, &at, headerEnd, &e.name)) return false;
    at = pos + ((at - pos + 3) & ~size_t(3));
    if (at + 16 > headerEnd) return false;
    e.memoryFlags = ReadLe16(image + at + 4);
    e.language = ReadLe16(image + at + 6);
    e.data = image + headerEnd;
    e.size = dataSize;
    bool empty = e.type.isOrdinal && e.type.ordinal == 0 && dataSize == 0;
    // A 32-bit .RES starts with the empty entry; anything else is not this format.
    if (first && !empty) return false;
    first = false;
    if (!empty) out->push_back(std::move(e));
    size_t next = headerEnd + dataSize;
    size_t aligned = (next + 3) & ~size_t(3);
    pos = aligned < size ? aligned : size;
    if (aligned > size && next != size) return false;
  }
  return !first;
}

}  // namespace

std::vector<ResourceEntry> ParseResourceImage(const BYTE *image, size_t size) {
  std::vector<ResourceEntry> entries;
  if (!image || !ParseEntries(image, size, &entries)) entries.clear();
  return entries;
}

namespace {

// The program's index, made on first use.
const std::vector<ResourceEntry> &Index() {
  static const std::vector<ResourceEntry> index = [] {
    if (!winlayer_resource_data || !&winlayer_resource_size) return std::vector<ResourceEntry>();
    return ParseResourceImage(winlayer_resource_data, static_cast<size_t>(winlayer_resource_size));
  }();
  return index;
}

bool IsOwnModule(HMODULE module) {
  return module == nullptr || module == ProgramModule();
}

// A type or name as the caller gives it: MAKEINTRESOURCE(n), "#n" or a name.
bool Matches(LPCSTR wanted, const ResourceId &id) {
  if (IS_INTRESOURCE(wanted))
    return id.isOrdinal && id.ordinal == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(wanted));
  if (wanted[0] == '#') {
    unsigned long value = 0;
    const char *p = wanted + 1;
    if (!*p) return false;
    for (; *p; ++p) {
      if (*p < '0' || *p > '9') return false;
      value = value * 10 + (*p - '0');
      if (value > 0xFFFF) return false;
    }
    return id.isOrdinal && id.ordinal == value;
  }
  return !id.isOrdinal && EqualNoCase(wanted, id.name);
}

const ResourceEntry *AsEntry(HRSRC info) {
  const std::vector<ResourceEntry> &index = Index();
  if (index.empty() || !info) return nullptr;
  const ResourceEntry *e = reinterpret_cast<const ResourceEntry *>(info);
  // Only handles that FindResource gave out are accepted.
  for (const ResourceEntry &candidate : index)
    if (&candidate == e) return e;
  return nullptr;
}

// Finds the resource; `anyLanguage` picks neutral, then the user interface language, then the first.
HRSRC Find(HMODULE module, LPCSTR type, LPCSTR name, WORD language, bool anyLanguage) {
  if (!IsOwnModule(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Index().empty()) {  // a program linked without resources (or with a damaged image)
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  bool typeSeen = false, nameSeen = false;
  const ResourceEntry *best = nullptr;
  int bestRank = 0;
  for (const ResourceEntry &e : Index()) {
    if (!Matches(type, e.type)) continue;
    typeSeen = true;
    if (!Matches(name, e.name)) continue;
    nameSeen = true;
    int rank;
    if (!anyLanguage)
      rank = e.language == language ? 3 : 0;
    else
      rank = e.language == 0 ? 3 : e.language == kUiLanguage ? 2 : 1;
    if (rank > bestRank) {
      best = &e;
      bestRank = rank;
    }
  }
  if (best) return reinterpret_cast<HRSRC>(const_cast<ResourceEntry *>(best));
  SetLastError(!typeSeen   ? ERROR_RESOURCE_TYPE_NOT_FOUND
               : !nameSeen ? ERROR_RESOURCE_NAME_NOT_FOUND
                           : ERROR_RESOURCE_LANG_NOT_FOUND);
  return nullptr;
}

}  // namespace

}  // namespace kernel32

using kernel32::AsEntry;

extern "C" HRSRC WINAPI FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  return kernel32::Find(hModule, lpType, lpName, 0, true);
}

// MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL) asks for the caller's language, as FindResource does.
extern "C" HRSRC WINAPI FindResourceEx(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  return kernel32::Find(hModule, lpType, lpName, wLanguage, wLanguage == 0);
}

// The bytes stay where they were linked: the "handle" is their address.
extern "C" HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  const kernel32::ResourceEntry *e = AsEntry(hResInfo);
  if (!e || !(hModule == nullptr || hModule == kernel32::ProgramModule())) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<BYTE *>(e->data);
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL hResData) {
  return hResData;
}

extern "C" DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  const kernel32::ResourceEntry *e = AsEntry(hResInfo);
  if (!e || !(hModule == nullptr || hModule == kernel32::ProgramModule())) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return e->size;
}

// Resources are never freed; the function has nothing to do and reports FALSE, as in Win32.
extern "C" BOOL WINAPI FreeResource(HGLOBAL hResData) {
  return FALSE;
}
