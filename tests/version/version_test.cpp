// Tests of GetFileVersionInfoSize, GetFileVersionInfo and VerQueryValue on test-built PE files,
// damaged records, and an installer that Debian's makensis builds with a version record.
#include <windows.h>
#include <winver.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "pe_builder.h"
#include "platform_path.h"
#include "run_command.h"
#include "temp_folder.h"

namespace {

using testsupport::Bytes;
using testsupport::PlatformPath;

testsupport::VersionSpec SampleSpec() {
  testsupport::VersionSpec record;
  record.fileVersionMS = 0x00030003;
  record.fileVersionLS = 0x00010002;
  record.productVersionMS = 0x00030000;
  record.productVersionLS = 0x00000007;
  record.fileOS = VOS_NT_WINDOWS32;
  record.fileType = VFT_APP;
  record.strings = {
      {u"CompanyName", u"Gr\u00fcn & S\u00f6hne \u2713 \U0001F600"},
      {u"FileDescription", u"Tavrik to Program Manager"},
      {u"ProductVersion", u"3.0"},
      {u"Empty", u""},
  };
  return record;
}

Bytes PeWithVersion(const Bytes &record) {
  return testsupport::BuildPe({{16, 1, 0x0409, record}, {3, 1, 0x0409, Bytes(40, 0)}});
}

// Reads the version block of a file into a buffer of exactly the size reported.
std::unique_ptr<uint8_t[]> ReadBlock(const std::string &platformPath, DWORD *size) {
  DWORD handle = 77;
  *size = GetFileVersionInfoSize(platformPath.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (*size == 0) return nullptr;
  auto block = std::make_unique<uint8_t[]>(*size);
  EXPECT_TRUE(GetFileVersionInfo(platformPath.c_str(), 0, *size, block.get()));
  return block;
}

class VersionFile : public testing::Test {
 protected:
  void SetUp() override {
    record_ = testsupport::BuildVersionRecord(SampleSpec());
    path_ = PlatformPath(dir_.Write("app.exe", PeWithVersion(record_)));
  }
  testsupport::TempFolder dir_;
  Bytes record_;
  std::string path_;
};

TEST_F(VersionFile, SizeLeavesRoomForTheAnsiStrings) {
  DWORD size = 0;
  auto block = ReadBlock(path_, &size);
  ASSERT_TRUE(block);
  EXPECT_GT(size, record_.size() * 2);
  // The block starts with the record as stored (UTF-16).
  EXPECT_EQ(std::memcmp(block.get(), record_.data(), record_.size()), 0);
}

TEST_F(VersionFile, FixedInfoAndTranslation) {
  DWORD size = 0;
  auto block = ReadBlock(path_, &size);
  ASSERT_TRUE(block);
  void *value = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValue(block.get(), "\\", &value, &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  auto *fixed = static_cast<VS_FIXEDFILEINFO *>(value);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00030003u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010002u);
  EXPECT_EQ(fixed->dwProductVersionLS, 7u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  ASSERT_TRUE(VerQueryValue(block.get(), "\\VarFileInfo\\Translation", &value, &len));
  ASSERT_EQ(len, 4u);
  auto *pairs = static_cast<WORD *>(value);
  EXPECT_EQ(pairs[0], 0x0409);
  EXPECT_EQ(pairs[1], 0x04E4);
}

TEST_F(VersionFile, StringsComeBackAsUtf8) {
  DWORD size = 0;
  auto block = ReadBlock(path_, &size);
  ASSERT_TRUE(block);
  struct Case {
    const char *path;
    const char *value;
  };
  const Case cases[] = {
      {"\\StringFileInfo\\040904E4\\CompanyName", "Gr\u00fcn & S\u00f6hne \u2713 \U0001F600"},
      {"\\StringFileInfo\\040904E4\\FileDescription", "Tavrik to Program Manager"},
      {"\\StringFileInfo\\040904E4\\ProductVersion", "3.0"},
      // Keys are compared without regard to case; the leading backslash may be left out.
      {"\\stringfileinfo\\040904e4\\productversion", "3.0"},
      {"StringFileInfo\\040904E4\\ProductVersion", "3.0"},
  };
  for (const Case &c : cases) {
    void *value = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValue(block.get(), c.path, &value, &len)) << c.path;
    EXPECT_STREQ(static_cast<const char *>(value), c.value) << c.path;
    EXPECT_EQ(len, std::strlen(c.value) + 1) << c.path;  // characters, with the NUL
  }
  void *value = nullptr;
  UINT len = 99;
  ASSERT_TRUE(VerQueryValue(block.get(), "\\StringFileInfo\\040904E4\\Empty", &value, &len));
  EXPECT_STREQ(static_cast<const char *>(value), "");
}

TEST_F(VersionFile, MissingKeysFail) {
  DWORD size = 0;
  auto block = ReadBlock(path_, &size);
  ASSERT_TRUE(block);
  for (const char *path :
       {"\\StringFileInfo\\040904E4\\LegalCopyright", "\\StringFileInfo\\04070000\\CompanyName",
        "\\VarFileInfo\\Nothing", "\\Nowhere", "\\StringFileInfo\\040904E4\\CompanyName\\More"}) {
    void *value = nullptr;
    UINT len = 0;
    EXPECT_FALSE(VerQueryValue(block.get(), path, &value, &len)) << path;
  }
}

TEST_F(VersionFile, SmallBufferTruncatesAndStaysInside) {
  DWORD size = GetFileVersionInfoSize(path_.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  // Every buffer size: the function copies what fits and queries read only what was copied
  // (AddressSanitizer reports any read past the exact-size heap buffer).
  for (DWORD n = 0; n < size; n += 7) {
    auto block = std::make_unique<uint8_t[]>(n ? n : 1);
    ASSERT_TRUE(GetFileVersionInfo(path_.c_str(), 0, n, block.get())) << n;
    if (n < 12) continue;
    void *value = nullptr;
    UINT len = 0;
    bool fixed = VerQueryValue(block.get(), "\\", &value, &len);
    EXPECT_EQ(fixed, n >= 40 + 52 + 4) << n;  // header and key, fixed info, trailing DWORD
    EXPECT_FALSE(VerQueryValue(block.get(), "\\StringFileInfo\\040904E4\\CompanyName", &value, &len)) << n;
  }
}

TEST(VersionErrors, DocumentedFailures) {
  testsupport::TempFolder dir;
  Bytes badRoot = testsupport::BuildVersionRecord(SampleSpec());
  badRoot[6] = 'X';  // the root key is no longer VS_VERSION_INFO
  struct Case {
    const char *what;
    std::string path;
    DWORD error;
  };
  const Case cases[] = {
      {"missing file", PlatformPath(dir.path()) + "\\missing.exe", ERROR_FILE_NOT_FOUND},
      {"not an executable", PlatformPath(dir.Write("notes.txt", Bytes{'h', 'i'})), ERROR_BAD_FORMAT},
      {"no version record",
       PlatformPath(dir.Write("plain.exe", testsupport::BuildPe({{3, 1, 0x409, Bytes(8, 0)}}))),
       ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"damaged record", PlatformPath(dir.Write("bad.exe", PeWithVersion(badRoot))), ERROR_INVALID_DATA},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSize(c.path.c_str(), nullptr), 0u) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    uint8_t buf[64];
    EXPECT_FALSE(GetFileVersionInfo(c.path.c_str(), 0, sizeof buf, buf)) << c.what;
  }
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSize(nullptr, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(VersionRecords, DamagedChildrenAreWalkedSafely) {
  testsupport::TempFolder dir;
  Bytes record = testsupport::BuildVersionRecord(SampleSpec());
  // Every WORD of the record set to 0xFFFF and to 0 in turn: queries never read outside it.
  for (size_t at = 2; at + 2 <= record.size(); at += 2) {
    for (uint16_t v : {0xFFFF, 0x0000, 0x0007}) {
      Bytes damaged = record;
      damaged[at] = static_cast<uint8_t>(v);
      damaged[at + 1] = static_cast<uint8_t>(v >> 8);
      std::string path = PlatformPath(dir.Write("d.exe", PeWithVersion(damaged)));
      DWORD size = 0;
      auto block = ReadBlock(path, &size);
      if (!block) continue;
      void *value = nullptr;
      UINT len = 0;
      for (const char *q : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904E4\\CompanyName"})
        if (VerQueryValue(block.get(), q, &value, &len)) {
          auto *p = static_cast<uint8_t *>(value);
          EXPECT_GE(p, block.get());
          EXPECT_LE(p + len, block.get() + size) << at << " " << q;
        }
    }
  }
}

// An installer that makensis (Debian's nsis package) writes with a version record.
TEST(RealFiles, MakensisVersionRecord) {
  if (!testsupport::HaveProgram("makensis")) GTEST_SKIP() << "makensis (package nsis) is not installed";
  testsupport::TempFolder dir;
  const char script[] =
      "Unicode true\n"
      "OutFile \"setup.exe\"\n"
      "VIProductVersion \"1.2.3.4\"\n"
      "VIFileVersion \"5.6.7.8\"\n"
      "VIAddVersionKey /LANG=1033 \"CompanyName\" \"\xC3\x9Cn\xC3\xAF Company\"\n"
      "VIAddVersionKey /LANG=1033 \"FileDescription\" \"Test installer\"\n"
      "VIAddVersionKey /LANG=1033 \"ProductVersion\" \"1.2\"\n"
      "Section\nSectionEnd\n";
  std::string nsi = dir.Write("setup.nsi", Bytes(script, script + sizeof script - 1));
  std::string out;
  ASSERT_TRUE(testsupport::RunCommand({"makensis", "-V1", nsi}, &out)) << out;
  DWORD size = 0;
  auto block = ReadBlock(PlatformPath(dir.path() + "/setup.exe"), &size);
  ASSERT_TRUE(block);
  void *value = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValue(block.get(), "\\", &value, &len));
  auto *fixed = static_cast<VS_FIXEDFILEINFO *>(value);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00050006u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00070008u);
  ASSERT_TRUE(VerQueryValue(block.get(), "\\VarFileInfo\\Translation", &value, &len));
  ASSERT_EQ(len, 4u);
  WORD language = static_cast<WORD *>(value)[0], codePage = static_cast<WORD *>(value)[1];
  EXPECT_EQ(language, 1033);
  char key[64];
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\CompanyName", language, codePage);
  ASSERT_TRUE(VerQueryValue(block.get(), key, &value, &len)) << key;
  EXPECT_STREQ(static_cast<const char *>(value), "\xC3\x9Cn\xC3\xAF Company");
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04X%04X\\FileDescription", language, codePage);
  ASSERT_TRUE(VerQueryValue(block.get(), key, &value, &len)) << key;
  EXPECT_STREQ(static_cast<const char *>(value), "Test installer");
}

}  // namespace
