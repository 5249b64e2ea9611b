// version_internal.h: the version block without files, for the fuzz target and tests.
// Not part of the platform's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace version {

// Checks a raw record (a VS_VERSION_INFO root whose length fits) and trims it to the root's
// length. False for a damaged record.
bool CheckRecord(std::vector<uint8_t> *raw);
// The size GetFileVersionInfoSize reports for a checked record of `rawSize` bytes.
size_t BlockSize(size_t rawSize);
// Writes the block GetFileVersionInfo returns into `out` (`length` bytes; cut short when
// smaller than BlockSize).
void WriteBlock(const std::vector<uint8_t> &raw, size_t length, uint8_t *out);

}  // namespace version
