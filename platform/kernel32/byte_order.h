// Little-endian reads of the platform's binary formats (resources, icons, version records,
// executables), at any alignment. Header-only and free of the platform's headers, like utf8.h.
#pragma once

#include <stdint.h>

namespace kernel32 {

inline uint16_t ReadLe16(const void *at) {
  const auto *p = static_cast<const uint8_t *>(at);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t ReadLe32(const void *at) {
  const auto *p = static_cast<const uint8_t *>(at);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace kernel32
