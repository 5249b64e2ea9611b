// Desktop entry files as the Desktop Entry Specification writes them: escaped values,
// the Exec quoting rules, and a reader for the keys of the [Desktop Entry] group.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dirarada {

// A value of type string: backslash, newline, tab, carriage return and a leading space escaped.
std::string EscapeValue(std::string_view value);
std::string UnescapeValue(std::string_view value);

// The Exec value for a program and its arguments: each argument quoted when it holds a
// reserved character (or is empty), '"', '`', '$' and '\' escaped inside quotes, '%' doubled;
// the general escaping of string values is applied on top. A program whose name holds '%' is
// started through "/bin/sh -c 'exec "$0" "$@"'", since the desktops' readers cannot find it by
// its Exec name.
std::string ExecValue(const std::vector<std::string> &argv);

// Builds the text of a desktop entry: "[Desktop Entry]" and one "Key=Value" line per pair,
// the values escaped.
std::string DesktopEntryText(const std::vector<std::pair<std::string, std::string>> &keys);

// The lines of a text, without their '\n' (a last line may lack it).
std::vector<std::string_view> TextLines(std::string_view text);

// Reads the keys of the [Desktop Entry] group (values unescaped). Returns false when the
// text has no such group.
bool ReadDesktopEntry(std::string_view text, std::map<std::string, std::string> *keys);

// True when the text is valid UTF-8 without control characters, as names and values must be.
bool IsStorableText(std::string_view text);

// XML character escaping for the menu files.
std::string EscapeXml(std::string_view text);

}  // namespace dirarada
