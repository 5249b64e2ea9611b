// A small program of the platform's kind for the entry tests: its WinMain reports what the
// process entry handed it, then returns the number given as its first argument (or calls
// ExitProcess with it after "exit").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
  std::printf("line=[%s]\n", lpCmdLine);
  std::printf("full=[%s]\n", GetCommandLine());
  std::printf("show=%d\n", nShowCmd);
  std::printf("instance=%s\n",
              hInstance && hInstance == (HINSTANCE)GetModuleHandle(NULL) ? "module" : "other");
  std::printf("previous=%s\n", hPrevInstance ? "set" : "null");
  std::fflush(stdout);
  if (std::strncmp(lpCmdLine, "exit ", 5) == 0) ExitProcess(static_cast<UINT>(std::atoi(lpCmdLine + 5)));
  return std::atoi(lpCmdLine);
}
