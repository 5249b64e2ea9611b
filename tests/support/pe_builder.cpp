// pe_builder.cpp: writers of PE images, icons and version records for tests (see pe_builder.h).
#include "pe_builder.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {
namespace {

void Put16(Bytes &b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes &b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append16(Bytes &b, uint16_t v) {
  Put16(b, b.size(), v);
}
void Append32(Bytes &b, uint32_t v) {
  Put32(b, b.size(), v);
}
void Pad(Bytes &b, size_t align) {
  while (b.size() % align) b.push_back(0);
}

// Linker order: named entries first, by name, then ordinals ascending.
bool IdLess(const PeResId &a, const PeResId &b) {
  bool an = !a.name.empty(), bn = !b.name.empty();
  if (an != bn) return an;
  if (an) return a.name < b.name;
  return a.id < b.id;
}
bool IdEqual(const PeResId &a, const PeResId &b) {
  return a.name == b.name && a.id == b.id;
}

}  // namespace

Bytes BuildPe(const std::vector<PeResource> &resourcesIn, bool pe32plus) {
  constexpr uint32_t kRva = 0x1000;
  std::vector<PeResource> res = resourcesIn;
  std::stable_sort(res.begin(), res.end(), [](const PeResource &a, const PeResource &b) {
    if (!IdEqual(a.type, b.type)) return IdLess(a.type, b.type);
    if (!IdEqual(a.name, b.name)) return IdLess(a.name, b.name);
    return a.language < b.language;
  });

  // The tree: type table, name tables, language tables, data entries, strings, data.
  Bytes sec;
  std::vector<std::pair<size_t, std::u16string>> nameFixups;  // entry offset, name
  auto table = [&](size_t named, size_t ids) {
    size_t at = sec.size();
    sec.resize(at + 16 + 8 * (named + ids), 0);
    Put16(sec, at + 12, static_cast<uint16_t>(named));
    Put16(sec, at + 14, static_cast<uint16_t>(ids));
    return at;
  };
  auto setEntry = [&](size_t entry, const PeResId &id, uint32_t target) {
    if (id.name.empty())
      Put32(sec, entry, id.id);
    else
      nameFixups.push_back({entry, id.name});
    Put32(sec, entry + 4, target);
  };
  // Distinct types, and for each the distinct names, in order.
  std::vector<size_t> typeStarts;
  for (size_t i = 0; i < res.size(); ++i)
    if (i == 0 || !IdEqual(res[i].type, res[i - 1].type)) typeStarts.push_back(i);
  auto countNamed = [&](const std::vector<size_t> &starts, bool byType) {
    size_t n = 0;
    for (size_t s : starts) n += !(byType ? res[s].type : res[s].name).name.empty();
    return n;
  };
  size_t root = table(countNamed(typeStarts, true), typeStarts.size() - countNamed(typeStarts, true));
  std::vector<size_t> dataEntries(res.size());
  for (size_t t = 0; t < typeStarts.size(); ++t) {
    size_t begin = typeStarts[t], end = t + 1 < typeStarts.size() ? typeStarts[t + 1] : res.size();
    std::vector<size_t> nameStarts;
    for (size_t i = begin; i < end; ++i)
      if (i == begin || !IdEqual(res[i].name, res[i - 1].name)) nameStarts.push_back(i);
    size_t named = countNamed(nameStarts, false);
    size_t names = table(named, nameStarts.size() - named);
    setEntry(root + 16 + 8 * t, res[begin].type, 0x80000000u | static_cast<uint32_t>(names));
    for (size_t n = 0; n < nameStarts.size(); ++n) {
      size_t nb = nameStarts[n], ne = n + 1 < nameStarts.size() ? nameStarts[n + 1] : end;
      size_t langs = table(0, ne - nb);
      setEntry(names + 16 + 8 * n, res[nb].name, 0x80000000u | static_cast<uint32_t>(langs));
      for (size_t l = nb; l < ne; ++l) {
        size_t entry = langs + 16 + 8 * (l - nb);
        Put32(sec, entry, res[l].language);
        dataEntries[l] = entry;
      }
    }
  }
  for (size_t i = 0; i < res.size(); ++i) {
    size_t at = sec.size();
    sec.resize(at + 16, 0);
    Put32(sec, dataEntries[i] + 4, static_cast<uint32_t>(at));
    dataEntries[i] = at;
  }
  for (auto &[entry, name] : nameFixups) {
    Put32(sec, entry, 0x80000000u | static_cast<uint32_t>(sec.size()));
    Append16(sec, static_cast<uint16_t>(name.size()));
    for (char16_t c : name) Append16(sec, c);
  }
  for (size_t i = 0; i < res.size(); ++i) {
    Pad(sec, 8);
    Put32(sec, dataEntries[i], kRva + static_cast<uint32_t>(sec.size()));
    Put32(sec, dataEntries[i] + 4, static_cast<uint32_t>(res[i].data.size()));
    sec.insert(sec.end(), res[i].data.begin(), res[i].data.end());
  }
  Pad(sec, 0x200);

  Bytes pe(kPeResourceSectionOffset, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  Put32(pe, 0x3C, 0x40);
  pe[0x40] = 'P';
  pe[0x41] = 'E';
  size_t coff = 0x44;
  uint16_t optionalSize = pe32plus ? 240 : 224;
  Put16(pe, coff, pe32plus ? 0x8664 : 0x14C);
  Put16(pe, coff + 2, 1);
  Put16(pe, coff + 16, optionalSize);
  Put16(pe, coff + 18, 0x0102);
  size_t opt = coff + 20;
  Put16(pe, opt, pe32plus ? 0x20B : 0x10B);
  Put32(pe, opt + 32, 0x1000);                                    // section alignment
  Put32(pe, opt + 36, 0x200);                                     // file alignment
  Put32(pe, opt + 56, kRva + static_cast<uint32_t>(sec.size()));  // size of image
  Put32(pe, opt + 60, kPeResourceSectionOffset);                  // size of headers
  size_t countField = pe32plus ? 108 : 92, dirs = pe32plus ? 112 : 96;
  Put32(pe, opt + countField, 16);
  Put32(pe, opt + dirs + 16, kRva);
  Put32(pe, opt + dirs + 20, static_cast<uint32_t>(sec.size()));
  size_t sh = opt + optionalSize;
  const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  std::copy(name, name + 8, pe.begin() + static_cast<long>(sh));
  Put32(pe, sh + 8, static_cast<uint32_t>(sec.size()));
  Put32(pe, sh + 12, kRva);
  Put32(pe, sh + 16, static_cast<uint32_t>(sec.size()));
  Put32(pe, sh + 20, kPeResourceSectionOffset);
  Put32(pe, sh + 36, 0x40000040);  // initialised data, readable
  pe.resize(kPeResourceSectionOffset, 0);
  pe.insert(pe.end(), sec.begin(), sec.end());
  return pe;
}

std::vector<std::pair<uint64_t, Bytes>> MovePeSection(const Bytes &pe, uint64_t sectionAt) {
  Bytes headers(pe.begin(), pe.begin() + kPeResourceSectionOffset);
  size_t sectionHeader = 0x44 + 20 + (headers[0x44 + 20] == 0x0B && headers[0x44 + 21] == 0x02 ? 240 : 224);
  Put32(headers, sectionHeader + 20, static_cast<uint32_t>(sectionAt));
  return {{0, std::move(headers)}, {sectionAt, Bytes(pe.begin() + kPeResourceSectionOffset, pe.end())}};
}

Bytes BuildIconImage(const IconImageSpec &s) {
  Bytes b;
  Append32(b, 40);
  Append32(b, static_cast<uint32_t>(s.width));
  Append32(b, static_cast<uint32_t>(s.height * 2));
  Append16(b, 1);
  Append16(b, static_cast<uint16_t>(s.bits));
  Append32(b, 0);  // BI_RGB
  size_t xorStride = ((s.width * s.bits + 31) / 32) * 4, andStride = ((s.width + 31) / 32) * 4;
  Append32(b, static_cast<uint32_t>((xorStride + andStride) * s.height));
  for (int i = 0; i < 4; ++i) Append32(b, 0);
  if (s.bits <= 8) {
    for (size_t i = 0; i < (size_t{1} << s.bits); ++i) Append32(b, i < s.palette.size() ? s.palette[i] : 0);
  }
  // XOR bits, bottom-up.
  for (int y = s.height - 1; y >= 0; --y) {
    Bytes row(xorStride, 0);
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = s.pixels[static_cast<size_t>(y) * s.width + x];
      switch (s.bits) {
        case 1:
          row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8));
          break;
        case 4:
          row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<uint8_t>(v);
          break;
        case 24:
          row[3 * x] = static_cast<uint8_t>(v);
          row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
          break;
        case 32:
          Put32(row, 4 * static_cast<size_t>(x), v);
          break;
        default:
          throw std::invalid_argument("unsupported depth");
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  for (int y = s.height - 1; y >= 0; --y) {
    Bytes row(andStride, 0);
    for (int x = 0; x < s.width; ++x)
      if (!s.transparent.empty() && s.transparent[static_cast<size_t>(y) * s.width + x])
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

namespace {
Bytes IconDirectory(const std::vector<IconDirImage> &images, bool file) {
  Bytes b;
  Append16(b, 0);
  Append16(b, 1);
  Append16(b, static_cast<uint16_t>(images.size()));
  size_t offset = 6 + images.size() * 16;
  for (const IconDirImage &im : images) {
    b.push_back(im.width);
    b.push_back(im.height);
    b.push_back(im.colorCount);
    b.push_back(0);
    Append16(b, im.planes);
    Append16(b, im.bitCount);
    Append32(b, static_cast<uint32_t>(im.data.size()));
    if (file) {
      Append32(b, static_cast<uint32_t>(offset));
      offset += im.data.size();
    } else {
      Append16(b, im.id);
    }
  }
  if (file)
    for (const IconDirImage &im : images) b.insert(b.end(), im.data.begin(), im.data.end());
  return b;
}
}  // namespace

Bytes BuildGroupIcon(const std::vector<IconDirImage> &images) {
  return IconDirectory(images, false);
}
Bytes BuildIcoFile(const std::vector<IconDirImage> &images) {
  return IconDirectory(images, true);
}

namespace {
// One version node: wLength, wValueLength, wType, key, padding, value, padding, children.
Bytes VersionNode(const std::u16string &key, const Bytes &value, uint16_t valueLength, uint16_t type,
                  const std::vector<Bytes> &children) {
  Bytes b(6, 0);
  for (char16_t c : key) Append16(b, c);
  Append16(b, 0);
  Pad(b, 4);
  b.insert(b.end(), value.begin(), value.end());
  for (const Bytes &child : children) {
    Pad(b, 4);
    b.insert(b.end(), child.begin(), child.end());
  }
  Put16(b, 0, static_cast<uint16_t>(b.size()));
  Put16(b, 2, valueLength);
  Put16(b, 4, type);
  return b;
}
}  // namespace

Bytes BuildVersionRecord(const VersionSpec &s) {
  Bytes fixed;
  for (uint32_t v : {0xFEEF04BDu, 0x00010000u, s.fileVersionMS, s.fileVersionLS, s.productVersionMS,
                     s.productVersionLS, 0x3Fu, 0u, s.fileOS, s.fileType, 0u, 0u, 0u})
    Append32(fixed, v);
  std::vector<Bytes> strings;
  for (const auto &[key, text] : s.strings) {
    Bytes value;
    for (char16_t c : text) Append16(value, c);
    Append16(value, 0);
    strings.push_back(VersionNode(key, value, static_cast<uint16_t>(text.size() + 1), 1, {}));
  }
  Bytes table = VersionNode(s.table, {}, 0, 1, strings);
  Bytes stringInfo = VersionNode(u"StringFileInfo", {}, 0, 1, {table});
  Bytes pairs;
  for (uint16_t v : s.translation) Append16(pairs, v);
  Bytes var = VersionNode(u"Translation", pairs, static_cast<uint16_t>(pairs.size()), 0, {});
  Bytes varInfo = VersionNode(u"VarFileInfo", {}, 0, 1, {var});
  return VersionNode(u"VS_VERSION_INFO", fixed, static_cast<uint16_t>(fixed.size()), 0,
                     {stringInfo, varInfo});
}

}  // namespace testsupport
