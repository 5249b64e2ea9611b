// The platform's wildcard matching (see wildcard.h): the pattern becomes tokens once, and a name
// is matched by walking the set of pattern positions alive after each character, so no pattern
// backtracks. "*", "*.*", literal names and "*.EXT" take short paths.
#include "kernel32/wildcard.h"

#include "kernel32/casefold.h"

namespace kernel32 {
namespace {

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

}  // namespace

Wildcard::Wildcard(std::string_view p) {
  if (p == "*" || p == "*.*") {
    form_ = Form::kAll;
    return;
  }
  if (p.find_first_of("*?") == std::string_view::npos && !p.empty() && p.back() != '.') {
    form_ = Form::kLiteral;
    text_ = p;
    return;
  }
  if (p.size() > 1 && p[0] == '*' && p.find_first_of("*?", 1) == std::string_view::npos && p[1] == '.' &&
      p.back() != '.' && IsAscii(p)) {
    // "*.EXE" and the like: the name ends with ".EXE" in any case.
    form_ = Form::kStarSuffix;
    for (char c : p.substr(1)) text_ += AsciiUpper(c);
    return;
  }
  const char *s = p.data(), *end = s + p.size();
  while (s < end) {
    char c = *s;
    bool last = s + 1 == end;
    char next = last ? '\0' : s[1];
    if (c == '*') {
      tokens_.push_back(next == '.' ? kDosStar : kStar);
      ++s;
    } else if (c == '?') {
      tokens_.push_back(kDosQm);
      ++s;
    } else if (c == '.' && (last || next == '*' || next == '?')) {
      tokens_.push_back(kDosDot);
      ++s;
    } else {
      tokens_.push_back(NextFolded(&s, end));
    }
  }
}

bool Wildcard::Matches(std::string_view name) const {
  switch (form_) {
    case Form::kAll:
      return true;
    case Form::kLiteral:
      return EqualNoCase(name, text_);
    case Form::kStarSuffix: {
      if (name.size() < text_.size()) return false;
      std::string_view tail = name.substr(name.size() - text_.size());
      if (!IsAscii(tail)) return MatchTokens(name);  // a character that folds to ASCII
      for (size_t i = 0; i < tail.size(); ++i)
        if (AsciiUpper(tail[i]) != text_[i]) return false;
      return true;
    }
    case Form::kGeneral:
      return MatchTokens(name);
  }
  return false;
}

bool Wildcard::MatchTokens(std::string_view nameText) const {
  std::vector<char32_t> pattern = tokens_;
  if (form_ == Form::kStarSuffix) {  // tokens are made lazily for the rare fallback
    pattern.clear();
    pattern.push_back(kDosStar);
    const char *s = text_.data(), *end = s + text_.size();
    while (s < end) pattern.push_back(NextFolded(&s, end));
  }
  std::vector<char32_t> name;
  const char *s = nameText.data(), *end = s + nameText.size();
  while (s < end) name.push_back(NextFolded(&s, end));
  size_t lastDot = name.size();
  for (size_t i = name.size(); i-- > 0;)
    if (name[i] == '.') {
      lastDot = i;
      break;
    }

  const size_t m = pattern.size();
  std::vector<char> cur(m + 1, 0), next(m + 1, 0);
  const char32_t kEnd = 0xFFFFFFFF;
  // Adds the positions reachable from the alive ones without taking a character, given the
  // character that comes next.
  auto close = [&](std::vector<char> &set, char32_t c) {
    for (size_t p = 0; p < m; ++p) {
      if (!set[p]) continue;
      char32_t t = pattern[p];
      if (t == kStar || t == kDosStar) {
        set[p + 1] = 1;
      } else if (t == kDosQm && (c == '.' || c == kEnd)) {
        size_t q = p;
        while (q < m && pattern[q] == kDosQm) ++q;
        set[q] = 1;
      } else if (t == kDosDot && c == kEnd) {
        set[p + 1] = 1;
      }
    }
  };
  cur[0] = 1;
  close(cur, name.empty() ? kEnd : name[0]);
  for (size_t i = 0; i < name.size(); ++i) {
    const char32_t c = name[i];
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (size_t p = 0; p < m; ++p) {
      if (!cur[p]) continue;
      char32_t t = pattern[p];
      if (t == kStar) {
        next[p] = any = 1;
      } else if (t == kDosStar) {
        if (i < lastDot || lastDot == name.size()) next[p] = any = 1;
      } else if (t == kDosQm) {
        if (c != '.') next[p + 1] = any = 1;
      } else if (t == kDosDot) {
        if (c == '.') next[p + 1] = any = 1;
      } else if (t == c) {
        next[p + 1] = any = 1;
      }
    }
    if (!any) return false;
    close(next, i + 1 < name.size() ? name[i + 1] : kEnd);
    cur.swap(next);
  }
  return cur[m] != 0;
}

}  // namespace kernel32
