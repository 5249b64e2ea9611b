// The resource compiler's preprocessor: #include, object-like #define and #undef, the
// conditionals with integer expressions, and #pragma (accepted, ignored). Function-like
// macros are remembered as defined but never expanded.
#include <algorithm>
#include <set>

#include "rc_internal.h"

namespace rc {

namespace {

constexpr int kMaxIncludeDepth = 32;
constexpr int kMaxExpansionDepth = 64;
constexpr int kMaxExpressionDepth = 200;
// Macros that each name another several times grow exponentially: a line may give at most
// this many tokens, the whole script this many in all.
constexpr size_t kMaxLineTokens = 1 << 16;
constexpr size_t kMaxScriptTokens = 1 << 22;

std::string DirectoryOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Join(const std::string &dir, const std::string &name) {
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string LowerExtension(const std::string &path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Included C headers and sources give only their directives.
bool IsCFile(const std::string &path) {
  static const std::set<std::string> kExts = {"h", "hh", "hpp", "hxx", "c", "cc", "cpp", "cxx"};
  return kExts.count(LowerExtension(path)) > 0;
}

// The C library's own headers, which our platform headers include for their C declarations:
// they hold nothing a script can use, so one that is not on the search path is skipped.
bool IsCLibraryHeader(const std::string &name) {
  static const std::set<std::string> kNames = {"assert.h", "ctype.h",  "errno.h",  "float.h",   "limits.h",
                                               "locale.h", "math.h",   "setjmp.h", "signal.h",  "stdarg.h",
                                               "stddef.h", "stdint.h", "stdio.h",  "stdlib.h",  "string.h",
                                               "time.h",   "wchar.h",  "wctype.h", "stdbool.h", "inttypes.h"};
  return kNames.count(name) > 0;
}

struct Line {
  int number;
  std::string text;
};

// Splits a file into logical lines: comments become a space, a backslash before the end of
// a line joins it to the next. A string's contents are left alone.
std::vector<Line> SplitLines(const std::string &text, const std::string &path) {
  std::vector<Line> lines;
  std::string cur;
  int line = 1, curLine = 1;
  bool inString = false;
  size_t n = text.size();
  size_t i = 0;
  if (n >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // UTF-8 byte-order mark
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '\\' &&
        (i + 1 < n && (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < n && text[i + 2] == '\n')))) {
      i += text[i + 1] == '\r' ? 2 : 1;
      ++line;
      continue;
    }
    if (c == '\n') {
      lines.push_back({curLine, std::move(cur)});
      cur.clear();
      curLine = ++line;
      inString = false;
      continue;
    }
    if (inString) {
      cur += c;
      if (c == '\\' && i + 1 < n && text[i + 1] != '\n') {
        cur += text[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      cur += c;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i + 1 < n && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) Fail({path, curLine}, "unterminated comment");
      line += static_cast<int>(std::count(text.begin() + i, text.begin() + end, '\n'));
      i = end + 1;
      cur += ' ';
      continue;
    }
    cur += c;
  }
  if (!cur.empty()) lines.push_back({curLine, std::move(cur)});
  return lines;
}

size_t SkipSpace(const std::string &s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v')) ++i;
  return i;
}

// Integer expressions of #if, with C's operators and precedence.
class Evaluator {
 public:
  Evaluator(const std::vector<Token> &t, const Location &where) : t_(t), where_(where) {}
  int64_t Run() {
    int64_t v = Ternary(0);
    if (pos_ != t_.size()) Fail(where_, "unexpected '" + Text() + "' in #if expression");
    return v;
  }

 private:
  std::string Text() const {
    return pos_ < t_.size() ? (t_[pos_].kind == TokenKind::String ? "\"" : t_[pos_].text) : "";
  }
  bool Is(const char *op) const {
    return pos_ < t_.size() && t_[pos_].kind == TokenKind::Punct && t_[pos_].text == op;
  }
  void Check(int depth) const {
    if (depth > kMaxExpressionDepth) Fail(where_, "#if expression nested too deeply");
  }
  static int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

  int64_t Ternary(int d) {
    Check(d);
    int64_t c = Binary(0, d);
    if (!Is("?")) return c;
    ++pos_;
    int64_t a = Ternary(d + 1);
    if (!Is(":")) Fail(where_, "expected ':' in #if expression");
    ++pos_;
    int64_t b = Ternary(d + 1);
    return c ? a : b;
  }

  // Binary operators by precedence level, loosest first.
  int64_t Binary(int level, int d) {
    static const std::vector<std::vector<std::string>> kLevels = {
        {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
        {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    if (level == static_cast<int>(kLevels.size())) return Unary(d);
    int64_t left = Binary(level + 1, d);
    for (;;) {
      const std::string *op = nullptr;
      for (const std::string &o : kLevels[level])
        if (Is(o.c_str())) op = &o;
      if (!op) return left;
      ++pos_;
      int64_t right = Binary(level + 1, d);
      uint64_t l = static_cast<uint64_t>(left), r = static_cast<uint64_t>(right);
      const std::string &o = *op;
      if (o == "||")
        left = (left || right);
      else if (o == "&&")
        left = (left && right);
      else if (o == "|")
        left = Wrap(l | r);
      else if (o == "^")
        left = Wrap(l ^ r);
      else if (o == "&")
        left = Wrap(l & r);
      else if (o == "==")
        left = left == right;
      else if (o == "!=")
        left = left != right;
      else if (o == "<")
        left = left < right;
      else if (o == ">")
        left = left > right;
      else if (o == "<=")
        left = left <= right;
      else if (o == ">=")
        left = left >= right;
      else if (o == "<<")
        left = Wrap(l << (r & 63));
      else if (o == ">>")
        left = left >> (r & 63);
      else if (o == "+")
        left = Wrap(l + r);
      else if (o == "-")
        left = Wrap(l - r);
      else if (o == "*")
        left = Wrap(l * r);
      else {
        if (right == 0) Fail(where_, "division by zero in #if expression");
        if (left == INT64_MIN && right == -1)
          left = o == "/" ? INT64_MIN : 0;
        else
          left = o == "/" ? left / right : left % right;
      }
    }
  }

  int64_t Unary(int d) {
    Check(d);
    if (Is("!")) return ++pos_, !Unary(d + 1);
    if (Is("~")) return ++pos_, Wrap(~static_cast<uint64_t>(Unary(d + 1)));
    if (Is("-")) return ++pos_, Wrap(0 - static_cast<uint64_t>(Unary(d + 1)));
    if (Is("+")) return ++pos_, Unary(d + 1);
    if (Is("(")) {
      ++pos_;
      int64_t v = Ternary(d + 1);
      if (!Is(")")) Fail(where_, "expected ')' in #if expression");
      ++pos_;
      return v;
    }
    if (pos_ >= t_.size()) Fail(where_, "#if expression ends too early");
    const Token &t = t_[pos_++];
    if (t.kind == TokenKind::Number) return t.value;
    if (t.kind == TokenKind::Ident) return 0;  // a name that is not a macro counts as 0, as in C
    Fail(where_,
         "unexpected '" + (t.kind == TokenKind::String ? std::string("\"") : t.text) + "' in #if expression");
  }

  const std::vector<Token> &t_;
  Location where_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<std::string> Preprocessor::Load(const std::string &rawName, const std::string &fromFile,
                                              std::string *path) {
  std::string name = rawName;
  std::replace(name.begin(), name.end(), '\\', '/');
  std::vector<std::string> candidates;
  if (!name.empty() && name[0] == '/') {
    candidates.push_back(name);
  } else {
    candidates.push_back(Join(DirectoryOf(fromFile), name));
    candidates.push_back(Join(mainDir_, name));
    for (const std::string &dir : options_.includeDirs) candidates.push_back(Join(dir, name));
  }
  for (const std::string &c : candidates) {
    std::optional<std::string> text = options_.reader(c);
    if (text) {
      *path = c;
      if (std::find(inputs_.begin(), inputs_.end(), c) == inputs_.end()) inputs_.push_back(c);
      return text;
    }
  }
  return std::nullopt;
}

std::vector<Token> Preprocessor::Run(const std::string &path) {
  mainDir_ = DirectoryOf(path);
  out_.clear();
  macros_.clear();
  Macro invoked;
  Token one;
  one.kind = TokenKind::Number;
  one.value = 1;
  one.text = "1";
  invoked.body.push_back(one);
  macros_["RC_INVOKED"] = invoked;
  std::optional<std::string> text = options_.reader(path);
  if (!text) Fail({path, 0}, "cannot open file");
  inputs_.push_back(path);
  ProcessFile(path, *text, true, 0);
  return std::move(out_);
}

void Preprocessor::ProcessFile(const std::string &path, const std::string &text, bool script, int depth) {
  std::vector<Conditional> conds;
  std::vector<Line> lines = SplitLines(text, path);
  for (const Line &line : lines) {
    Location where{path, line.number};
    size_t i = SkipSpace(line.text, 0);
    if (i < line.text.size() && line.text[i] == '#') {
      Directive(line.text.substr(i + 1), where, path, script, depth, conds);
      continue;
    }
    bool active = conds.empty() || conds.back().active;
    if (!active || !script || i == line.text.size()) continue;
    std::vector<Token> tokens = Tokenize(line.text, where);
    std::vector<std::string> expanding;
    std::vector<Token> expanded;
    Expand(tokens, expanded, expanding, where, 0);
    if (out_.size() + expanded.size() > kMaxScriptTokens) Fail(where, "script too large");
    out_.insert(out_.end(), std::make_move_iterator(expanded.begin()),
                std::make_move_iterator(expanded.end()));
  }
  if (!conds.empty()) Fail({path, conds.back().line}, "#if without #endif");
}

void Preprocessor::Expand(const std::vector<Token> &in, std::vector<Token> &out,
                          std::vector<std::string> &active, const Location &where, int depth) const {
  if (depth > kMaxExpansionDepth) Fail(where, "macro expansion nested too deeply");
  for (const Token &t : in) {
    if (t.kind == TokenKind::Ident) {
      auto it = macros_.find(t.text);
      if (it != macros_.end() && !it->second.function &&
          std::find(active.begin(), active.end(), t.text) == active.end()) {
        active.push_back(t.text);
        std::vector<Token> body = it->second.body;
        for (Token &b : body) b.where = depth == 0 ? t.where : where;
        Expand(body, out, active, depth == 0 ? t.where : where, depth + 1);
        active.pop_back();
        continue;
      }
    }
    if (out.size() >= kMaxLineTokens) Fail(where, "macro expansion too large");
    out.push_back(t);
  }
}

int64_t Preprocessor::EvaluateCondition(const std::vector<Token> &tokens, const Location &where) const {
  // defined(NAME) and defined NAME are answered before any expansion.
  std::vector<Token> resolved;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token &t = tokens[i];
    if (t.kind == TokenKind::Ident && t.text == "defined") {
      size_t j = i + 1;
      bool paren = j < tokens.size() && tokens[j].kind == TokenKind::Punct && tokens[j].text == "(";
      if (paren) ++j;
      if (j >= tokens.size() || tokens[j].kind != TokenKind::Ident) Fail(where, "defined needs a name");
      Token v;
      v.kind = TokenKind::Number;
      v.value = macros_.count(tokens[j].text) ? 1 : 0;
      v.text = v.value ? "1" : "0";
      v.where = where;
      if (paren) {
        ++j;
        if (j >= tokens.size() || tokens[j].kind != TokenKind::Punct || tokens[j].text != ")")
          Fail(where, "expected ')' after defined(");
      }
      resolved.push_back(v);
      i = j;
      continue;
    }
    resolved.push_back(t);
  }
  std::vector<Token> expanded;
  std::vector<std::string> active;
  Expand(resolved, expanded, active, where, 0);
  if (expanded.empty()) Fail(where, "#if with no expression");
  return Evaluator(expanded, where).Run();
}

void Preprocessor::Directive(const std::string &line, const Location &where, const std::string &path,
                             bool script, int depth, std::vector<Conditional> &conds) {
  size_t i = SkipSpace(line, 0);
  size_t start = i;
  while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
  std::string name = line.substr(start, i - start);
  std::string rest = line.substr(SkipSpace(line, i));
  bool active = conds.empty() || conds.back().active;

  if (name == "ifdef" || name == "ifndef") {
    bool value = false;
    if (active) {
      std::vector<Token> t = Tokenize(rest, where);
      if (t.empty() || t[0].kind != TokenKind::Ident) Fail(where, "#" + name + " needs a name");
      value = (macros_.count(t[0].text) > 0) == (name == "ifdef");
    }
    conds.push_back({active && value, value, active, false, where.line});
    return;
  }
  if (name == "if") {
    bool value = active && EvaluateCondition(Tokenize(rest, where), where) != 0;
    conds.push_back({value, value, active, false, where.line});
    return;
  }
  if (name == "elif") {
    if (conds.empty()) Fail(where, "#elif without #if");
    Conditional &c = conds.back();
    if (c.sawElse) Fail(where, "#elif after #else");
    bool value = c.parentActive && !c.taken && EvaluateCondition(Tokenize(rest, where), where) != 0;
    c.active = value;
    c.taken = c.taken || value;
    return;
  }
  if (name == "else") {
    if (conds.empty()) Fail(where, "#else without #if");
    Conditional &c = conds.back();
    if (c.sawElse) Fail(where, "#else after #else");
    c.sawElse = true;
    c.active = c.parentActive && !c.taken;
    c.taken = true;
    return;
  }
  if (name == "endif") {
    if (conds.empty()) Fail(where, "#endif without #if");
    conds.pop_back();
    return;
  }
  if (!active) return;  // other directives in a skipped block are not looked at

  if (name == "include") {
    if (depth >= kMaxIncludeDepth) Fail(where, "#include nested too deeply");
    char close;
    if (!rest.empty() && rest[0] == '"')
      close = '"';
    else if (!rest.empty() && rest[0] == '<')
      close = '>';
    else
      Fail(where, "#include expects \"file\" or <file>");
    size_t end = rest.find(close, 1);
    if (end == std::string::npos || end == 1) Fail(where, "bad #include file name");
    std::string file = rest.substr(1, end - 1);
    std::string found;
    std::optional<std::string> text = Load(file, path, &found);
    if (!text) {
      if (IsCLibraryHeader(file)) return;
      Fail(where, "cannot open include file '" + file + "'");
    }
    ProcessFile(found, *text, script && !IsCFile(found), depth + 1);
    return;
  }
  if (name == "define") {
    size_t j = 0;
    while (j < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[j])) || rest[j] == '_')) ++j;
    std::string macro = rest.substr(0, j);
    if (macro.empty() || std::isdigit(static_cast<unsigned char>(macro[0])))
      Fail(where, "#define needs a name");
    Macro m;
    if (j < rest.size() && rest[j] == '(') {
      m.function = true;
    } else {
      try {
        m.body = Tokenize(rest.substr(j), where);
      } catch (const Error &) {
        // A C header's macro that is no resource expression (a float, a character) stays
        // defined for #ifdef but expands to nothing usable; in a script it is an error.
        if (script) throw;
        m.function = true;
      }
    }
    macros_[macro] = std::move(m);
    return;
  }
  if (name == "undef") {
    std::vector<Token> t = Tokenize(rest, where);
    if (t.empty() || t[0].kind != TokenKind::Ident) Fail(where, "#undef needs a name");
    macros_.erase(t[0].text);
    return;
  }
  if (name == "error") Fail(where, "#error " + rest);
  if (name == "pragma" || name == "line" || name == "warning" || name == "ident" || name.empty()) return;
  Fail(where, "unknown preprocessor directive '#" + name + "'");
}

}  // namespace rc
