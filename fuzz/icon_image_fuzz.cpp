// icon_image_fuzz.cpp: libFuzzer target for gdi32's icon image reader (DIB with AND mask, or
// PNG), through the internal decoder and through CreateIconFromResourceEx as icon and cursor,
// drawing what decodes into a small DIB section.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "gdi32/gdi_internal.h"

namespace {

void Draw(HICON icon) {
  static HDC dc = [] {
    HDC d = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 24, -24, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    SelectObject(d, CreateDIBSection(d, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    return d;
  }();
  DrawIconEx(dc, -3, 2, icon, 0, 0, 0, nullptr, DI_NORMAL);
  DrawIconEx(dc, 0, 0, icon, 7, 19, 0, nullptr, DI_MASK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy, so reading past the end is caught.
  std::vector<BYTE> bytes(data, data + size);
  gdi::IconPixels px;
  if (gdi::DecodeIconImage(bytes.data(), bytes.size(), &px) &&
      px.argb.size() != size_t(px.width) * size_t(px.height))
    __builtin_trap();
  for (BOOL fIcon : {TRUE, FALSE}) {
    HICON icon = CreateIconFromResourceEx(bytes.data(), DWORD(bytes.size()), fIcon, 0x00030000, 0, 0, 0);
    if (icon) {
      Draw(icon);
      DestroyIcon(icon);
    }
  }
  return 0;
}
