// The process entry, as the platform's C runtime provides it: main remembers the arguments,
// opens the display, and calls the program's WinMain, whose result is the exit code. Alone in
// its file so that test programs with a main of their own never pull it in.
#include <windows.h>

#include "kernel32/module.h"
#include "oleacc/oleacc.h"
#include "user32/user_internal.h"

int main(int argc, char **argv) {
  kernel32::SetProgramArguments(argc, argv);
  if (!user::Initialize()) return 1;  // it has said "cannot open display"
  oleacc::Start();  // only where a reader's bus is running
  return WinMain(reinterpret_cast<HINSTANCE>(GetModuleHandle(nullptr)), nullptr,
                 kernel32::CommandLineArguments(), SW_SHOWDEFAULT);
}
