// draw.cpp: lines and shapes with the DC's pen, brush and ROP2 (MoveToEx, LineTo, Polyline,
// Rectangle, Ellipse, Polygon), pixels, and the brush fills FillRect, FrameRect, InvertRect.
// Pens are solid; a wide pen paints a square of its width at every point of a line.
#include <algorithm>
#include <cmath>

#include "gdi32/gdi_private.h"

namespace gdi {

namespace {

COLORREF (*sysColorSource)(int) = nullptr;

void RasterLine(const Target &t, POINT a, POINT b, int width, uint32_t color, int rop2, bool last);

// The device rectangle that the target's clip covers.
RECT ClipBounds(const Target &t) {
  RECT box{0, 0, 0, 0};
  for (const RECT &c : t.clip) {
    RECT d{c.left - t.dx, c.top - t.dy, c.right - t.dx, c.bottom - t.dy};
    UnionRect(&box, &box, &d);
  }
  return box;
}

// A line from a to b in device coordinates, without its last point. A line reaching far
// outside the clip is first cut to it (with a margin), so its cost follows what is visible.
void DeviceLine(const Target &t, POINT a, POINT b, int width, uint32_t color, int rop2) {
  RECT box = ClipBounds(t);
  if (box.left >= box.right) return;
  int margin = width + 2;
  InflateRect(&box, margin, margin);
  auto inside = [&](POINT p) {
    return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom;
  };
  if (inside(a) && inside(b)) {
    RasterLine(t, a, b, width, color, rop2, false);
    return;
  }
  // Liang-Barsky against the box.
  double x0 = a.x, y0 = a.y, ddx = double(b.x) - a.x, ddy = double(b.y) - a.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-ddx, ddx, -ddy, ddy};
  const double q[4] = {x0 - box.left, box.right - 1 - x0, y0 - box.top, box.bottom - 1 - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
  }
  if (t0 > t1) return;
  POINT ca{LONG(std::lround(x0 + t0 * ddx)), LONG(std::lround(y0 + t0 * ddy))};
  POINT cb{LONG(std::lround(x0 + t1 * ddx)), LONG(std::lround(y0 + t1 * ddy))};
  RasterLine(t, ca, cb, width, color, rop2, t1 < 1);  // a cut end is drawn: the line goes on
}

// Rasterises a to b (b itself only when `last`). A wide pen covers a square of its width
// around every point; the union is painted once per pixel, so XOR and NOT mixes stay correct.
void RasterLine(const Target &t, POINT a, POINT b, int width, uint32_t color, int rop2, bool last) {
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  if (width <= 1 && dy == 0) {  // the common horizontal case, as one span
    int end = last ? 1 : 0;
    if (a.x <= b.x)
      FillDeviceSpan(t, a.x, b.x + end, a.y, color, rop2);
    else
      FillDeviceSpan(t, b.x + 1 - end, a.x + 1, a.y, color, rop2);
    return;
  }
  int half = width > 1 ? width / 2 : 0;
  int extent = width > 1 ? width : 1;
  int top = std::min(a.y, b.y) - half;
  std::vector<std::pair<int, int>> rows(size_t(std::abs(b.y - a.y) + extent), {INT32_MAX, INT32_MIN});
  int err = dx + dy;
  int x = a.x, y = a.y;
  while (true) {
    bool atEnd = x == b.x && y == b.y;
    if (atEnd && !last) break;
    for (int k = 0; k < extent; ++k) {
      auto &r = rows[size_t(y - half + k - top)];
      r.first = std::min(r.first, x - half);
      r.second = std::max(r.second, x - half + extent);
    }
    if (atEnd) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first < rows[i].second)
      FillDeviceSpan(t, rows[i].first, rows[i].second, top + int(i), color, rop2);
}

// The outer and inner rectangles of a shape's outline in device coordinates.
void ShapeBounds(const Dc &dc, int left, int top, int right, int bottom, int penWidth, bool insideFrame,
                 RECT *outer, RECT *inner) {
  RECT r = ToDevice(dc, RECT{left, top, right, bottom});
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (insideFrame || penWidth <= 1) {
    *outer = r;
  } else {  // a wide pen is centred on the outline
    int before = penWidth / 2, after = penWidth - before - 1;
    *outer = RECT{r.left - before, r.top - before, r.right + after, r.bottom + after};
  }
  *inner = *outer;
  InflateRect(inner, -penWidth, -penWidth);
}

bool PenIsInsideFrame(const Dc &dc) {
  auto *p = static_cast<Pen *>(FindObject(dc.state.pen, Kind::Pen));
  return p && p->log.lopnStyle == PS_INSIDEFRAME;
}

// Half-open span [x0, x1) of an ellipse inscribed in `box` on device row y, or false.
bool EllipseSpan(const RECT &box, int y, int *x0, int *x1) {
  double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
  if (a <= 0 || b <= 0) return false;
  double cx = box.left + a, cy = box.top + b;
  double dy = (y + 0.5 - cy) / b;
  if (dy <= -1 || dy >= 1) return false;
  double half = a * std::sqrt(1 - dy * dy);
  *x0 = int(std::lround(cx - half));
  *x1 = int(std::lround(cx + half));
  return *x0 < *x1;
}

// Fills a polygon (device points) by the alternate (even-odd) rule at pixel centres.
void FillPolygon(const Target &t, const std::vector<POINT> &pts, uint32_t color, int rop2) {
  if (pts.size() < 3) return;
  int minY = pts[0].y, maxY = pts[0].y;
  for (const POINT &p : pts) {
    minY = std::min<int>(minY, p.y);
    maxY = std::max<int>(maxY, p.y);
  }
  // Only rows that can be visible.
  int clipTop = INT32_MAX, clipBottom = INT32_MIN;
  for (const RECT &c : t.clip) {
    clipTop = std::min<int>(clipTop, c.top - t.dy);
    clipBottom = std::max<int>(clipBottom, c.bottom - t.dy);
  }
  minY = std::max(minY, clipTop);
  maxY = std::min(maxY, clipBottom);
  std::vector<double> xs;
  for (int y = minY; y < maxY; ++y) {
    double yc = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      POINT a = pts[i], b = pts[(i + 1) % pts.size()];
      if ((a.y <= yc && b.y > yc) || (b.y <= yc && a.y > yc))
        xs.push_back(a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      FillDeviceSpan(t, int(std::ceil(xs[i] - 0.5)), int(std::ceil(xs[i + 1] - 0.5)), y, color, rop2);
  }
}

// The brush colour of FillRect and friends: a brush handle or a system colour index + 1.
std::optional<uint32_t> FillColor(const Dc &dc, HBRUSH hbr, bool *ok) {
  *ok = true;
  auto v = reinterpret_cast<uintptr_t>(hbr);
  if (v >= 1 && v <= 64) {
    bool known = false;
    COLORREF c = SystemColor(int(v - 1), &known);
    if (!known) *ok = false;
    return ToPixel(c);
  }
  if (!FindObject(hbr, Kind::Brush)) {
    *ok = false;
    return std::nullopt;
  }
  return BrushColor(dc, hbr);
}

}  // namespace

void SetSystemColorSource(COLORREF (*getSysColor)(int index)) {
  sysColorSource = getSysColor;
}

COLORREF SystemColor(int index, bool *known) {
  *known = sysColorSource != nullptr;
  return sysColorSource ? sysColorSource(index) : 0;
}

void FillHalftone(HDC hdc, const RECT &rect, COLORREF color) {
  Dc *dc = FindDc(hdc);
  Target t;
  if (!dc || !MakeTarget(*dc, &t)) return;
  uint32_t v = t.mono ? SnapMono(ToPixel(color)) : ToPixel(color);
  // Logical (x, y) with x + y even; device and pixel offsets keep or flip that parity.
  POINT d = ToDevice(*dc, rect.left, rect.top);
  int px = d.x + t.dx, py = d.y + t.dy;
  int parity = (rect.left + rect.top + px + py) & 1;
  RECT r{px, py, px + (rect.right - rect.left), py + (rect.bottom - rect.top)};
  for (const RECT &c : t.clip) {
    RECT i;
    if (!IntersectRect(&i, &r, &c)) continue;
    for (int y = i.top; y < i.bottom; ++y) {
      uint32_t *row = t.Row(y);
      for (int x = i.left + ((i.left + y + parity) & 1); x < i.right; x += 2) row[x] = v;
    }
  }
}

}  // namespace gdi

using namespace gdi;

extern "C" BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->state.currentPos;
  dc->state.currentPos = POINT{x, y};
  return TRUE;
}

extern "C" BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  int width = 1;
  auto color = PenColor(*dc, &width);
  Target t;
  if (color && MakeTarget(*dc, &t)) {
    POINT a = ToDevice(*dc, dc->state.currentPos.x, dc->state.currentPos.y), b = ToDevice(*dc, x, y);
    DeviceLine(t, a, b, width, *color, dc->state.rop2);
  }
  dc->state.currentPos = POINT{x, y};
  return TRUE;
}

extern "C" BOOL WINAPI Polyline(HDC hdc, const POINT *apt, int cpt) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!apt || cpt < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int width = 1;
  auto color = PenColor(*dc, &width);
  Target t;
  if (!color || !MakeTarget(*dc, &t)) return TRUE;
  for (int i = 0; i + 1 < cpt; ++i)
    DeviceLine(t, ToDevice(*dc, apt[i].x, apt[i].y), ToDevice(*dc, apt[i + 1].x, apt[i + 1].y), width, *color,
               dc->state.rop2);
  return TRUE;
}

extern "C" BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  Target t;
  if (!MakeTarget(*dc, &t)) return TRUE;
  int width = 1;
  auto pen = PenColor(*dc, &width);
  auto brush = BrushColor(*dc, dc->state.brush);
  int rop2 = dc->state.rop2;
  RECT outer, inner;
  if (!pen) {
    // Without a pen the filled rectangle is one pixel smaller in each direction.
    ShapeBounds(*dc, left, top, right, bottom, 0, true, &outer, &inner);
    if (brush)
      FillDeviceRect(t, RECT{outer.left, outer.top, outer.right - 1, outer.bottom - 1}, *brush, rop2);
    return TRUE;
  }
  ShapeBounds(*dc, left, top, right, bottom, width, PenIsInsideFrame(*dc), &outer, &inner);
  if (brush && inner.left < inner.right && inner.top < inner.bottom) FillDeviceRect(t, inner, *brush, rop2);
  // The frame: top and bottom bands, then the sides between them.
  int w = std::min<int>(width, (outer.bottom - outer.top + 1) / 2);
  int wx = std::min<int>(width, (outer.right - outer.left + 1) / 2);
  FillDeviceRect(t, RECT{outer.left, outer.top, outer.right, outer.top + w}, *pen, rop2);
  if (outer.bottom - w > outer.top + w)
    FillDeviceRect(t, RECT{outer.left, outer.bottom - w, outer.right, outer.bottom}, *pen, rop2);
  FillDeviceRect(t, RECT{outer.left, outer.top + w, outer.left + wx, outer.bottom - w}, *pen, rop2);
  if (outer.right - wx > outer.left + wx)
    FillDeviceRect(t, RECT{outer.right - wx, outer.top + w, outer.right, outer.bottom - w}, *pen, rop2);
  return TRUE;
}

extern "C" BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  Target t;
  if (!MakeTarget(*dc, &t)) return TRUE;
  int width = 1;
  auto pen = PenColor(*dc, &width);
  auto brush = BrushColor(*dc, dc->state.brush);
  int rop2 = dc->state.rop2;
  RECT outer, inner;
  ShapeBounds(*dc, left, top, right, bottom, pen ? width : 0, pen ? PenIsInsideFrame(*dc) : true, &outer,
              &inner);
  RECT visible = ClipBounds(t);
  for (int y = std::max(outer.top, visible.top); y < std::min(outer.bottom, visible.bottom); ++y) {
    int o0, o1, i0, i1;
    if (!EllipseSpan(outer, y, &o0, &o1)) continue;
    bool hasInner = pen ? EllipseSpan(inner, y, &i0, &i1) : (i0 = o0, i1 = o1, true);
    if (!hasInner) {
      if (pen) FillDeviceSpan(t, o0, o1, y, *pen, rop2);
      continue;
    }
    if (brush) FillDeviceSpan(t, i0, i1, y, *brush, rop2);
    if (pen) {
      FillDeviceSpan(t, o0, i0, y, *pen, rop2);
      FillDeviceSpan(t, i1, o1, y, *pen, rop2);
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI Polygon(HDC hdc, const POINT *apt, int cpt) {
  Dc *dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!apt || cpt < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target t;
  if (!MakeTarget(*dc, &t)) return TRUE;
  std::vector<POINT> pts;
  for (int i = 0; i < cpt; ++i) pts.push_back(ToDevice(*dc, apt[i].x, apt[i].y));
  if (auto brush = BrushColor(*dc, dc->state.brush)) FillPolygon(t, pts, *brush, dc->state.rop2);
  int width = 1;
  if (auto pen = PenColor(*dc, &width)) {
    for (size_t i = 0; i < pts.size(); ++i)
      DeviceLine(t, pts[i], pts[(i + 1) % pts.size()], width, *pen, dc->state.rop2);
  }
  return TRUE;
}

extern "C" COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc *dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  Target t;
  if (!MakeTarget(*dc, &t)) return CLR_INVALID;
  POINT p = ToDevice(*dc, x, y);
  int px = p.x + t.dx, py = p.y + t.dy;
  for (const RECT &c : t.clip) {
    if (px >= c.left && px < c.right && py >= c.top && py < c.bottom) {
      uint32_t v = t.mono ? SnapMono(ToPixel(color)) : ToPixel(color);
      t.Row(py)[px] = v;
      return ToColorRef(v);
    }
  }
  return CLR_INVALID;
}

extern "C" COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  Dc *dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  Target t;
  if (!MakeTarget(*dc, &t)) return CLR_INVALID;
  POINT p = ToDevice(*dc, x, y);
  int px = p.x + t.dx, py = p.y + t.dy;
  for (const RECT &c : t.clip) {
    if (px >= c.left && px < c.right && py >= c.top && py < c.bottom)
      return ToColorRef(t.Row(py)[px] & 0xFFFFFF);
  }
  return CLR_INVALID;
}

extern "C" int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr) {
  Dc *dc = FindDc(hDC);
  if (!dc) return 0;
  if (!lprc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool ok;
  auto color = FillColor(*dc, hbr, &ok);
  if (!ok) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  Target t;
  if (color && MakeTarget(*dc, &t)) FillDeviceRect(t, ToDevice(*dc, *lprc), *color, R2_COPYPEN);
  return 1;
}

extern "C" int WINAPI FrameRect(HDC hDC, const RECT *lprc, HBRUSH hbr) {
  Dc *dc = FindDc(hDC);
  if (!dc) return 0;
  if (!lprc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool ok;
  auto color = FillColor(*dc, hbr, &ok);
  if (!ok) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  RECT r = ToDevice(*dc, *lprc);
  Target t;
  if (!color || r.left >= r.right || r.top >= r.bottom || !MakeTarget(*dc, &t)) return 1;
  FillDeviceRect(t, RECT{r.left, r.top, r.right, r.top + 1}, *color, R2_COPYPEN);
  if (r.bottom - 1 > r.top)
    FillDeviceRect(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *color, R2_COPYPEN);
  FillDeviceRect(t, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, *color, R2_COPYPEN);
  if (r.right - 1 > r.left)
    FillDeviceRect(t, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, *color, R2_COPYPEN);
  return 1;
}

extern "C" BOOL WINAPI InvertRect(HDC hDC, const RECT *lprc) {
  Dc *dc = FindDc(hDC);
  if (!dc) return FALSE;
  if (!lprc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target t;
  if (MakeTarget(*dc, &t)) FillDeviceRect(t, ToDevice(*dc, *lprc), 0, R2_NOT);
  return TRUE;
}
