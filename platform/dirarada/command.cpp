// Parser of the command-string language: brackets around each command, arguments in
// parentheses separated by commas, optionally in double quotes.
#include "dirarada/command.h"

#include <cctype>

namespace dirarada {

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool ParseAll(std::vector<Command> *commands) {
    SkipSpaces();
    if (AtEnd()) return false;  // an empty string carries no command
    while (!AtEnd()) {
      Command command;
      if (!ParseOne(&command)) return false;
      commands->push_back(std::move(command));
      SkipSpaces();
    }
    return true;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void SkipSpaces() {
    while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) pos_++;
  }
  bool Expect(char c) {
    SkipSpaces();
    if (Peek() != c) return false;
    pos_++;
    return true;
  }

  bool ParseOne(Command *command) {
    if (!Expect('[')) return false;
    SkipSpaces();
    while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_'))
      command->name.push_back(text_[pos_++]);
    if (command->name.empty()) return false;
    SkipSpaces();
    if (Peek() == '(') {
      pos_++;
      SkipSpaces();
      if (Peek() == ')') {
        pos_++;
      } else {
        for (;;) {
          std::string arg;
          if (!ParseArgument(&arg)) return false;
          command->args.push_back(std::move(arg));
          SkipSpaces();
          if (Peek() == ',') {
            pos_++;
            continue;
          }
          if (Peek() == ')') {
            pos_++;
            break;
          }
          return false;
        }
      }
    }
    return Expect(']');
  }

  bool ParseArgument(std::string *arg) {
    SkipSpaces();
    if (Peek() == '"') {
      // Quoted: anything up to the closing quote; "" inside stands for one quote.
      pos_++;
      for (;;) {
        if (AtEnd()) return false;
        if (text_[pos_] == '"') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
            arg->push_back('"');
            pos_ += 2;
            continue;
          }
          pos_++;
          return true;
        }
        arg->push_back(text_[pos_++]);
      }
    }
    while (!AtEnd()) {
      char c = text_[pos_];
      if (c == ',' || c == ')') break;
      if (c == '(' || c == '[' || c == ']') return false;
      arg->push_back(c);
      pos_++;
    }
    while (!arg->empty() && (arg->back() == ' ' || arg->back() == '\t')) arg->pop_back();
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

bool ParseCommands(std::string_view text, std::vector<Command> *commands) {
  commands->clear();
  Parser parser(text);
  if (parser.ParseAll(commands)) return true;
  commands->clear();
  return false;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace dirarada
