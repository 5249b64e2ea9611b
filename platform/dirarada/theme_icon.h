// Icons for native programs: a program that is not a Windows program (an ELF file or a
// script) is given the icon of the installed themes that bears its file name.
#pragma once

#include <string>
#include <string_view>

namespace dirarada {

// The value of `key` in the `[section]` of an ini-style settings text (GTK's settings.ini,
// KDE's kdeglobals), spaces around it trimmed; empty when there is none.
std::string IniValue(std::string_view text, const std::string &section, const std::string &key);

// True when the file is an ELF program or a script ("#!").
bool IsNativeProgram(const std::string &posixPath);

// The icon name for the program (its file name) when hicolor or the desktop's icon theme,
// under the XDG data folders, has an icon of that name; else empty. Nothing is copied.
std::string ThemeIconFor(const std::string &posixPath);

}  // namespace dirarada
