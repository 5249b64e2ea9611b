// pe_builder.h: builds small test files in the platform's formats: PE images with a resource
// section, .ico files, icon images of each depth and version records.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// A resource type or name: an ordinal, or a string when `name` is not empty.
struct PeResId {
  uint16_t id = 0;
  std::u16string name;
  PeResId(uint16_t ordinal) : id(ordinal) {}  // NOLINT: ordinals read naturally
  PeResId(std::u16string text) : name(std::move(text)) {}
};

struct PeResource {
  PeResId type;
  PeResId name;
  uint16_t language = 0x0409;
  Bytes data;
};

// A PE image (PE32, or PE32+ when `pe32plus`) with one ".rsrc" section at RVA 0x1000 holding
// the resources in a tree sorted as linkers sort it (named entries first, by name, then
// ordinals ascending). The section's file offset is 0x200.
Bytes BuildPe(const std::vector<PeResource> &resources, bool pe32plus = false);
constexpr uint32_t kPeResourceSectionOffset = 0x200;
// A BuildPe image as the pieces of a file whose resource section lies at file offset
// `sectionAt` instead: the headers (pointing there) at 0, the section at `sectionAt`.
std::vector<std::pair<uint64_t, Bytes>> MovePeSection(const Bytes &pe, uint64_t sectionAt);

// An icon image as an .ico file or RT_ICON resource stores it: BITMAPINFOHEADER with double
// height, colour table, XOR bits, AND mask. Pixel (x, y) from the top has colour index
// `index(x, y)` (for 1, 4, 8 bits) or colour `argb(x, y)` (24 and 32 bits), transparent
// where `masked(x, y)`. The palette for 1/4/8 bits is given.
struct IconImageSpec {
  int width = 32, height = 32, bits = 4;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint32_t> pixels;   // per pixel, top-down: a palette index, or 0xAARRGGBB
  std::vector<bool> transparent;  // per pixel, top-down; empty = all opaque
};
Bytes BuildIconImage(const IconImageSpec &icon);

// A group directory (RT_GROUP_ICON) or an .ico file from images and their ordinals.
struct IconDirImage {
  uint8_t width, height, colorCount;
  uint16_t planes, bitCount;
  Bytes data;
  uint16_t id;  // RT_ICON ordinal, for a group
};
Bytes BuildGroupIcon(const std::vector<IconDirImage> &images);
Bytes BuildIcoFile(const std::vector<IconDirImage> &images);

// A VS_VERSIONINFO record with the fixed information, one string table and a translation.
struct VersionSpec {
  uint32_t fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
  uint32_t fileOS = 0, fileType = 0;
  std::u16string table = u"040904E4";
  std::vector<std::pair<std::u16string, std::u16string>> strings;
  std::vector<uint16_t> translation = {0x0409, 0x04E4};
};
Bytes BuildVersionRecord(const VersionSpec &record);

}  // namespace testsupport
