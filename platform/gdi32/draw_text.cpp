// draw_text.cpp: DrawText: formatted text in a rectangle: alignment, line breaks, word wrap,
// "&" prefixes, tab expansion, end, word and path ellipses, and measuring (DT_CALCRECT).
// Right-to-left reading sets the paragraph direction of each line. DT_MODIFYSTRING is not offered.
// Sections: prefixes; lines; measuring; drawing; DrawText.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi32/gdi_private.h"

namespace gdi {
namespace {

// Text with a flag per byte: true where that byte begins a character to underline.
struct Marked {
  std::string text;
  std::vector<bool> underline;
};

// ---- Prefixes ----
// "&x" underlines x, "&&" is a literal "&"; a lone "&" at the end is dropped.
Marked StripPrefixes(const char *s, int n, bool process) {
  Marked m;
  m.text.reserve(n);
  bool mark = false;
  for (int i = 0; i < n; ++i) {
    char c = s[i];
    if (process && c == '&') {
      if (i + 1 < n && s[i + 1] == '&') {
        ++i;
      } else {
        mark = true;
        continue;
      }
    }
    m.text += c;
    m.underline.push_back(mark);
    mark = false;
  }
  return m;
}

Marked Slice(const Marked &m, size_t from, size_t to) {
  Marked out;
  out.text = m.text.substr(from, to - from);
  out.underline.assign(m.underline.begin() + ptrdiff_t(from), m.underline.begin() + ptrdiff_t(to));
  return out;
}

struct Layout {
  FontInstance *font;
  int tabWidth;  // 0: tabs are ordinary characters
  bool rtl;      // right-to-left reading order
};

// ---- Measuring ----
// The width of the first n bytes, with tabs expanded to the next stop; the pieces between
// tabs are measured as they are drawn.
int Measure(const Layout &lay, const std::string &s, size_t n) {
  int x = 0;
  size_t len = std::min(n, s.size()), start = 0;
  for (size_t i = 0; i <= len; ++i) {
    bool tab = i < len && lay.tabWidth > 0 && s[i] == '\t';
    if (i < len && !tab) continue;
    x += TextWidth(lay.font, s.data() + start, int(i - start), lay.rtl);
    if (tab) x = (x / lay.tabWidth + 1) * lay.tabWidth;
    start = i + 1;
  }
  return x;
}

int Width(const Layout &lay, const std::string &s) {
  return Measure(lay, s, s.size());
}

// The byte length of the character starting at i, with the marks and joiners that go with it.
int CharLen(const std::string &s, size_t i) {
  return ClusterEnd(s.data(), int(s.size()), int(i)) - int(i);
}

// ---- Lines ----
std::vector<Marked> SplitLines(const Marked &m, bool single) {
  std::vector<Marked> lines;
  if (single) {
    lines.push_back(m);
    return lines;
  }
  size_t start = 0;
  for (size_t i = 0; i < m.text.size(); ++i) {
    char c = m.text[i];
    if (c != '\r' && c != '\n') continue;
    lines.push_back(Slice(m, start, i));
    if (c == '\r' && i + 1 < m.text.size() && m.text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(Slice(m, start, m.text.size()));
  return lines;
}

// The pen position after a character (with its marks and joiners) that starts at x.
int Advance(const Layout &lay, const std::string &s, size_t *i, int x) {
  if (lay.tabWidth > 0 && s[*i] == '\t') {
    ++*i;
    return (x / lay.tabWidth + 1) * lay.tabWidth;
  }
  int k = int(*i), end = ClusterEnd(s.data(), int(s.size()), int(*i));
  uint32_t cp = DecodeUtf8(s.data(), int(s.size()), &k);
  int width =
      k == end ? InstanceAdvance(lay.font, cp) : TextWidth(lay.font, s.data() + *i, end - int(*i), lay.rtl);
  *i = size_t(end);
  return x + width;
}

// Breaks a line between words so that each piece fits `width`; a word wider than the line
// is broken between characters. Spaces at a break are dropped.
void Wrap(const Layout &lay, const Marked &line, int width, std::vector<Marked> *out) {
  const std::string &s = line.text;
  size_t start = 0;
  while (true) {
    int x = 0;
    size_t i = start, lastSpace = std::string::npos;
    while (i < s.size()) {
      if (s[i] == ' ') lastSpace = i;
      size_t next = i;
      int nx = Advance(lay, s, &next, x);
      if (nx > width && s[i] != ' ') break;  // spaces may hang over the edge: they are dropped
      x = nx;
      i = next;
    }
    if (i >= s.size()) {
      out->push_back(Slice(line, start, s.size()));
      return;
    }
    size_t end, resume;
    if (lastSpace != std::string::npos && lastSpace > start) {
      end = lastSpace;
      while (end > start && s[end - 1] == ' ') --end;
      resume = lastSpace;
    } else {
      end = i > start ? i : start + CharLen(s, start);  // at least one character a line
      resume = end;
    }
    while (resume < s.size() && s[resume] == ' ') ++resume;
    out->push_back(Slice(line, start, end));
    if (resume >= s.size()) return;
    start = resume;
  }
}

// Shortens a line that is wider than `width` to the longest start that fits with "...".
void EndEllipsis(const Layout &lay, Marked *line, int width) {
  if (Width(lay, line->text) <= width) return;
  const std::string &s = line->text;
  int room = width - Width(lay, "...");
  size_t keep = 0, i = 0;
  int x = 0;
  while (i < s.size()) {
    size_t next = i;
    x = Advance(lay, s, &next, x);
    if (x > room) break;
    keep = i = next;
  }
  line->text = s.substr(0, keep) + "...";
  line->underline.resize(keep);
  line->underline.resize(line->text.size(), false);
}

Marked Join(const Marked &a, const std::string &middle, const Marked &b) {
  Marked out = a;
  out.text += middle;
  out.underline.resize(out.text.size(), false);
  out.text += b.text;
  out.underline.insert(out.underline.end(), b.underline.begin(), b.underline.end());
  return out;
}

// Puts "..." in the middle of a line that is wider than `width`, keeping as much as fits of
// what follows the last backslash, then as much as fits of the start. A line without a
// backslash is shortened at its end.
void PathEllipsis(const Layout &lay, Marked *line, int width) {
  const std::string &s = line->text;
  if (Width(lay, s) <= width) return;
  size_t slash = s.rfind('\\');
  if (slash == std::string::npos) {
    EndEllipsis(lay, line, width);
    return;
  }
  Marked head = Slice(*line, 0, slash), tail = Slice(*line, slash, s.size());
  int dots = Width(lay, "...");
  int room = width - dots - Width(lay, tail.text);
  if (room >= 0) {
    size_t keep = 0, i = 0;
    int x = 0;
    while (i < head.text.size()) {
      size_t next = i;
      x = Advance(lay, head.text, &next, x);
      if (x > room) break;
      keep = i = next;
    }
    *line = Join(Slice(head, 0, keep), "...", tail);
    return;
  }
  // Even the last part does not fit: its end is kept after the dots.
  size_t from = 0;
  while (from < tail.text.size() && dots + Width(lay, tail.text.substr(from)) > width)
    from += CharLen(tail.text, from);
  *line = Join(Marked{}, "...", Slice(tail, from, tail.text.size()));
}

// ---- Drawing ----
void DrawLine(HDC hdc, Dc &dc, const Layout &lay, const Marked &line, int x, int y, const RECT *clip,
              bool drawText, bool drawUnderlines) {
  UINT options = (clip ? ETO_CLIPPED : 0) | (lay.rtl ? ETO_RTLREADING : 0);
  const std::string &s = line.text;
  if (drawText) {
    // Runs between tabs are drawn where their tab stops put them.
    size_t runStart = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i < s.size() && !(lay.tabWidth > 0 && s[i] == '\t')) continue;
      if (i > runStart)
        ExtTextOut(hdc, x + Measure(lay, s, runStart), y, options, clip, s.data() + runStart,
                   UINT(i - runStart), nullptr);
      runStart = i + 1;
    }
  }
  if (!drawUnderlines) return;
  const FontMetrics &m = InstanceMetrics(lay.font);
  Target t;
  if (!MakeTarget(dc, &t)) return;
  if (clip) {
    RECT d = ToDevice(dc, *clip);
    ClipTarget(&t, RECT{d.left + t.dx, d.top + t.dy, d.right + t.dx, d.bottom + t.dy});
  }
  uint32_t color = ToPixel(dc.state.textColor);
  for (size_t i = 0; i < s.size(); ++i) {
    if (!line.underline[i]) continue;
    int x0 = x + Measure(lay, s, i), x1 = x + Measure(lay, s, i + CharLen(s, i));
    POINT a = ToDevice(dc, x0, y + m.ascent + m.underlinePos);
    FillDeviceRect(t, RECT{a.x, a.y, a.x + (x1 - x0), a.y + 1}, color, R2_COPYPEN);
  }
}

constexpr UINT kUnsupported = DT_MODIFYSTRING;

}  // namespace
}  // namespace gdi

using namespace gdi;

// ---- DrawText ----
extern "C" int WINAPI DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  Dc *dc = FindDc(hdc);
  if (!dc) return 0;
  if (!lprc || (!lpchText && cchText != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int tabChars = 8;
  if (format & DT_TABSTOP) {  // bits 8-15 then hold the tab size in average characters
    tabChars = int((format >> 8) & 0xFF);
    format &= ~0xFF00u;
  }
  if (format & kUnsupported) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  int n = cchText < 0 ? int(std::strlen(lpchText)) : cchText;

  HFONT fontHandle = (format & DT_INTERNAL) ? SystemFont() : dc->state.font;
  FontInstance *font = ResolveFont(fontHandle);
  const FontMetrics &m = InstanceMetrics(font);
  Layout lay{font, (format & DT_EXPANDTABS) ? std::max(1, tabChars) * m.aveCharWidth : 0,
             (format & DT_RTLREADING) != 0};
  int lineHeight = m.ascent + m.descent + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
  bool single = format & DT_SINGLELINE;
  int rectWidth = lprc->right - lprc->left;

  Marked all = StripPrefixes(lpchText ? lpchText : "", n, !(format & DT_NOPREFIX));
  std::vector<Marked> lines;
  for (const Marked &line : SplitLines(all, single)) {
    if ((format & DT_WORDBREAK) && !single)
      Wrap(lay, line, rectWidth, &lines);
    else
      lines.push_back(line);
  }
  // The end of the text gets an end ellipsis; with a word ellipsis every line that does not
  // fit is cut at its end; a path ellipsis goes in each line's middle.
  if ((format & DT_END_ELLIPSIS) && !lines.empty()) EndEllipsis(lay, &lines.back(), rectWidth);
  for (Marked &line : lines) {
    if (format & DT_WORD_ELLIPSIS) EndEllipsis(lay, &line, rectWidth);
    if (format & DT_PATH_ELLIPSIS) PathEllipsis(lay, &line, rectWidth);
  }

  int total = lineHeight * int(lines.size());
  int y = lprc->top;
  if (single && (format & DT_VCENTER))
    y = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM))
    y = lprc->bottom - lineHeight;
  int result = (single && (format & (DT_VCENTER | DT_BOTTOM))) ? (y - lprc->top) + total : total;

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Marked &line : lines) widest = std::max(widest, Width(lay, line.text));
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + total;
    return total;  // nothing is placed, so the height alone
  }

  UINT savedAlign = dc->state.textAlign;
  HFONT savedFont = dc->state.font;
  dc->state.textAlign = TA_TOP | TA_LEFT;
  dc->state.font = fontHandle;  // for DT_INTERNAL; restored below
  const RECT *clip = (format & DT_NOCLIP) ? nullptr : lprc;
  bool drawText = !(format & DT_PREFIXONLY);
  bool drawUnderlines = !(format & (DT_HIDEPREFIX | DT_NOPREFIX));
  for (const Marked &line : lines) {
    // An edit control shows no partly visible last line (the first line always shows).
    if ((format & DT_EDITCONTROL) && y + lineHeight > lprc->bottom && y > lprc->top) break;
    int w = Width(lay, line.text);
    int x = lprc->left;
    if (format & DT_CENTER)
      x = lprc->left + (rectWidth - w) / 2;
    else if (format & DT_RIGHT)
      x = lprc->right - w;
    DrawLine(hdc, *dc, lay, line, x, y, clip, drawText, drawUnderlines);
    y += lineHeight;
  }
  dc->state.textAlign = savedAlign;
  dc->state.font = savedFont;
  return result;
}
