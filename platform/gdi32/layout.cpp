// layout.cpp: lines of text in any script. Text that the per-code-point drawing handles (Latin,
// Greek, Cyrillic, CJK, single emoji: no marks, nothing shaped, nothing right-to-left) never
// comes here. Other text gets bidirectional levels from FriBidi, is cut into runs of one face,
// script and level, each shaped by HarfBuzz, and the runs are put in visual order; characters
// that need no shaping keep the per-code-point glyphs and advances inside such a line.
// Sections: what needs layout; runs; shaping; the line.
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gdi32/gdi_private.h"

namespace gdi {
namespace {

// ---- What needs layout ----
bool InRange(uint32_t cp, uint32_t lo, uint32_t hi) {
  return cp >= lo && cp <= hi;
}

// Right-to-left scripts, scripts whose letters join or reorder, and the format characters
// (joiners, bidirectional controls, variation selectors, emoji modifiers and tags).
bool IsShapedScriptOrFormat(uint32_t cp) {
  return InRange(cp, 0x0590, 0x08FF) ||  // Hebrew, Arabic, Syriac, Thaana, NKo, ...
         InRange(cp, 0x0900, 0x0DFF) ||  // the Indic scripts
         InRange(cp, 0x0E00, 0x0FFF) ||  // Thai, Lao, Tibetan
         InRange(cp, 0x1000, 0x109F) ||  // Myanmar
         InRange(cp, 0x1100, 0x11FF) ||  // Hangul jamo
         InRange(cp, 0x1780, 0x18AF) ||  // Khmer, Mongolian
         InRange(cp, 0x200B, 0x200F) ||  // zero widths, joiners, direction marks
         InRange(cp, 0x202A, 0x202E) || InRange(cp, 0x2066, 0x2069) ||
         InRange(cp, 0xFB1D, 0xFDFF) ||  // Hebrew and Arabic presentation forms
         InRange(cp, 0xFE00, 0xFE0F) ||  // variation selectors
         InRange(cp, 0xFE70, 0xFEFF) ||  // Arabic presentation forms B, byte order mark
         InRange(cp, 0x10800, 0x10FFF) || InRange(cp, 0x1E800, 0x1EFFF) ||
         InRange(cp, 0x1F1E6, 0x1F1FF) ||  // regional indicators (flags)
         InRange(cp, 0x1F3FB, 0x1F3FF) ||  // skin tone modifiers
         InRange(cp, 0xE0000, 0xE01EF);    // tags, variation selectors supplement
}

bool IsMark(uint32_t cp) {
  if (cp < 0x0300) return false;
  hb_unicode_general_category_t c = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
  return c == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || c == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         c == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Characters that belong with the one before: joiners, variation selectors, skin tones, tags.
bool IsJoinerOrSelector(uint32_t cp) {
  return cp == 0x200C || cp == 0x200D || InRange(cp, 0xFE00, 0xFE0F) || InRange(cp, 0x1F3FB, 0x1F3FF) ||
         InRange(cp, 0xE0000, 0xE01EF);
}

bool NeedsShaping(uint32_t cp) {
  return cp >= 0x0300 && (IsShapedScriptOrFormat(cp) || IsMark(cp));
}

// ---- Runs ----
struct Run {
  int first, last;     // code points [first, last)
  FontInstance *face;  // null: drawn per code point
  hb_script_t script;
  FriBidiLevel level;
};

// The visual order of runs: from the highest level down to the lowest odd one, every sequence
// of runs at that level or above is reversed.
std::vector<int> VisualOrder(const std::vector<Run> &runs) {
  std::vector<int> order(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) order[i] = int(i);
  FriBidiLevel high = 0, lowOdd = 255;
  for (const Run &r : runs) {
    high = std::max(high, r.level);
    if (r.level & 1) lowOdd = std::min(lowOdd, r.level);
  }
  for (int level = high; level >= lowOdd && level > 0; --level) {
    for (size_t i = 0; i < order.size();) {
      if (runs[order[i]].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && runs[order[j]].level >= level) ++j;
      std::reverse(order.begin() + ptrdiff_t(i), order.begin() + ptrdiff_t(j));
      i = j;
    }
  }
  return order;
}

// ---- Shaping ----
// Latin, Greek and Cyrillic parts keep today's advances: no kerning and no optional ligatures.
bool KeepsPlainAdvances(hb_script_t script) {
  return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC;
}

struct Shaped {
  uint32_t glyph;
  int cluster;  // byte offset
  int x, y, advance;
};

// Shapes one run; glyphs come back in visual order, positions in pixels from the run's start.
std::vector<Shaped> ShapeRun(FontInstance *face, const char *s, int n, int from, int to, hb_script_t script,
                             bool rtl, int *width) {
  std::vector<Shaped> out;
  *width = 0;
  hb_font_t *font = InstanceShaper(face);
  if (!font) return out;
  static std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t *)> owned(hb_buffer_create(), hb_buffer_destroy);
  hb_buffer_t *buffer = owned.get();
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf8(buffer, s, n, unsigned(from), to - from);
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, script);
  hb_buffer_set_language(buffer, hb_language_get_default());
  static const hb_feature_t kPlain[] = {{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
                                        {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                        {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}};
  bool plain = KeepsPlainAdvances(script);
  hb_shape(font, buffer, plain ? kPlain : nullptr, plain ? 3 : 0);
  unsigned count = 0;
  hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
  hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
  int extra = InstanceSyntheticAdvance(face) * 64;
  double scale = InstanceShaperScale(face);
  auto scaled = [scale](hb_position_t v) { return scale == 1.0 ? int(v) : int(std::lround(v * scale)); };
  int pen = 0;  // 26.6
  for (unsigned i = 0; i < count; ++i) {
    int x = (pen + scaled(pos[i].x_offset) + 32) >> 6;
    int y = (scaled(pos[i].y_offset) + 32) >> 6;
    int advance = pos[i].x_advance ? scaled(pos[i].x_advance) + extra : 0;
    int next = pen + advance;
    out.push_back({info[i].codepoint, int(info[i].cluster), x, y, ((next + 32) >> 6) - ((pen + 32) >> 6)});
    pen = next;
  }
  *width = (pen + 32) >> 6;
  return out;
}

// Clusters of a shaped run: glyphs with the same cluster value are one; a cluster ends where
// the next higher cluster value (or the run) begins.
void AddShapedClusters(const std::vector<Shaped> &glyphs, int runEnd, int runX, bool rtl,
                       std::vector<TextCluster> *out) {
  std::vector<int> starts;
  for (const Shaped &g : glyphs) starts.push_back(g.cluster);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  size_t first = out->size();
  for (int start : starts) {
    auto next = std::upper_bound(starts.begin(), starts.end(), start);
    out->push_back({start, next == starts.end() ? runEnd : *next, 0, 0, rtl});
  }
  // Each cluster spans the pen positions of its glyphs.
  std::vector<bool> seen(out->size() - first, false);
  int pen = runX;
  for (const Shaped &g : glyphs) {
    size_t k = first + size_t(std::lower_bound(starts.begin(), starts.end(), g.cluster) - starts.begin());
    TextCluster &c = (*out)[k];
    if (!seen[k - first]) {
      c.left = pen;
      c.right = pen;
      seen[k - first] = true;
    }
    c.left = std::min(c.left, pen);
    c.right = std::max(c.right, pen + g.advance);
    pen += g.advance;
  }
}

}  // namespace

bool NeedsLayout(const char *s, int n) {
  for (int i = 0; i < n;) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    if (NeedsShaping(DecodeUtf8(s, n, &i))) return true;
  }
  return false;
}

int ClusterEnd(const char *s, int n, int i) {
  uint32_t prev = DecodeUtf8(s, n, &i);
  while (i < n) {
    int next = i;
    uint32_t cp = DecodeUtf8(s, n, &next);
    if (!IsMark(cp) && !IsJoinerOrSelector(cp) && prev != 0x200D) break;
    prev = cp;
    i = next;
  }
  return i;
}

// ---- The line ----
void LayOutText(FontInstance *font, const char *s, int n, bool rtl, TextLayout *out) {
  out->glyphs.clear();
  out->clusters.clear();
  out->width = 0;
  std::vector<uint32_t> cps;
  std::vector<int> offsets;
  for (int i = 0; i < n;) {
    offsets.push_back(i);
    cps.push_back(DecodeUtf8(s, n, &i));
  }
  offsets.push_back(n);
  int count = int(cps.size());
  if (count == 0) return;

  // Bidirectional levels.
  std::vector<FriBidiCharType> types(count);
  std::vector<FriBidiBracketType> brackets(count);
  std::vector<FriBidiLevel> levels(count, rtl ? 1 : 0);
  const auto *chars = reinterpret_cast<const FriBidiChar *>(cps.data());
  fribidi_get_bidi_types(chars, count, types.data());
  fribidi_get_bracket_types(chars, count, types.data(), brackets.data());
  FriBidiParType base = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &base, levels.data()) == 0)
    std::fill(levels.begin(), levels.end(), rtl ? 1 : 0);

  // Faces and scripts: a mark stays with its base's face when that face has it; characters of
  // no particular script take the script around them.
  hb_unicode_funcs_t *ucd = hb_unicode_funcs_get_default();
  std::vector<Run> runs;
  hb_script_t script = HB_SCRIPT_COMMON;
  FontInstance *prevFace = nullptr;
  for (int k = 0; k < count; ++k) {
    uint32_t cp = cps[k];
    // A character takes part in the shaping of what follows it (a mark, a joiner) or precedes
    // it (a zero width joiner).
    bool afterJoiner = k > 0 && cps[k - 1] == 0x200D;
    bool shaped = NeedsShaping(cp) || afterJoiner ||
                  (k + 1 < count && (IsMark(cps[k + 1]) || IsJoinerOrSelector(cps[k + 1])));
    FontInstance *face = nullptr;
    if (shaped) {
      if ((IsMark(cp) || IsJoinerOrSelector(cp) || afterJoiner) && prevFace && InstanceHasChar(prevFace, cp))
        face = prevFace;
      else
        face = InstanceFaceFor(font, cp);
    }
    hb_script_t sc = hb_unicode_script(ucd, cp);
    if (sc != HB_SCRIPT_COMMON && sc != HB_SCRIPT_INHERITED) script = sc;
    if (!runs.empty() && runs.back().face == face && runs.back().level == levels[k] &&
        (!face || runs.back().script == script || sc == HB_SCRIPT_COMMON || sc == HB_SCRIPT_INHERITED)) {
      runs.back().last = k + 1;
    } else {
      runs.push_back({k, k + 1, face, script, levels[k]});
    }
    prevFace = face;
  }
  // A run that began with characters of no script takes its first real one.
  for (Run &r : runs) {
    if (r.script != HB_SCRIPT_COMMON) continue;
    for (int k = r.first; k < r.last; ++k) {
      hb_script_t sc = hb_unicode_script(ucd, cps[k]);
      if (sc != HB_SCRIPT_COMMON && sc != HB_SCRIPT_INHERITED) {
        r.script = sc;
        break;
      }
    }
  }

  int x = 0;
  for (int index : VisualOrder(runs)) {
    const Run &r = runs[size_t(index)];
    bool odd = r.level & 1;
    if (!r.face) {
      // Per code point, reversed (and mirrored) at an odd level.
      for (int j = 0; j < r.last - r.first; ++j) {
        int k = odd ? r.last - 1 - j : r.first + j;
        uint32_t cp = cps[size_t(k)];
        FriBidiChar mirrored;
        if (odd && fribidi_get_mirror_char(cp, &mirrored)) cp = mirrored;
        int advance = InstanceAdvance(font, cp);
        out->glyphs.push_back({font, cp, true, x, 0});
        out->clusters.push_back({offsets[size_t(k)], offsets[size_t(k) + 1], x, x + advance, odd});
        x += advance;
      }
      continue;
    }
    int width = 0;
    std::vector<Shaped> glyphs =
        ShapeRun(r.face, s, n, offsets[size_t(r.first)], offsets[size_t(r.last)], r.script, odd, &width);
    for (const Shaped &g : glyphs) out->glyphs.push_back({r.face, g.glyph, false, x + g.x, g.y});
    AddShapedClusters(glyphs, offsets[size_t(r.last)], x, odd, &out->clusters);
    x += width;
  }
  out->width = x;
  std::sort(out->clusters.begin(), out->clusters.end(),
            [](const TextCluster &a, const TextCluster &b) { return a.start < b.start; });
}

}  // namespace gdi
