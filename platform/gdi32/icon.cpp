// icon.cpp: icons as straight-alpha ARGB pixels: decoding icon images (DIB with AND mask, or
// PNG), making icons from bitmaps or resources, choosing an image from a directory, drawing.
// Animated cursors are not offered. Sections: pixels and scaling; decoding; icon functions;
// directories; drawing.
#include <png.h>

#include <algorithm>
#include <cstring>

#include "gdi32/gdi_private.h"
#include "kernel32/byte_order.h"

namespace gdi {

// ---- Pixels and scaling ----
// Each destination pixel averages its footprint, weighted by alpha so that transparent pixels
// do not darken the edges; enlarging picks the covering pixel.
IconPixels ScaleIconPixels(const IconPixels &src, int w, int h) {
  if (w == src.width && h == src.height) return src;
  IconPixels out = src;
  out.width = w;
  out.height = h;
  out.argb.assign(size_t(w) * h, 0);
  if (src.width <= 0 || src.height <= 0 || src.argb.size() < size_t(src.width) * src.height) {
    out.xHotspot = out.yHotspot = 0;
    return out;  // no pixels to scale: transparent
  }
  for (int y = 0; y < h; ++y) {
    int y0 = int(int64_t(y) * src.height / h), y1 = std::max(y0 + 1, int(int64_t(y + 1) * src.height / h));
    for (int x = 0; x < w; ++x) {
      int x0 = int(int64_t(x) * src.width / w), x1 = std::max(x0 + 1, int(int64_t(x + 1) * src.width / w));
      uint64_t a = 0, r = 0, g = 0, b = 0, count = 0;
      for (int v = y0; v < y1; ++v) {
        for (int u = x0; u < x1; ++u) {
          uint32_t p = src.argb[size_t(v) * src.width + u];
          uint32_t pa = p >> 24;
          a += pa;
          r += ((p >> 16) & 0xFF) * pa;
          g += ((p >> 8) & 0xFF) * pa;
          b += (p & 0xFF) * pa;
          ++count;
        }
      }
      uint32_t pixel = 0;
      if (a > 0) {
        pixel = (uint32_t((a + count / 2) / count) << 24) | (uint32_t((r + a / 2) / a) << 16) |
                (uint32_t((g + a / 2) / a) << 8) | uint32_t((b + a / 2) / a);
      }
      out.argb[size_t(y) * w + x] = pixel;
    }
  }
  out.xHotspot = src.width ? src.xHotspot * w / src.width : 0;
  out.yHotspot = src.height ? src.yHotspot * h / src.height : 0;
  return out;
}

namespace {

constexpr int kIconSize = 32;       // SM_CXICON and SM_CYICON of the classic display
constexpr int kMaxIconSide = 1024;  // larger images are refused as damaged


using kernel32::ReadLe16;
using kernel32::ReadLe32;

// ---- Decoding ----
bool DecodePng(const BYTE *data, size_t size, IconPixels *out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide || image.height > kMaxIconSide) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // little-endian words of 0xAARRGGBB
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), int(image.width * 4), nullptr)) {
    png_image_free(&image);
    return false;
  }
  out->width = int(image.width);
  out->height = int(image.height);
  out->argb = std::move(pixels);
  return true;
}

bool DecodeDib(const BYTE *data, size_t size, IconPixels *out) {
  if (size < sizeof(BITMAPINFOHEADER)) return false;
  uint32_t headerSize = ReadLe32(data);
  int32_t width = int32_t(ReadLe32(data + 4)), doubleHeight = int32_t(ReadLe32(data + 8));
  uint16_t planes = ReadLe16(data + 12), bpp = ReadLe16(data + 14);
  uint32_t compression = ReadLe32(data + 16), clrUsed = ReadLe32(data + 32);
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size) return false;
  if (planes > 1 || compression != BI_RGB) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  if (width <= 0 || width > kMaxIconSide || doubleHeight <= 0 || doubleHeight > 2 * kMaxIconSide ||
      doubleHeight % 2 != 0)
    return false;
  int w = width, h = doubleHeight / 2;
  size_t paletteSize = 0;
  if (bpp <= 8) {
    paletteSize = clrUsed ? clrUsed : (1u << bpp);
    if (paletteSize > (1u << bpp)) return false;
  }
  size_t paletteOffset = headerSize;
  size_t xorOffset = paletteOffset + paletteSize * 4;
  size_t xorStride = ((size_t(w) * bpp + 31) / 32) * 4;
  size_t andOffset = xorOffset + xorStride * h;
  size_t andStride = ((size_t(w) + 31) / 32) * 4;
  if (andOffset > size) return false;
  bool hasMask = andOffset + andStride * h <= size;
  if (!hasMask && bpp != 32) return false;  // only 32-bit images may leave out their mask
  auto *palette = reinterpret_cast<const RGBQUAD *>(data + paletteOffset);

  out->width = w;
  out->height = h;
  out->argb.assign(size_t(w) * h, 0);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y) {
    const BYTE *row = data + xorOffset + xorStride * (h - 1 - y);  // rows are stored bottom-up
    for (int x = 0; x < w; ++x) {
      uint32_t p = DibPixel(row, x, bpp, palette, int(paletteSize));
      if (bpp == 32 && (p >> 24)) anyAlpha = true;
      out->argb[size_t(y) * w + x] = p;
    }
  }
  for (int y = 0; y < h; ++y) {
    const BYTE *mask = hasMask ? data + andOffset + andStride * (h - 1 - y) : nullptr;
    for (int x = 0; x < w; ++x) {
      uint32_t &p = out->argb[size_t(y) * w + x];
      if (anyAlpha) continue;  // a 32-bit image with alpha ignores its mask
      bool transparent = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1);
      // A set mask bit over a non-black colour inverts the screen on the platform; straight
      // alpha cannot say that, so such a pixel is transparent too.
      p = transparent ? 0 : (0xFF000000u | (p & 0xFFFFFF));
    }
  }
  return true;
}

}  // namespace

bool DecodeIconImage(const BYTE *data, size_t size, IconPixels *out) {
  static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!data || !out) return false;
  IconPixels pixels;
  bool ok = size >= 8 && std::memcmp(data, kPng, 8) == 0 ? DecodePng(data, size, &pixels)
                                                         : DecodeDib(data, size, &pixels);
  if (!ok) return false;
  pixels.xHotspot = pixels.width / 2;
  pixels.yHotspot = pixels.height / 2;
  *out = std::move(pixels);
  return true;
}

HICON CreateIconFromPixels(const IconPixels &pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.argb.size() != size_t(pixels.width) * pixels.height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto icon = std::make_unique<Icon>();
  icon->pixels = pixels;
  return static_cast<HICON>(AddObject(std::move(icon)));
}

const IconPixels *GetIconPixels(HICON icon) {
  auto *o = static_cast<Icon *>(FindObject(icon, Kind::Icon));
  return o ? &o->pixels : nullptr;
}

}  // namespace gdi

using namespace gdi;

namespace {

Icon *FindIcon(HICON h) {
  auto *icon = static_cast<Icon *>(FindObject(h, Kind::Icon));
  if (!icon) SetLastError(ERROR_INVALID_ICON_HANDLE);
  return icon;
}

// A bitmap's pixel (top-down coordinates), 0x00RRGGBB with the alpha byte kept.
uint32_t BitmapPixel(const Bitmap &bm, int x, int y) {
  return bm.bits[ptrdiff_t(y) * bm.stride + x];
}

}  // namespace

// ---- Icon functions ----
extern "C" HICON WINAPI CreateIconIndirect(PICONINFO piconinfo) {
  if (!piconinfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto *mask = static_cast<Bitmap *>(FindObject(piconinfo->hbmMask, Kind::Bitmap));
  auto *color =
      piconinfo->hbmColor ? static_cast<Bitmap *>(FindObject(piconinfo->hbmColor, Kind::Bitmap)) : nullptr;
  if (!mask || (piconinfo->hbmColor && !color)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  SyncFromDib(*mask);  // DIB sections below 32 bits: what the program wrote into their memory
  if (color) SyncFromDib(*color);
  IconPixels px;
  if (color) {
    px.width = color->width;
    px.height = color->height;
    if (mask->width < px.width || mask->height < px.height) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  } else {  // a monochrome icon: the mask holds the AND half above the XOR half
    px.width = mask->width;
    px.height = mask->height / 2;
    if (px.height <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  px.argb.assign(size_t(px.width) * px.height, 0);
  bool anyAlpha = false;
  if (color && color->bitsPixel == 32)
    for (int y = 0; y < px.height && !anyAlpha; ++y)
      for (int x = 0; x < px.width; ++x)
        if (BitmapPixel(*color, x, y) >> 24) {
          anyAlpha = true;
          break;
        }
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      uint32_t &p = px.argb[size_t(y) * px.width + x];
      bool transparent = (BitmapPixel(*mask, x, y) & 0xFFFFFF) != 0;
      if (color) {
        uint32_t c = BitmapPixel(*color, x, y);
        if (color->bitsPixel == 1) c = (c & 0xFFFFFF) ? 0xFFFFFF : 0;
        p = anyAlpha ? c : (transparent ? 0 : (0xFF000000u | (c & 0xFFFFFF)));
      } else {
        uint32_t c = BitmapPixel(*mask, x, y + px.height) & 0xFFFFFF;
        p = transparent ? 0 : (0xFF000000u | (c ? 0xFFFFFF : 0));
      }
    }
  }
  px.fIcon = piconinfo->fIcon != FALSE;
  px.xHotspot = px.fIcon ? px.width / 2 : int(piconinfo->xHotspot);
  px.yHotspot = px.fIcon ? px.height / 2 : int(piconinfo->yHotspot);
  return CreateIconFromPixels(px);
}

// Gives new bitmaps the caller deletes: a 32-bit colour bitmap with the alpha channel and a
// monochrome mask (white where transparent).
extern "C" BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
  Icon *icon = FindIcon(hIcon);
  if (!icon) return FALSE;
  if (!piconinfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const IconPixels &px = icon->pixels;
  HBITMAP color = CreateBitmap(px.width, px.height, 1, 32, px.argb.data());
  HBITMAP mask = CreateBitmap(px.width, px.height, 1, 1, nullptr);
  auto *m = static_cast<Bitmap *>(FindObject(mask, Kind::Bitmap));
  if (!color || !m) {
    if (color) DeleteObject(color);
    if (mask) DeleteObject(mask);
    return FALSE;
  }
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x)
      m->bits[ptrdiff_t(y) * m->stride + x] = (px.argb[size_t(y) * px.width + x] >> 24) ? 0 : 0xFFFFFF;
  piconinfo->fIcon = px.fIcon;
  piconinfo->xHotspot = DWORD(px.xHotspot);
  piconinfo->yHotspot = DWORD(px.yHotspot);
  piconinfo->hbmColor = color;
  piconinfo->hbmMask = mask;
  return TRUE;
}

extern "C" BOOL WINAPI DestroyIcon(HICON hIcon) {
  if (!FindIcon(hIcon)) return FALSE;
  RemoveObject(hIcon);
  return TRUE;
}

extern "C" HICON WINAPI CopyIcon(HICON hIcon) {
  Icon *icon = FindIcon(hIcon);
  return icon ? CreateIconFromPixels(icon->pixels) : nullptr;
}

extern "C" HICON WINAPI CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer,
                                                 int cxDesired, int cyDesired, UINT Flags) {
  if (!presbits || dwResSize == 0 || cxDesired < 0 || cyDesired < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (dwVer != 0x00030000) {
    SetLastError(ERROR_NOT_SUPPORTED);  // the 2.x resource format is not offered
    return nullptr;
  }
  const BYTE *data = presbits;
  size_t size = dwResSize;
  int hotX = 0, hotY = 0;
  if (!fIcon) {  // a cursor image starts with its hot spot
    if (size < 4) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    hotX = ReadLe16(data);
    hotY = ReadLe16(data + 2);
    data += 4;
    size -= 4;
  }
  IconPixels px;
  if (!DecodeIconImage(data, size, &px)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  px.fIcon = fIcon != FALSE;
  if (!fIcon) {
    px.xHotspot = std::min(hotX, px.width - 1);
    px.yHotspot = std::min(hotY, px.height - 1);
  }
  int w = cxDesired ? cxDesired : (Flags & LR_DEFAULTSIZE) ? kIconSize : px.width;
  int h = cyDesired ? cyDesired : (Flags & LR_DEFAULTSIZE) ? kIconSize : px.height;
  if (w > kMaxIconSide || h > kMaxIconSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  px = ScaleIconPixels(px, w, h);
  if (Flags & LR_MONOCHROME)
    for (uint32_t &p : px.argb)
      if (p >> 24) p = 0xFF000000u | SnapMono(p);
  return CreateIconFromPixels(px);
}

extern "C" HICON WINAPI CreateIconFromResource(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer) {
  return CreateIconFromResourceEx(presbits, dwResSize, fIcon, dwVer, 0, 0, LR_DEFAULTSIZE);
}

// ---- Directories ----
// The image of an icon or cursor directory (RT_GROUP_ICON / RT_GROUP_CURSOR) nearest to the
// asked size; among those, one of the display's depth (8 bits and more count as equal),
// else the deepest that the display can show, else the shallowest.
extern "C" int WINAPI LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired,
                                                  UINT Flags) {
  if (!presbits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BYTE *p = presbits;
  uint16_t reserved = ReadLe16(p), type = ReadLe16(p + 2), count = ReadLe16(p + 4);
  if (reserved != 0 || type != (fIcon ? 1 : 2) || count == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  int cx = cxDesired ? cxDesired : kIconSize, cy = cyDesired ? cyDesired : kIconSize;
  int displayDepth = (Flags & LR_MONOCHROME) ? 1 : 32;
  struct Entry {
    int w, h, depth, id;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    const BYTE *e = p + 6 + 14 * i;
    Entry en{};
    if (fIcon) {
      en.w = e[0] ? e[0] : 256;
      en.h = e[1] ? e[1] : 256;
      int colors = e[2];
      en.depth = ReadLe16(e + 6);
      if (en.depth == 0) en.depth = colors == 2 ? 1 : colors == 16 ? 4 : 8;
    } else {
      en.w = ReadLe16(e);
      en.h = ReadLe16(e + 2) / 2;  // a cursor entry counts the mask in its height
      en.depth = ReadLe16(e + 6);
    }
    en.id = ReadLe16(e + 12);
    entries.push_back(en);
  }
  // The nearest size; of two equally near, the larger one.
  auto distance = [&](const Entry &e) { return std::abs(e.w - cx) + std::abs(e.h - cy); };
  const Entry *bestSize = &entries[0];
  for (const Entry &e : entries) {
    int d = distance(e), b = distance(*bestSize);
    if (d < b || (d == b && e.w * e.h > bestSize->w * bestSize->h)) bestSize = &e;
  }
  std::vector<const Entry *> same;
  for (const Entry &e : entries)
    if (e.w == bestSize->w && e.h == bestSize->h) same.push_back(&e);
  auto level = [](int depth) { return std::min(depth, 8); };
  for (const Entry *e : same)
    if (level(e->depth) == level(displayDepth)) return e->id;
  const Entry *deepest = nullptr;
  for (const Entry *e : same)
    if (e->depth <= displayDepth && (!deepest || e->depth > deepest->depth)) deepest = e;
  if (deepest) return deepest->id;
  const Entry *shallowest = same[0];
  for (const Entry *e : same)
    if (e->depth < shallowest->depth) shallowest = e;
  return shallowest->id;
}

extern "C" int WINAPI LookupIconIdFromDirectory(PBYTE presbits, BOOL fIcon) {
  return LookupIconIdFromDirectoryEx(presbits, fIcon, 0, 0, LR_DEFAULTCOLOR);
}

// ---- Drawing ----
extern "C" BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                                  UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  Icon *icon = FindIcon(hIcon);
  if (!icon) return FALSE;
  if (!(diFlags & DI_NORMAL) || istepIfAniCur != 0 || cxWidth < 0 || cyWidth < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const IconPixels &src = icon->pixels;
  int w = cxWidth ? cxWidth : (diFlags & DI_DEFAULTSIZE) ? kIconSize : src.width;
  int h = cyWidth ? cyWidth : (diFlags & DI_DEFAULTSIZE) ? kIconSize : src.height;
  if (w > 4 * kMaxIconSide || h > 4 * kMaxIconSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hbrFlickerFreeDraw) {
    RECT r{xLeft, yTop, xLeft + w, yTop + h};
    if (!FillRect(hdc, &r, hbrFlickerFreeDraw)) return FALSE;
  }
  Target t;
  if (!MakeTarget(*dc, &t)) return TRUE;
  IconPixels px = ScaleIconPixels(src, w, h);
  POINT d = ToDevice(*dc, xLeft, yTop);
  RECT box{d.x + t.dx, d.y + t.dy, d.x + t.dx + w, d.y + t.dy + h};
  bool image = diFlags & DI_IMAGE, mask = diFlags & DI_MASK;
  for (const RECT &c : t.clip) {
    RECT i;
    if (!IntersectRect(&i, &box, &c)) continue;
    for (int y = i.top; y < i.bottom; ++y) {
      uint32_t *row = t.Row(y);
      const uint32_t *s = px.argb.data() + size_t(y - box.top) * w - box.left;
      for (int x = i.left; x < i.right; ++x) {
        uint32_t p = s[x], a = p >> 24;
        uint32_t out;
        if (image && mask) {  // blend over the destination
          if (a == 0) continue;
          uint32_t dpx = row[x];
          auto mix = [&](int shift) {
            uint32_t sc = (p >> shift) & 0xFF, dcv = (dpx >> shift) & 0xFF;
            return ((sc * a + dcv * (255 - a) + 127) / 255) << shift;
          };
          out = mix(16) | mix(8) | mix(0);
        } else if (mask) {  // the AND mask alone: black where the icon is, white elsewhere
          out = a ? 0x000000 : 0xFFFFFF;
        } else {  // the image alone, over black
          auto mul = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
          out = mul(16) | mul(8) | mul(0);
        }
        row[x] = t.mono ? SnapMono(out) : out;
      }
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
