// Reads a compiled .RES image back for the tests, checking its framing as it goes: the empty
// first entry, header sizes, and DWORD alignment of every header and data block.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rc.h"

namespace rctest {

inline uint16_t U16(const std::vector<uint8_t> &b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8;
}
inline uint32_t U32(const std::vector<uint8_t> &b, size_t at) {
  return U16(b, at) | uint32_t(U16(b, at + 2)) << 16;
}

struct Id {
  bool ordinal = true;
  uint16_t number = 0;
  std::u16string name;
};

struct Entry {
  Id type, name;
  uint16_t flags = 0, language = 0;
  std::vector<uint8_t> data;
};

inline Id ReadId(const std::vector<uint8_t> &b, size_t &at) {
  Id id;
  if (U16(b, at) == 0xFFFF) {
    id.number = U16(b, at + 2);
    at += 4;
    return id;
  }
  id.ordinal = false;
  while (uint16_t c = U16(b, at)) {
    id.name.push_back(char16_t(c));
    at += 2;
  }
  at += 2;
  return id;
}

// Every entry after the empty first one; adds a test failure for a framing error.
inline std::vector<Entry> ReadRes(const std::vector<uint8_t> &b) {
  std::vector<Entry> out;
  static const uint8_t kFirst[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
  EXPECT_GE(b.size(), 32u);
  if (b.size() < 32) return out;
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 32), std::vector<uint8_t>(kFirst, kFirst + 32));
  size_t at = 32;
  while (at < b.size()) {
    EXPECT_EQ(at % 4, 0u) << "entry not DWORD-aligned";
    uint32_t dataSize = U32(b, at), headerSize = U32(b, at + 4);
    EXPECT_EQ(headerSize % 4, 0u);
    Entry e;
    size_t p = at + 8;
    e.type = ReadId(b, p);
    e.name = ReadId(b, p);
    p = (p + 3) & ~size_t(3);
    EXPECT_EQ(p + 16, at + headerSize) << "header size does not match its fields";
    EXPECT_EQ(U32(b, p), 0u);  // DataVersion
    e.flags = U16(b, p + 4);
    e.language = U16(b, p + 6);
    size_t data = at + headerSize;
    if (data + dataSize > b.size()) {
      ADD_FAILURE() << "data runs past the end";
      return out;
    }
    e.data.assign(b.begin() + data, b.begin() + data + dataSize);
    out.push_back(e);
    at = (data + dataSize + 3) & ~size_t(3);
  }
  EXPECT_EQ(at, b.size()) << "image not padded to a DWORD";
  return out;
}

inline std::vector<const Entry *> OfType(const std::vector<Entry> &all, uint16_t type) {
  std::vector<const Entry *> out;
  for (const Entry &e : all)
    if (e.type.ordinal && e.type.number == type) out.push_back(&e);
  return out;
}

// Compiles `script` held in memory as "test.rc"; other files come from `files`.
struct Compiled {
  rc::Result result;
  std::vector<Entry> entries;
};
inline Compiled CompileText(const std::string &script,
                            const std::vector<std::pair<std::string, std::string>> &files = {},
                            std::vector<std::string> includeDirs = {}) {
  rc::Options options;
  options.includeDirs = std::move(includeDirs);
  options.reader = [script, files](const std::string &path) -> std::optional<std::string> {
    if (path == "test.rc") return script;
    for (const auto &[name, text] : files)
      if (name == path) return text;
    if (!path.empty() && path[0] == '/') return rc::ReadFileFromDisk(path);  // the platform's headers
    return std::nullopt;
  };
  Compiled c;
  c.result = rc::Compile("test.rc", options);
  if (c.result.ok) c.entries = ReadRes(c.result.res);
  return c;
}

// UTF-16 code units read from a template at `at` up to the NUL (advances past it).
inline std::u16string ReadString(const std::vector<uint8_t> &b, size_t &at) {
  std::u16string s;
  while (uint16_t c = U16(b, at)) {
    s.push_back(char16_t(c));
    at += 2;
  }
  at += 2;
  return s;
}

}  // namespace rctest
