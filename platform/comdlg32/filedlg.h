// filedlg.h: the pure parts of the open and save dialogs, shared with their tests: reading a
// filter list, splitting a pattern into masks, and the offsets of a chosen path.
#pragma once

#include <string>
#include <vector>

namespace comdlg {

struct Filter {
  std::string text;     // "Text Files (*.txt)"
  std::string pattern;  // "*.txt;*.doc"
};

// Reads "text\0pattern\0...\0\0". A pair missing its pattern ends the list; a null list is
// empty. At most `limit` bytes are read, so an unterminated list stops there.
std::vector<Filter> ParseFilters(const char *list, size_t limit = 32768);

// The masks of a pattern, split at ';' with surrounding blanks dropped ("*.txt; *.doc").
std::vector<std::string> SplitMasks(const std::string &pattern);

// Where the name starts in a full path (after the last '\', '/' or ':') and where its
// extension starts, as OPENFILENAME reports them: the offset after the last '.' of the name;
// the offset of the terminating zero when there is no extension; 0 when the name ends in '.'.
struct NameOffsets {
  size_t name = 0;
  size_t extension = 0;
};
NameOffsets OffsetsOf(const std::string &path);

}  // namespace comdlg
