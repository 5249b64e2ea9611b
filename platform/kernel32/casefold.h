// Case folding for names: how the layer compares file names and patterns without regard to case.
// ASCII folds by table; other UTF-8 characters fold through the C.UTF-8 locale; bytes that are
// not valid UTF-8 stand for themselves.
#pragma once

#include <locale.h>

#include <string_view>

namespace kernel32 {

// Decodes one character at *p (advancing *p, never past end) and returns it in upper case.
// An invalid byte comes back as 0xDC00 + byte, so it only ever equals itself.
char32_t NextFolded(const char **p, const char *end);

// True when a and b are the same name ignoring case.
bool EqualNoCase(std::string_view a, std::string_view b);

// The C.UTF-8 locale, which gives the case of characters past ASCII; null if the system lacks it.
locale_t Utf8Locale();

}  // namespace kernel32
