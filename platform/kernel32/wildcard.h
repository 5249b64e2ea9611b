// File-name patterns with the platform's wildcard rules, matched without regard to case:
//   '*'  any run of characters; "*.*" matches every name, dot or not;
//   '?'  one character, or none before a '.' or at the end of the name ("foo??.*" is foo and up
//        to two more characters); it never matches the '.' itself;
//   '*'  just before a '.' stops at the name's last '.' ("*." matches names without a dot);
//   '.'  before a wildcard or at the pattern's end also matches the end of a name ("a.*" finds
//        "a", "foo." finds "foo").
// Linux names have no short 8.3 forms, so only the name itself is matched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kernel32 {

// True when the text holds '*' or '?': a pattern rather than a name.
inline bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

class Wildcard {
 public:
  explicit Wildcard(std::string_view pattern);
  bool Matches(std::string_view name) const;

 private:
  enum Op : char32_t { kStar = 0x110000, kDosStar, kDosQm, kDosDot };
  enum class Form { kAll, kLiteral, kStarSuffix, kGeneral };
  Form form_ = Form::kGeneral;
  std::string text_;              // kLiteral: the name; kStarSuffix: the ASCII suffix
  std::vector<char32_t> tokens_;  // folded characters and Ops
  bool MatchTokens(std::string_view name) const;
};

}  // namespace kernel32
