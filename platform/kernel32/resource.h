// kernel32's resource index: the .RES image linked into the program (see cmake/Resources.cmake),
// parsed once into (type, name, language) -> bytes. Not part of the platform's interface.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kernel32 {

// A resource's type or name: an ordinal, or a name (kept as UTF-8).
struct ResourceId {
  bool isOrdinal = true;
  WORD ordinal = 0;
  std::string name;
};

struct ResourceEntry {
  ResourceId type, name;
  WORD language = 0;
  WORD memoryFlags = 0;
  const BYTE *data = nullptr;  // in the image, in place
  DWORD size = 0;
};

// Parses a 32-bit .RES image (the empty first entry, then DWORD-aligned entries). Every size
// and offset is checked; a damaged image gives no entries at all.
std::vector<ResourceEntry> ParseResourceImage(const BYTE *image, size_t size);

// The program's own module handle: fixed and never null (GetModuleHandle(NULL)).
HMODULE ProgramModule();

}  // namespace kernel32
