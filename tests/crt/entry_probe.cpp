// A small program of the platform's kind for the entry tests: its WinMain reports what the
// process entry handed it, then returns the number given as its first argument (or calls
// ExitProcess with it after "exit", or first makes a window after "window").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <stdlib.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
  std::printf("line=[%s]\n", lpCmdLine);
  std::printf("full=[%s]\n", GetCommandLine());
  std::printf("show=%d\n", nShowCmd);
  std::printf("instance=%s\n",
              hInstance && hInstance == (HINSTANCE)GetModuleHandle(NULL) ? "module" : "other");
  std::printf("previous=%s\n", hPrevInstance ? "set" : "null");
  std::printf("argc=%d\n", __argc);
  for (int k = 0; k < __argc; ++k) std::printf("argv[%d]=[%s]\n", k, __argv[k]);
  std::fflush(stdout);
  if (std::strncmp(lpCmdLine, "exit ", 5) == 0) ExitProcess(static_cast<UINT>(std::atoi(lpCmdLine + 5)));
  if (std::strncmp(lpCmdLine, "window ", 7) == 0) {
    HWND window = CreateWindowEx(0, "Static", "probe", WS_POPUP, 0, 0, 10, 10, NULL, NULL, hInstance, NULL);
    std::printf("window=%s\n", window ? "made" : "none");
    if (window) DestroyWindow(window);
    std::fflush(stdout);
    return std::atoi(lpCmdLine + 7);
  }
  return std::atoi(lpCmdLine);
}
