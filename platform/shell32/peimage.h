// peimage.h: the reader of icon and resource files shared by shell32, version and dirarada.
// Reads .ico files, PE images (PE32 and PE32+) and 16-bit NE images; gives back icon groups,
// icon images and resources by type and name. It trusts nothing in the file: every offset,
// size and count is checked, and a damaged file yields fewer (or no) resources, never a crash.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace shell {

// At most this much of one file is read (a large PE image is read in parts: its headers and
// the sections that hold its resources).
constexpr uint64_t kMaxImageFileSize = 128u << 20;
constexpr uint64_t kReadAtOnce = 4u << 20;

// What a file is, judged by its content (never by its extension).
enum class FileKind {
  Other,  // not an executable, library or icon file
  Ico,    // an icon file (ICONDIR with type 1)
  Exe,    // starts with "MZ": a DOS, NE or PE executable (damaged or not)
};

// A resource type or name: an ordinal, or a string (UTF-16 as stored).
struct ResId {
  bool isString = false;
  WORD id = 0;
  std::u16string name;

  static ResId Ordinal(WORD ordinal) { return ResId{false, ordinal, {}}; }
  static ResId String(std::u16string text) { return ResId{true, 0, std::move(text)}; }
  // Resource strings are compared case-insensitively (ASCII letters), as the platform does.
  bool Matches(const ResId &other) const;
};

// One resource leaf, in directory order. `offset`/`size` lie inside the file and were read.
struct ResourceEntry {
  ResId type;
  ResId name;
  WORD language = 0;
  size_t offset = 0;
  size_t size = 0;
};

// One image of an icon group: the fields of an ICONDIRENTRY (.ico) or of a GRPICONDIRENTRY
// (RT_GROUP_ICON), where `ref` is the file offset (.ico) or the RT_ICON ordinal (PE, NE).
struct IconEntry {
  BYTE width = 0, height = 0, colorCount = 0;
  WORD planes = 0, bitCount = 0;
  DWORD bytesInRes = 0;
  DWORD ref = 0;
};

struct IconGroup {
  ResId name;  // the RT_GROUP_ICON name; ordinal 0 for an .ico file
  std::vector<IconEntry> entries;
};

// A file read into memory and parsed. Cheap to query; holds the file's bytes.
class ImageFile {
 public:
  // Reads a POSIX path. Returns false with a platform error code in *error when the file
  // cannot be opened (missing, a directory); a file that is read but not understood is not an
  // error: it has kind Other, or no resources.
  // The first `readAtOnce` bytes (at least 64) are read at once: the whole of most files. The
  // rest of a larger file is read as parsing asks for it (tests pass 0 to exercise that).
  bool Open(const std::string &posixPath, DWORD *error, uint64_t readAtOnce = kReadAtOnce);
  // Parses bytes already in memory.
  void Parse(std::vector<uint8_t> bytes);

  FileKind Kind() const { return kind_; }
  uint64_t FileSize() const { return fileSize_; }
  // The bytes of [offset, offset + size) when that range was read, else an empty span.
  std::span<const uint8_t> Span(uint64_t offset, uint64_t size) const;

  // Every resource leaf, in directory order (empty for .ico and damaged files).
  const std::vector<ResourceEntry> &Resources() const { return resources_; }
  // The icon groups in directory order: for a PE, RT_GROUP_ICON names as the directory
  // lists them (named entries first, then ordinals ascending), one per name (the first
  // language); for an .ico file, one group holding the file's images.
  const std::vector<IconGroup> &Groups() const { return groups_; }

  // The data of the first resource (in directory order, any language) of this type and
  // name, or an empty span.
  std::span<const uint8_t> FindResource(const ResId &type, const ResId &name) const;
  // The image data of one entry of a group: the bytes at the entry's file offset (.ico) or
  // the RT_ICON resource of that ordinal. Empty when the data does not lie inside the file.
  std::span<const uint8_t> IconImage(const IconEntry &entry) const;

 private:
  struct Extent {
    uint64_t offset;
    std::vector<uint8_t> bytes;
  };
  // Makes [offset, offset + size) readable, reading it from the file when needed.
  bool Load(uint64_t offset, uint64_t size);
  std::span<const uint8_t> Window(uint64_t offset, uint64_t size);
  void ParseLoaded();
  void ParseIco();
  void ParsePe(size_t peOffset);
  void ParseNe(size_t neOffset);
  void CollectGroups();

  std::vector<std::unique_ptr<Extent>> extents_;  // the parts read; spans point into them
  uint64_t fileSize_ = 0, loaded_ = 0;
  int fd_ = -1;  // open while Open parses
  FileKind kind_ = FileKind::Other;
  std::vector<ResourceEntry> resources_;
  std::vector<IconGroup> groups_;
};

// The colour depth of an image: from its own header (BITMAPINFOHEADER planes x bits, 32 for
// PNG), else from the directory entry. Returns 0 when nothing tells.
int ImageBitCount(const IconEntry &entry, std::span<const uint8_t> image);

// Candidate images for ChooseIconImage: the entry's size (0 in a directory means 256) and depth.
struct IconCandidate {
  int width = 0, height = 0, bitCount = 0;
};
// Picks the image to show at cx x cy on a display of `displayBits` bits per pixel: the one
// closest in size; among those, one whose depth matches the display's, else the deepest not
// deeper than the display, else the shallowest. Depths of 8 bits and more count as equal, so
// the first such image wins among them. Returns the index, or -1 for an empty list.
int ChooseIconImage(std::span<const IconCandidate> candidates, int cx, int cy, int displayBits);

// The candidates of a group whose image data is present: fills `candidates` and, in
// `indices`, the index in group.entries of each.
void GroupCandidates(const ImageFile &file, const IconGroup &group, std::vector<IconCandidate> *candidates,
                     std::vector<size_t> *indices);

}  // namespace shell
