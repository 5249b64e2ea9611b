// pe_fuzz.cpp: libFuzzer target for the PE/NE/.ico reader and the version block walk.
// The input is read as a file (an .ico, PE or NE image), from memory and from a file read in
// parts, which must find the same resources; and, on its own, as a version record.
#include <sys/mman.h>
#include <unistd.h>
#include <windows.h>
#include <winver.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shell32/peimage.h"
#include "version/version_internal.h"

namespace {

volatile uint8_t sink;

void Touch(std::span<const uint8_t> bytes) {
  uint8_t x = 0;
  for (uint8_t b : bytes) x ^= b;
  sink = x;
}

void QueryVersion(std::vector<uint8_t> raw) {
  if (!version::CheckRecord(&raw)) return;
  size_t size = version::BlockSize(raw.size());
  // A full block and one cut short, each in a buffer of exactly its size.
  for (size_t length : {size, size / 2 + 1}) {
    std::vector<uint8_t> block(length);
    version::WriteBlock(raw, length, block.data());
    for (const char *path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904E4\\CompanyName",
                             "\\StringFileInfo\\040904B0\\FileDescription", "\\StringFileInfo"}) {
      void *value = nullptr;
      UINT len = 0;
      if (VerQueryValue(block.data(), path, &value, &len) && value) {
        const uint8_t *p = static_cast<const uint8_t *>(value);
        // A text value is NUL-terminated inside the block; other values are len bytes.
        if (path[1] == 'S')
          Touch({p, std::strlen(reinterpret_cast<const char *>(p))});
        else
          Touch({p, len});
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  shell::ImageFile file;
  file.Parse(std::vector<uint8_t>(data, data + size));
  for (const shell::ResourceEntry &r : file.Resources()) Touch(file.Span(r.offset, r.size));
  for (const shell::IconGroup &group : file.Groups()) {
    std::vector<shell::IconCandidate> candidates;
    std::vector<size_t> indices;
    shell::GroupCandidates(file, group, &candidates, &indices);
    int choice = shell::ChooseIconImage(candidates, 32, 32, 32);
    if (choice >= 0) Touch(file.IconImage(group.entries[indices[choice]]));
  }
  // The same bytes as a file, read exactly as parsing asks: it finds the same, and reads no byte
  // twice.
  static int fd = memfd_create("pe_fuzz", 0);
  if (fd >= 0 && ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size)) {
    shell::ImageFile parts;
    DWORD error = 0;
    if (!parts.Open("/proc/self/fd/" + std::to_string(fd), &error, 1) || parts.Kind() != file.Kind() ||
        parts.Resources().size() != file.Resources().size() || parts.Groups().size() != file.Groups().size())
      __builtin_trap();
    for (size_t i = 0; i < parts.Resources().size(); ++i) {
      const shell::ResourceEntry &a = parts.Resources()[i], &b = file.Resources()[i];
      if (a.offset != b.offset || a.size != b.size || parts.Span(a.offset, a.size).size() != a.size)
        __builtin_trap();
    }
    if (parts.Read().bytes > size) __builtin_trap();
  }
  std::span<const uint8_t> record = file.FindResource(shell::ResId::Ordinal(16), shell::ResId::Ordinal(1));
  if (!record.empty()) QueryVersion(std::vector<uint8_t>(record.begin(), record.end()));
  QueryVersion(std::vector<uint8_t>(data, data + size));
  return 0;
}
