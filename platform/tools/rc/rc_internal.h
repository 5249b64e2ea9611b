// rc_internal.h: the pieces of the resource compiler shared between its files: tokens,
// the error it stops on, the preprocessor and the byte writer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rc.h"

namespace rc {

// Where a token came from, for messages.
struct Location {
  std::string file;
  int line = 0;
};

// Compilation stops at the first error; Compile turns it into the message.
struct Error {
  Location where;
  std::string message;
};
[[noreturn]] void Fail(const Location &where, const std::string &message);

enum class TokenKind { Ident, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;     // identifier, punctuator or the number as written
  uint32_t value = 0;   // numbers
  bool isLong = false;  // numbers with an L suffix (DWORD in binary VALUEs)
  std::u16string str;   // strings, escapes resolved
  Location where;
};

// Splits one line of script text into tokens. Strings are decoded from UTF-8 with the
// script's escapes resolved; a bad number or an unterminated string is an error.
std::vector<Token> Tokenize(const std::string &text, const Location &where);

std::u16string AsciiUpper(std::u16string s);

// The preprocessor: runs the directives and hands back the script's tokens with their
// macros expanded. Included .h and .c files give only their directives, as the platform's
// resource compiler does (it defines RC_INVOKED so headers can tell).
class Preprocessor {
 public:
  explicit Preprocessor(const Options &options) : options_(options) {}
  std::vector<Token> Run(const std::string &path);
  const std::vector<std::string> &Inputs() const { return inputs_; }
  // Finds and reads a file named by the script (an include or an icon): the naming file's
  // folder, then the main script's folder, then the -I folders. Records it as an input.
  std::optional<std::string> Load(const std::string &name, const std::string &fromFile, std::string *path);

 private:
  struct Macro {
    bool function = false;
    std::vector<Token> body;
  };
  struct Conditional {
    bool active;  // lines here are processed
    bool taken;   // some branch of this #if was taken
    bool parentActive;
    bool sawElse;
    int line;  // of the #if, for a missing #endif
  };

  void ProcessFile(const std::string &path, const std::string &text, bool script, int depth);
  void Directive(const std::string &line, const Location &where, const std::string &path, bool script,
                 int depth, std::vector<Conditional> &conds);
  void Expand(const std::vector<Token> &in, std::vector<Token> &out, std::vector<std::string> &active,
              const Location &where, int depth) const;
  int64_t EvaluateCondition(const std::vector<Token> &tokens, const Location &where) const;

  const Options &options_;
  std::string mainDir_;
  std::map<std::string, Macro> macros_;
  std::vector<Token> out_;
  std::vector<std::string> inputs_;
};

// Little-endian output with the .RES format's alignment.
struct Bytes {
  std::vector<uint8_t> b;
  void U8(uint8_t v) { b.push_back(v); }
  void U16(uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Str(const std::u16string &s) {  // UTF-16 with its terminating NUL
    for (char16_t c : s) U16(c);
    U16(0);
  }
  void Align4() {
    while (b.size() % 4) b.push_back(0);
  }
  void Put16At(size_t at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
  }
  size_t Size() const { return b.size(); }
  void Append(const std::vector<uint8_t> &more) { b.insert(b.end(), more.begin(), more.end()); }
};

// A resource's type or name: an ordinal or an (upper-cased) string.
struct ResId {
  bool isOrdinal = true;
  uint16_t ordinal = 0;
  std::u16string name;
  bool operator<(const ResId &o) const {
    if (isOrdinal != o.isOrdinal) return isOrdinal;
    return isOrdinal ? ordinal < o.ordinal : name < o.name;
  }
  bool operator==(const ResId &o) const {
    return isOrdinal == o.isOrdinal && (isOrdinal ? ordinal == o.ordinal : name == o.name);
  }
};

struct Resource {
  ResId type, name;
  uint16_t memoryFlags = 0;
  uint16_t language = 0;
  uint32_t version = 0, characteristics = 0;
  std::vector<uint8_t> data;
};

// The whole .RES image: the empty first entry, then every resource, each DWORD-aligned.
std::vector<uint8_t> WriteRes(const std::vector<Resource> &resources);

// Parses the preprocessed tokens into resources (icons are read through `pre`).
std::vector<Resource> ParseScript(const std::vector<Token> &tokens, Preprocessor &pre,
                                  const Options &options);

}  // namespace rc
