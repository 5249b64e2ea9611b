// The .RES image reader behind FindResource: well-formed images, damaged ones (which give no
// resources at all, never a crash), and a program linked without resources.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "kernel32/resource.h"

namespace {

// Builds .RES images by the documented layout.
class ImageBuilder {
 public:
  ImageBuilder() {
    const uint8_t first[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
    bytes_.assign(first, first + 32);
  }
  // type/name: an ordinal when `typeName`/`name` is null.
  ImageBuilder &Add(WORD type, const char16_t *typeName, WORD ordinal, const char16_t *name, WORD language,
                    std::vector<uint8_t> data) {
    std::vector<uint8_t> h;
    auto u16 = [&](WORD v) { h.push_back(v & 0xFF), h.push_back(v >> 8); };
    auto u32 = [&](DWORD v) { u16(v & 0xFFFF), u16(v >> 16); };
    auto id = [&](WORD n, const char16_t *s) {
      if (!s) {
        u16(0xFFFF), u16(n);
        return;
      }
      for (; *s; ++s) u16(*s);
      u16(0);
    };
    u32(DWORD(data.size()));
    u32(0);
    id(type, typeName);
    id(ordinal, name);
    while (h.size() % 4) h.push_back(0);
    u32(0), u16(0x1030), u16(language), u32(0), u32(0);
    DWORD headerSize = DWORD(h.size());
    std::memcpy(&h[4], &headerSize, 4);
    entryStarts_.push_back(bytes_.size());
    bytes_.insert(bytes_.end(), h.begin(), h.end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    dataEnds_.push_back(bytes_.size());
    while (bytes_.size() % 4) bytes_.push_back(0);
    return *this;
  }
  std::vector<uint8_t> &bytes() { return bytes_; }
  size_t EntryStart(size_t k) const { return entryStarts_[k]; }
  size_t DataEnd(size_t k) const { return dataEnds_[k]; }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<size_t> entryStarts_, dataEnds_;
};

ImageBuilder TwoEntries() {
  ImageBuilder b;
  b.Add(5, nullptr, 100, nullptr, 0x0409, {1, 2, 3, 4, 5});
  b.Add(0, u"MYTYPE", 0, u"NAME\u00C9", 0x0407, {9, 8});
  return b;
}

TEST(ResourceImage, ReadsEveryEntryInPlace) {
  ImageBuilder b = TwoEntries();
  std::vector<kernel32::ResourceEntry> entries =
      kernel32::ParseResourceImage(b.bytes().data(), b.bytes().size());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].type.isOrdinal);
  EXPECT_EQ(entries[0].type.ordinal, 5);
  EXPECT_EQ(entries[0].name.ordinal, 100);
  EXPECT_EQ(entries[0].language, 0x0409);
  EXPECT_EQ(entries[0].memoryFlags, 0x1030);
  ASSERT_EQ(entries[0].size, 5u);
  EXPECT_EQ(std::vector<uint8_t>(entries[0].data, entries[0].data + 5),
            (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_GE(entries[0].data, b.bytes().data());  // in place, not copied
  EXPECT_LT(entries[0].data, b.bytes().data() + b.bytes().size());
  EXPECT_FALSE(entries[1].type.isOrdinal);
  EXPECT_EQ(entries[1].type.name, "MYTYPE");
  EXPECT_EQ(entries[1].name.name, "NAME\xC3\x89");  // UTF-16 names come back as UTF-8
  EXPECT_EQ(entries[1].size, 2u);
}

// A cut image is whole only where an entry ends (its last padding may be missing); anywhere
// else it gives nothing.
TEST(ResourceImage, EveryTruncationIsRejectedOrEndsAtAnEntry) {
  ImageBuilder b = TwoEntries();
  const std::vector<uint8_t> &full = b.bytes();
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> cut(full.begin(), full.begin() + n);  // its own allocation, for ASan
    size_t got = kernel32::ParseResourceImage(cut.data(), cut.size()).size();
    size_t want = 0;  // 32 bytes, the empty entry alone, is well-formed and holds nothing
    if (n == b.DataEnd(0) || n == b.EntryStart(1)) want = 1;
    if (n == b.DataEnd(1)) want = 2;
    EXPECT_EQ(got, want);
  }
}

TEST(ResourceImage, DamagedHeadersGiveNothing) {
  struct Case {
    const char *what;
    size_t offset;  // from the second entry's start
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"data size past the end", 0, {0xFF, 0xFF, 0, 0}},
      {"data size huge", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"header size past the end", 4, {0xFF, 0xFF, 0, 0}},
      {"header size too small for its fields", 4, {8, 0, 0, 0}},
      {"header size huge", 4, {0xF0, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ImageBuilder b = TwoEntries();
    std::memcpy(b.bytes().data() + b.EntryStart(1) + c.offset, c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(kernel32::ParseResourceImage(b.bytes().data(), b.bytes().size()).empty());
  }
  // A name that never ends within its header.
  ImageBuilder b;
  b.Add(0, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, nullptr, 0, {});
  std::vector<uint8_t> &image = b.bytes();
  DWORD shortHeader = 8 + 16 + 16;
  std::memcpy(image.data() + b.EntryStart(0) + 4, &shortHeader, 4);
  EXPECT_TRUE(kernel32::ParseResourceImage(image.data(), image.size()).empty());
  // Not a 32-bit .RES: the empty first entry is missing.
  ImageBuilder noMarker = TwoEntries();
  std::vector<uint8_t> rest(noMarker.bytes().begin() + 32, noMarker.bytes().end());
  EXPECT_TRUE(kernel32::ParseResourceImage(rest.data(), rest.size()).empty());
  EXPECT_TRUE(kernel32::ParseResourceImage(nullptr, 100).empty());
}

// This test program is linked without resources.
TEST(ResourceLookup, AProgramWithoutResourcesHasNone) {
  SetLastError(0);
  EXPECT_EQ(FindResource(NULL, MAKEINTRESOURCE(1), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_EQ(FindResourceEx(GetModuleHandle(NULL), RT_STRING, MAKEINTRESOURCE(1), 0x0409), nullptr);
  EXPECT_EQ(FindResource(reinterpret_cast<HMODULE>(0x1234), MAKEINTRESOURCE(1), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

}  // namespace
