// LoadIcon and LoadImage on the icons compiled from resources.rc (the program's own 32 x 32
// icon), and LoadIcon(NULL, IDI_*) for the system's.
#include <gtest/gtest.h>
#include <windows.h>

#include "gdi32/gdi_internal.h"
#include "resources.h"

namespace {

HINSTANCE Self() {
  return reinterpret_cast<HINSTANCE>(GetModuleHandle(NULL));
}

TEST(LoadIcon, TheProgramsIconsByNameAndOrdinal) {
  const LPCSTR names[] = {"AppIcon", "appicon", MAKEINTRESOURCE(IDI_NUMBERED)};
  for (LPCSTR name : names) {
    SCOPED_TRACE(IS_INTRESOURCE(name) ? "ordinal" : name);
    HICON icon = LoadIcon(Self(), name);
    ASSERT_NE(icon, nullptr);
    const gdi::IconPixels *px = gdi::GetIconPixels(icon);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px->width, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(px->height, GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(LoadIcon(Self(), name), icon) << "loaded once and shared";
  }
  EXPECT_EQ(LoadIcon(Self(), "AppIcon"), LoadIcon(Self(), "APPICON"));
}

TEST(LoadIcon, MissingIconsFail) {
  SetLastError(0);
  EXPECT_EQ(LoadIcon(Self(), MAKEINTRESOURCE(999)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadIcon(Self(), "NoSuchIcon"), nullptr);
  EXPECT_EQ(LoadIcon(Self(), nullptr), nullptr);
}

TEST(LoadIcon, SystemIcons) {
  for (LPCSTR idi : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
    SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(idi));
    HICON icon = LoadIcon(NULL, idi);
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(NULL, idi), icon);
  }
  EXPECT_EQ(LoadIcon(NULL, MAKEINTRESOURCE(1)), nullptr);
}

TEST(LoadImage, IconsAtTheAskedSize) {
  struct Case {
    int cx, cy;
    UINT flags;
    int width, height;
  };
  const Case cases[] = {
      {16, 16, LR_DEFAULTCOLOR, 16, 16},
      {48, 40, LR_DEFAULTCOLOR, 48, 40},
      {0, 0, LR_DEFAULTSIZE, 32, 32},   // the system's icon size
      {0, 0, LR_DEFAULTCOLOR, 32, 32},  // the image's own size
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
    HICON icon = static_cast<HICON>(LoadImage(Self(), "AppIcon", IMAGE_ICON, c.cx, c.cy, c.flags));
    ASSERT_NE(icon, nullptr);
    const gdi::IconPixels *px = gdi::GetIconPixels(icon);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px->width, c.width);
    EXPECT_EQ(px->height, c.height);
    DestroyIcon(icon);
  }
}

TEST(LoadImage, WhatIsNotOfferedFailsClearly) {
  struct Case {
    const char *what;
    HINSTANCE instance;
    UINT type, flags;
  };
  const Case cases[] = {
      {"bitmap", Self(), IMAGE_BITMAP, 0},
      {"cursor", Self(), IMAGE_CURSOR, 0},
      {"from a file", Self(), IMAGE_ICON, LR_LOADFROMFILE},
      {"OEM image", NULL, IMAGE_ICON, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(LoadImage(c.instance, "AppIcon", c.type, 0, 0, c.flags), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  }
}

}  // namespace
