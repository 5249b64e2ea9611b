// gdi_text: text drawing throughput into a dialog-sized (525 x 291) 32-bit memory surface,
// and the cost of repainting such a surface in full (a background fill and 30 lines of text).
// Also as lines "figure NAME VALUE UNIT", and the repaint as "ratio NAME RATIO OURS ANCHOR UNIT"
// against a 60 Hz frame.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "timing.h"

namespace {

constexpr int kWidth = 525, kHeight = 291;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bmi{};
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP surface = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  if (!dc || !surface || !font) {
    std::fprintf(stderr, "gdi_text: cannot make the surface\n");
    return 1;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, surface);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);

  const char *lines[] = {"Accessories",
                         "Games",
                         "Main",
                         "StartUp",
                         "Program Manager",
                         "C:\\WINDOWS\\NOTEPAD.EXE",
                         "Properties of the selected item",
                         "Run Minimized",
                         "The quick brown fox jumps over the lazy dog",
                         "caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9"};
  const int lineCount = sizeof lines / sizeof lines[0];

  // Warm the glyph cache once, as a running program would have it.
  for (const char *s : lines) TextOut(dc, 0, 0, s, int(std::strlen(s)));

  // Strings and glyphs a second.
  long strings = 0, glyphs = 0;
  auto start = std::chrono::steady_clock::now();
  while (Seconds(start) < 1.0) {
    for (int i = 0; i < 1000; ++i) {
      const char *s = lines[i % lineCount];
      int n = int(std::strlen(s));
      TextOut(dc, (i * 7) % 300, (i * 13) % (kHeight - tm.tmHeight), s, n);
      ++strings;
      glyphs += n;
    }
  }
  double t = Seconds(start);
  std::printf("text: %.0f strings/s, %.0f glyphs/s (MS Sans Serif 8 pt, %d x %d surface)\n", strings / t,
              glyphs / t, kWidth, kHeight);
  bench::PrintFigure("gdi_text_strings", strings / t, "strings/s");
  bench::PrintFigure("gdi_text_glyphs", glyphs / t, "glyphs/s");

  // Measuring alone.
  long measured = 0;
  start = std::chrono::steady_clock::now();
  while (Seconds(start) < 0.5) {
    for (int i = 0; i < 1000; ++i) {
      SIZE size;
      const char *s = lines[i % lineCount];
      GetTextExtentPoint32(dc, s, int(std::strlen(s)), &size);
      ++measured;
    }
  }
  std::printf("measure: %.0f strings/s\n", measured / Seconds(start));

  // Full repaints: background, then 30 lines of text.
  HBRUSH background = CreateSolidBrush(RGB(192, 192, 192));
  RECT all{0, 0, kWidth, kHeight};
  long repaints = 0;
  start = std::chrono::steady_clock::now();
  while (Seconds(start) < 1.0) {
    FillRect(dc, &all, background);
    for (int line = 0; line < 30; ++line) {
      const char *s = lines[line % lineCount];
      TextOut(dc, 8, 4 + line * 9, s, int(std::strlen(s)));
    }
    ++repaints;
  }
  t = Seconds(start);
  std::printf("repaint: %.0f full repaints/s, %.3f ms each (FillRect + 30 lines)\n", repaints / t,
              1000.0 * t / repaints);
  bench::PrintRatio("gdi_text_repaint", 1000.0 * t / repaints, bench::kFrameMs, "ms");

  // A long paragraph wrapped into the surface's width.
  std::string paragraph;
  for (int i = 0; i < 200; ++i) paragraph += std::string(lines[i % lineCount]) + " ";
  long wraps = 0;
  start = std::chrono::steady_clock::now();
  while (Seconds(start) < 0.5) {
    RECT r{0, 0, kWidth, kHeight};
    DrawText(dc, paragraph.c_str(), int(paragraph.size()), &r, DT_WORDBREAK | DT_CALCRECT);
    ++wraps;
  }
  t = Seconds(start);
  std::printf("wrap: %.0f paragraphs/s of %zu bytes (DrawText DT_WORDBREAK | DT_CALCRECT)\n", wraps / t,
              paragraph.size());

  DeleteObject(background);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(surface);
  DeleteDC(dc);
  return 0;
}
