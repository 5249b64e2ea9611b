// libFuzzer target for kernel32's .RES image reader: any bytes give entries that lie inside
// the image, or none at all.
#include <cstddef>
#include <cstdint>

#include "kernel32/resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  for (const kernel32::ResourceEntry &e : kernel32::ParseResourceImage(data, size)) {
    if (e.data < data || e.size > size || e.data + e.size > data + size) __builtin_trap();
    volatile uint8_t sink = 0;
    for (DWORD i = 0; i < e.size; ++i) sink = sink + e.data[i];  // every byte is readable
  }
  return 0;
}
