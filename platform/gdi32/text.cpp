// text.cpp: text output (TextOut, ExtTextOut) and measurement (GetTextExtentPoint32,
// GetTextExtentExPoint), both from the same layout.
// Text is UTF-8, decoded only here, where it is drawn or measured; a byte that does not start
// a valid sequence stands for itself as U+FFFD. Glyph coverage is blended in the text colour.
#include <algorithm>

#include "gdi32/gdi_private.h"
#include "kernel32/utf8.h"

namespace gdi {

uint32_t DecodeUtf8(const char *s, int n, int *i) {
  char32_t cp;
  const auto *bytes = reinterpret_cast<const unsigned char *>(s);
  int len = kernel32::DecodeUtf8(bytes + *i, static_cast<size_t>(n - *i), &cp);
  if (len == 0) {  // one U+FFFD for the one byte
    cp = 0xFFFD;
    len = 1;
  }
  *i += len;
  return cp;
}

int TextWidth(FontInstance *font, const char *s, int n, bool rtl) {
  if (rtl || NeedsLayout(s, n)) {
    TextLayout layout;
    LayOutText(font, s, n, rtl, &layout);
    return layout.width;
  }
  int w = 0;
  for (int i = 0; i < n;) w += InstanceAdvance(font, DecodeUtf8(s, n, &i));
  return w;
}

namespace {

// Width with per-byte advances (lpDx), which replace the font's.
int RunWidth(FontInstance *font, const char *s, int n, const INT *dx) {
  if (!dx) return TextWidth(font, s, n);
  int w = 0;
  for (int i = 0; i < n; ++i) w += dx[i];
  return w;
}

// A colour glyph keeps its own colours (premultiplied alpha over what is there).
void BlendColorGlyph(const Target &t, const GlyphImage &g, int x0, int y0, const RECT &area) {
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t *src = g.argb.data() + size_t(y - y0) * g.width - x0;
    uint32_t *row = t.Row(y);
    for (int x = area.left; x < area.right; ++x) {
      uint32_t s = src[x];
      unsigned a = s >> 24;
      if (a == 0) continue;
      if (t.mono) {
        if (a >= 128) row[x] = SnapMono(s & 0xFFFFFF);
        continue;
      }
      uint32_t d = row[x], out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        unsigned sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        out |= std::min(255u, sc + (dc * (255 - a) + 127) / 255) << shift;
      }
      row[x] = out;
    }
  }
}

void BlendGlyph(const Target &t, const GlyphImage &g, int x0, int y0, uint32_t color) {
  RECT box{x0, y0, x0 + g.width, y0 + g.height};
  unsigned cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
  uint32_t mono = SnapMono(color);
  for (const RECT &c : t.clip) {
    RECT i;
    if (!IntersectRect(&i, &box, &c)) continue;
    if (!g.argb.empty()) {
      BlendColorGlyph(t, g, x0, y0, i);
      continue;
    }
    for (int y = i.top; y < i.bottom; ++y) {
      const uint8_t *cov = g.coverage.data() + size_t(y - y0) * g.width - x0;
      uint32_t *row = t.Row(y);
      for (int x = i.left; x < i.right; ++x) {
        unsigned a = cov[x];
        if (a == 0) continue;
        if (t.mono) {
          if (a >= 128) row[x] = mono;
          continue;
        }
        if (a == 255) {
          row[x] = color;
          continue;
        }
        uint32_t d = row[x];
        unsigned dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        dr += ((int(cr) - int(dr)) * int(a) + 127) / 255;
        dg += ((int(cg) - int(dg)) * int(a) + 127) / 255;
        db += ((int(cb) - int(db)) * int(a) + 127) / 255;
        row[x] = (dr << 16) | (dg << 8) | db;
      }
    }
  }
}

}  // namespace

void DrawLayout(const Target &t, const TextLayout &layout, int x, int baselineY, uint32_t color) {
  int pen = x + t.dx;
  int base = baselineY + t.dy;
  for (const PlacedGlyph &p : layout.glyphs) {
    const GlyphImage &g = p.byCodePoint ? InstanceGlyph(p.font, p.id) : InstanceGlyphIndex(p.font, p.id);
    if (g.width > 0) BlendGlyph(t, g, pen + p.x + g.left, base - p.y - g.top, color);
  }
}

void DrawGlyphRun(const Target &t, FontInstance *font, int x, int baselineY, const char *s, int n,
                  const INT *dx, uint32_t color) {
  int pen = x + t.dx;
  int base = baselineY + t.dy;
  for (int i = 0; i < n;) {
    int start = i;
    uint32_t cp = DecodeUtf8(s, n, &i);
    const GlyphImage &g = InstanceGlyph(font, cp);
    if (g.width > 0) BlendGlyph(t, g, pen + g.left, base - g.top, color);
    if (dx) {
      for (int k = start; k < i; ++k) pen += dx[k];
    } else {
      pen += g.advance;
    }
  }
}

void LogText(HDC hdc, std::string *log) {
  if (Dc *dc = FindDc(hdc)) dc->textLog = log;
}

}  // namespace gdi

using namespace gdi;

extern "C" BOOL WINAPI ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT *lprect, LPCSTR lpString,
                                  UINT c, const INT *lpDx) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (options & ~UINT(ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if ((c > 0 && !lpString) || c > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int n = int(c);
  if (dc->textLog && n > 0) {
    if (!dc->textLog->empty()) *dc->textLog += ' ';
    dc->textLog->append(lpString, static_cast<size_t>(n));
  }
  Target t;
  if (!MakeTarget(*dc, &t)) return TRUE;
  RECT devRect{};
  if (lprect) {
    devRect = ToDevice(*dc, *lprect);
    if (devRect.left > devRect.right) std::swap(devRect.left, devRect.right);
    if (devRect.top > devRect.bottom) std::swap(devRect.top, devRect.bottom);
  }
  uint32_t bk = ToPixel(dc->state.bkColor);
  if (lprect && (options & ETO_OPAQUE)) FillDeviceRect(t, devRect, bk, R2_COPYPEN);
  if (lprect && (options & ETO_CLIPPED))
    ClipTarget(&t,
               RECT{devRect.left + t.dx, devRect.top + t.dy, devRect.right + t.dx, devRect.bottom + t.dy});

  FontInstance *font = ResolveFont(dc->state.font);
  const FontMetrics &m = InstanceMetrics(font);
  const LOGFONTA &lf = InstanceLogFont(font);
  UINT align = dc->state.textAlign;
  if (align & TA_UPDATECP) {
    x = dc->state.currentPos.x;
    y = dc->state.currentPos.y;
  }
  // Text that needs shaping or reordering is laid out once, for its width and its glyphs.
  bool rtl = (options & ETO_RTLREADING) || (dc->state.textAlign & TA_RTLREADING);
  TextLayout layout;
  bool laidOut = n > 0 && !lpDx && (rtl || NeedsLayout(lpString, n));
  if (laidOut) LayOutText(font, lpString, n, rtl, &layout);
  int width = laidOut ? layout.width : n > 0 ? RunWidth(font, lpString, n, lpDx) : 0;
  int left = x;
  switch (align & TA_CENTER) {
    case TA_RIGHT:
      left = x - width;
      break;
    case TA_CENTER:
      left = x - width / 2;
      break;
    default:
      break;
  }
  int baseline = y + m.ascent;
  if ((align & TA_BASELINE) == TA_BASELINE)
    baseline = y;
  else if (align & TA_BOTTOM)
    baseline = y - m.descent;
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_LEFT)
      dc->state.currentPos.x = x + width;
    else if ((align & TA_CENTER) == TA_RIGHT)
      dc->state.currentPos.x = x - width;
  }
  if (n == 0) return TRUE;

  POINT d = ToDevice(*dc, left, baseline);
  if (dc->state.bkMode == OPAQUE)
    FillDeviceRect(t, RECT{d.x, d.y - m.ascent, d.x + width, d.y + m.descent}, bk, R2_COPYPEN);
  uint32_t color = ToPixel(dc->state.textColor);
  if (laidOut)
    DrawLayout(t, layout, d.x, d.y, color);
  else
    DrawGlyphRun(t, font, d.x, d.y, lpString, n, lpDx, color);
  if (lf.lfUnderline) {
    int top = d.y + m.underlinePos;
    FillDeviceRect(t, RECT{d.x, top, d.x + width, top + m.underlineThickness}, color, R2_COPYPEN);
  }
  if (lf.lfStrikeOut) {
    int top = d.y - m.strikeoutPos;
    FillDeviceRect(t, RECT{d.x, top, d.x + width, top + m.strikeoutThickness}, color, R2_COPYPEN);
  }
  return TRUE;
}

extern "C" BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  if (c < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOut(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

extern "C" BOOL WINAPI GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (c < 0 || !psizl || (c > 0 && !lpString)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FontInstance *font = ResolveFont(dc->state.font);
  const FontMetrics &m = InstanceMetrics(font);
  psizl->cx = c > 0 ? TextWidth(font, lpString, c) : 0;
  psizl->cy = m.ascent + m.descent;
  return TRUE;
}

namespace gdi {

// The clusters of a line in logical order, measured as they are drawn; per code point for
// text that needs no layout.
int LineClusters(FontInstance *font, const char *s, int n, std::vector<TextCluster> *out) {
  out->clear();
  if (NeedsLayout(s, n)) {
    TextLayout layout;
    LayOutText(font, s, n, false, &layout);
    *out = std::move(layout.clusters);
    return layout.width;
  }
  int x = 0;
  for (int i = 0; i < n;) {
    int start = i;
    int advance = InstanceAdvance(font, DecodeUtf8(s, n, &i));
    out->push_back({start, i, x, x + advance, false});
    x += advance;
  }
  return x;
}

int GetTextClusters(HDC hdc, const char *s, int n, std::vector<TextClusterInfo> *out) {
  out->clear();
  Dc *dc = FindDc(hdc);
  if (!dc || n <= 0 || !s) return 0;
  std::vector<TextCluster> clusters;
  int width = LineClusters(ResolveFont(dc->state.font), s, n, &clusters);
  for (const TextCluster &c : clusters) out->push_back({c.start, c.end, c.left, c.right, c.rtl});
  return width;
}

}  // namespace gdi

// Partial extents are by byte, as lpDx is: every byte of a cluster gets the extent at the
// cluster's end, and a fit counts whole clusters.
extern "C" BOOL WINAPI GetTextExtentExPoint(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent,
                                            LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (cchString < 0 || !lpSize || (cchString > 0 && !lpszString)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FontInstance *font = ResolveFont(dc->state.font);
  const FontMetrics &m = InstanceMetrics(font);
  std::vector<TextCluster> clusters;
  int width = cchString > 0 ? LineClusters(font, lpszString, cchString, &clusters) : 0;
  int extent = 0, fit = 0;
  bool fits = true;
  for (const TextCluster &c : clusters) {
    extent += c.right - c.left;
    if (lpnFit && extent > nMaxExtent) fits = false;
    if (!fits) break;
    for (int b = c.start; b < c.end; ++b)
      if (lpnDx) lpnDx[b] = extent;
    fit = c.end;
  }
  if (lpnFit) *lpnFit = fit;
  lpSize->cx = width;
  lpSize->cy = m.ascent + m.descent;
  return TRUE;
}

extern "C" BOOL WINAPI GetTextExtentPoint(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  return GetTextExtentPoint32(hdc, lpString, c, psizl);
}
