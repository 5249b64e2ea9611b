// libFuzzer target for the menu store's readers of outside input: desktop entries (which
// anyone may edit in the user's folders) and the command-string language.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dirarada/command.h"
#include "dirarada/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), size);
  std::map<std::string, std::string> keys;
  dirarada::ReadDesktopEntry(text, &keys);
  for (const auto &[key, value] : keys) {
    // What is read back must escape to a value that reads back the same.
    if (dirarada::UnescapeValue(dirarada::EscapeValue(value)) != value) __builtin_trap();
  }
  std::vector<dirarada::Command> commands;
  dirarada::ParseCommands(text, &commands);
  dirarada::IsStorableText(text);
  dirarada::EscapeXml(text);
  return 0;
}
