// What the benchmarks of the program share: a headless run in a temporary folder of its own
// (the desktop-menu store's roots in it), a folder's platform path, the main dialog, and a
// program file whose first icon is a square of one colour.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "pe_builder.h"
#include "statusbar.h"
#include "tavrik.h"

namespace bench {

// The display made headless and a new temporary folder named after the bench, in which the
// store's XDG roots lie; returns the folder, empty when it could not be made.
inline std::string StartHeadless(const char *name) {
  setenv("WINLAYER_DISPLAY", "headless", 1);
  std::string top = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (!mkdtemp(top.data())) return "";
  for (const char *root : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
    setenv(root, (top + "/" + root).c_str(), 1);
  return top;
}

inline std::string PlatformPath(const std::string &posix) {
  std::string path = "C:" + posix;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The program's main dialog as its start makes it; false (with a message) when it cannot be made.
inline bool MakeMainDialog() {
  HINSTANCE instance = GetModuleHandle(NULL);
  ProgramInstance = instance;
  IconWidth = (WORD)GetSystemMetrics(SM_CXICON);
  IconHeight = (WORD)GetSystemMetrics(SM_CYICON);
  if (RegisterStatusClasses(instance) && CreateMainWindow(instance)) return true;
  fprintf(stderr, "the main dialog could not be made\n");
  return false;
}

// colour: 0xRRGGBB.
inline testsupport::Bytes ProgramWithIcon(uint32_t colour) {
  testsupport::IconImageSpec s;
  s.palette = {0x000000, colour};
  s.pixels.assign(32 * 32, 1);
  testsupport::Bytes image = testsupport::BuildIconImage(s);
  testsupport::Bytes group = testsupport::BuildGroupIcon({{32, 32, 16, 1, 4, {}, 1}});
  return testsupport::BuildPe({{14, 1, 0x409, group}, {3, 1, 0x409, image}});
}

}  // namespace bench
