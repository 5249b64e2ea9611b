// libFuzzer target for the menu store's readers of outside input: desktop entries and
// directory files (which anyone may edit in the user's folders) as the store and the health
// check read them, the command-string language, the desktops' settings files that name the
// icon theme, and the string arrays that gsettings prints.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dirarada/command.h"
#include "dirarada/entry.h"
#include "dirarada/health.h"
#include "dirarada/refresh.h"
#include "dirarada/theme_icon.h"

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
  dirarada::DesktopEntryProblem(std::string(text), "Application");
  dirarada::DesktopEntryProblem(std::string(text), "Directory");
  dirarada::IniValue(text, "Settings", "gtk-icon-theme-name");
  dirarada::IniValue(text, "Icons", "Theme");
  // An array that reads must write back to text that reads as the same array.
  std::vector<std::string> items, again;
  if (dirarada::ParseStringArray(std::string(text), &items) &&
      (!dirarada::ParseStringArray(dirarada::StringArrayText(items), &again) || again != items))
    __builtin_trap();
  dirarada::EscapeXml(text);
  return 0;
}
