// The command-string language of Program Manager: "[Name(arg,arg,...)][Name2(...)]".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dirarada {

struct Command {
  std::string name;               // as written; compared without regard to case
  std::vector<std::string> args;  // quotes removed, surrounding spaces trimmed
};

// Parses a whole command string. Names are letters, digits and '_'; an argument is either
// in double quotes (anything; "" inside is one quote) or unquoted (no ',', ')', '(', '[' or
// ']'; quotes inside are kept); spaces around either are ignored. Returns false for anything
// else, and then nothing of the string is carried out.
bool ParseCommands(std::string_view text, std::vector<Command> *commands);

// ASCII case-insensitive comparison, as group and command names are compared.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace dirarada
