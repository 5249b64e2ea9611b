// Tests of the version functions on the program's own file, whose record comes from the
// resources linked into it (version_test.rc).
#include <windows.h>
#include <winver.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string OwnPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, path, MAX_PATH);
  EXPECT_GT(n, 0u);
  return std::string(path, n);
}

TEST(OwnFile, RecordComesFromTheLinkedResources) {
  std::string own = OwnPath();
  size_t slash = own.find_last_of("\\/");
  std::string base = own.substr(slash + 1);
  // The same file spelled another way: a "." folder on the way, the drive letter in lower case.
  std::string other = own.substr(0, slash) + "\\.\\" + base;
  other[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(other[0])));
  for (const std::string &name : {own, base, other}) {
    DWORD handle = 5;
    DWORD size = GetFileVersionInfoSize(name.c_str(), &handle);
    ASSERT_GT(size, 0u) << name << ": error " << GetLastError();
    EXPECT_EQ(handle, 0u);
    auto block = std::make_unique<uint8_t[]>(size);
    ASSERT_TRUE(GetFileVersionInfo(name.c_str(), 0, size, block.get())) << name;

    void *value = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValue(block.get(), "\\", &value, &len));
    auto *fixed = static_cast<VS_FIXEDFILEINFO *>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00070006u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00050004u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    ASSERT_TRUE(VerQueryValue(block.get(), "\\StringFileInfo\\040904E4\\CompanyName", &value, &len));
    EXPECT_STREQ(static_cast<const char *>(value), "Version test: Gr\u00fc\u00dfe");
    EXPECT_EQ(len, std::strlen("Version test: Gr\u00fc\u00dfe") + 1);
    ASSERT_TRUE(VerQueryValue(block.get(), "\\VarFileInfo\\Translation", &value, &len));
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(static_cast<WORD *>(value)[1], 1252);
  }
}

}  // namespace
