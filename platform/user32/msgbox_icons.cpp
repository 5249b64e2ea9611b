// msgbox_icons.cpp: the system icons, drawn in code in the classic style: a red disk with a
// white X (hand), a yellow triangle with a black "!" (exclamation), white speech bubbles with a
// blue "?" (question) or "i" (asterisk), and a small window (application). Shapes are sampled
// 4 x 4 per pixel for smooth edges; the glyphs are pixel masks.
#include <cmath>
#include <cstdint>

#include "gdi32/gdi_internal.h"
#include "user32/msgbox_icons.h"

namespace user {
namespace {

constexpr int kSize = 32;

struct Canvas {
  std::vector<uint32_t> argb = std::vector<uint32_t>(kSize * kSize, 0);

  // Straight-alpha "over" of one colour with coverage a.
  void Blend(int x, int y, uint32_t rgb, double a) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize || a <= 0) return;
    uint32_t &d = argb[y * kSize + x];
    double da = (d >> 24) / 255.0;
    double oa = a + da * (1 - a);
    auto channel = [&](int shift) {
      double s = (rgb >> shift) & 0xFF, t = (d >> shift) & 0xFF;
      return static_cast<uint32_t>(std::lround((s * a + t * da * (1 - a)) / oa)) & 0xFF;
    };
    uint32_t r = channel(16), g = channel(8), b = channel(0);
    d = (static_cast<uint32_t>(std::lround(oa * 255)) << 24) | (r << 16) | (g << 8) | b;
  }

  template <class Inside>
  void Fill(Inside inside, uint32_t rgb, double opacity = 1.0) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        int hits = 0;
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 4; ++i)
            if (inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4)) ++hits;
        if (hits) Blend(x, y, rgb, opacity * hits / 16.0);
      }
  }

  // A pixel mask: 'X' marks a pixel of the glyph.
  void Mask(const char *const *rows, int count, int left, int top, uint32_t rgb) {
    for (int j = 0; j < count; ++j)
      for (int i = 0; rows[j][i]; ++i)
        if (rows[j][i] == 'X') Blend(left + i, top + j, rgb, 1.0);
  }
};

auto Disk(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

auto Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1;
  };
}

auto Triangle(double ax, double ay, double bx, double by, double cx, double cy) {
  return [=](double x, double y) {
    auto side = [](double px, double py, double qx, double qy, double x0, double y0) {
      return (qx - px) * (y0 - py) - (qy - py) * (x0 - px);
    };
    double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
    bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
  };
}

// A stroke of width w from (ax, ay) to (bx, by), with round ends.
auto Stroke(double ax, double ay, double bx, double by, double w) {
  return [=](double x, double y) {
    double dx = bx - ax, dy = by - ay;
    double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    double ex = ax + t * dx - x, ey = ay + t * dy - y;
    return ex * ex + ey * ey <= w * w / 4;
  };
}

auto Box(double left, double top, double right, double bottom) {
  return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kDarkRed = 0x800000,
                   kYellow = 0xFFFF00, kBlue = 0x0000FF, kNavy = 0x000080;
constexpr double kShadow = 0.35;

Canvas DrawHand() {
  Canvas c;
  c.Fill(Disk(17.5, 17.5, 14), kBlack, kShadow);
  c.Fill(Disk(15.5, 15.5, 14.5), kDarkRed);
  c.Fill(Disk(15.5, 15.5, 13.3), kRed);
  c.Fill(Stroke(10.5, 10.5, 20.5, 20.5, 4.2), kWhite);
  c.Fill(Stroke(20.5, 10.5, 10.5, 20.5, 4.2), kWhite);
  return c;
}

Canvas DrawExclamation() {
  Canvas c;
  c.Fill(Triangle(17, 3, 32, 30, 2, 30), kBlack, kShadow);
  c.Fill(Triangle(15.5, 1.5, 30.5, 28.5, 0.5, 28.5), kBlack);
  c.Fill(Triangle(15.5, 4.3, 28.2, 27.3, 2.8, 27.3), kYellow);
  c.Fill(Stroke(15.5, 10.5, 15.5, 18.5, 3.4), kBlack);
  c.Fill(Disk(15.5, 23.2, 1.9), kBlack);
  return c;
}

// The speech bubble of the question and asterisk icons.
Canvas DrawBubble() {
  Canvas c;
  c.Fill(Ellipse(17, 14.5, 15, 12), kBlack, kShadow);
  c.Fill(Ellipse(15.5, 13, 15, 12), kBlack);
  c.Fill(Triangle(6.5, 19.5, 14.5, 23.5, 4.5, 31), kBlack);
  c.Fill(Ellipse(15.5, 13, 13.8, 10.8), kWhite);
  c.Fill(Triangle(7.8, 20, 12.8, 22.6, 6.4, 28.2), kWhite);
  return c;
}

Canvas DrawQuestion() {
  static const char *const kGlyph[] = {
      "..XXXXXX..", ".XXXXXXXX.", "XXXX..XXXX", "XXX....XXX", ".......XXX", "......XXXX", ".....XXXX.",
      "....XXXX..", "....XXX...", "....XXX...", "..........", "....XXX...", "....XXX...",
  };
  Canvas c = DrawBubble();
  c.Mask(kGlyph, 13, 11, 6, kBlue);
  return c;
}

Canvas DrawAsterisk() {
  static const char *const kGlyph[] = {
      "..XX..", "..XX..", "......", "......", ".XXX..", "..XX..",
      "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", ".XXXX.",
  };
  Canvas c = DrawBubble();
  c.Mask(kGlyph, 12, 13, 7, kBlue);
  return c;
}

Canvas DrawApplication() {
  Canvas c;
  c.Fill(Box(2, 4, 31, 30), kBlack, kShadow);
  c.Fill(Box(1, 3, 30, 28), kBlack);
  c.Fill(Box(2, 4, 29, 27), kWhite);
  c.Fill(Box(2, 4, 29, 9), kNavy);
  return c;
}

HICON MakeIcon(const Canvas &canvas) {
  gdi::IconPixels pixels;
  pixels.width = kSize;
  pixels.height = kSize;
  pixels.argb = canvas.argb;
  pixels.fIcon = true;
  return gdi::CreateIconFromPixels(pixels);
}

}  // namespace

HICON SystemIcon(LPCSTR idi) {
  if (!IS_INTRESOURCE(idi)) return nullptr;
  static HICON icons[5] = {};
  int index;
  Canvas (*draw)();
  switch (reinterpret_cast<ULONG_PTR>(idi)) {
    case 32512:
      index = 0, draw = DrawApplication;
      break;  // IDI_APPLICATION
    case 32513:
      index = 1, draw = DrawHand;
      break;  // IDI_HAND
    case 32514:
      index = 2, draw = DrawQuestion;
      break;  // IDI_QUESTION
    case 32515:
      index = 3, draw = DrawExclamation;
      break;  // IDI_EXCLAMATION
    case 32516:
      index = 4, draw = DrawAsterisk;
      break;  // IDI_ASTERISK
    default:
      return nullptr;
  }
  if (!icons[index]) icons[index] = MakeIcon(draw());
  return icons[index];
}

}  // namespace user
