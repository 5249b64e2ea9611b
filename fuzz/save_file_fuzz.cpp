// The desktop save file's reader: any bytes after the header, read in text mode, through the
// first pass (every group and item line checked), the replay's reading of the chosen groups
// (every group passed over, so nothing is sent), and the two line parsers on each line.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <windows.h>

#include <string>
#include <vector>

#include "desktop.h"
#include "progman.h"
#include "tavrik.h"

#include <stdio.h>

namespace {

std::string TempFile() {
  static std::string posix;
  if (posix.empty()) {
    char name[] = "/tmp/save-file-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) abort();
    close(fd);
    posix = name;
  }
  return posix;
}

std::string PlatformPath(const std::string &posix) {
  std::string path = "C:" + posix;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  lstrcpy(CommonText, "(Common)");
  lstrcpy(SaveHeaderText, "Tavrik Desktop Save File\n");
  std::string posix = TempFile();
  FILE *raw = ::fopen64(posix.c_str(), "wb");  // the C library's own, for the bytes as given
  if (!raw) return 0;
  fwrite("Tavrik Desktop Save File\r\n", 1, 26, raw);
  fwrite(data, 1, size, raw);
  fclose(raw);

  std::vector<char> line(LINE_SIZE), message(COMMAND_SIZE);
  std::vector<RestoreGroup> table(MAX_RESTORE_GROUPS + 1);
  FILE *file = fopen(PlatformPath(posix).c_str(), "r");
  if (!file) abort();
  if (fgets(line.data(), LINE_READ_SIZE, file) == NULL || strcmp(line.data(), SaveHeaderText) != 0) abort();
  int count = ListGroups(file, line.data(), table.data());
  if (count >= 0) {
    for (int k = 0; k < count; ++k) table[k].Setting = RESTORE_SKIP;
    ReplayGroups(NULL, file, line.data(), table.data(), count, message.data(), 1);
  }
  fclose(file);

  // Each line on its own, as the parsers see it.
  std::string text(reinterpret_cast<const char *>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string one = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
    one = one.substr(0, strnlen(one.c_str(), LINE_READ_SIZE - 1));
    RestoreGroup group;
    AppEntry entry;
    ParseGroupLine(one.c_str(), &group);
    ParseItemLine(one.c_str(), &entry);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return 0;
}
