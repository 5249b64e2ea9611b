// winevent.cpp: accessibility events (SetWinEventHook, UnhookWinEvent, NotifyWinEvent). The core
// and the controls report what changes; a hook (the accessibility library, a test) listens.
// One thread owns every window, so every hook is called before NotifyWinEvent returns, as an
// in-context hook is; a hook that skips its own thread or process hears nothing.
#include <windows.h>

#include <vector>

#include "user32/window_internal.h"

namespace user {
namespace {

struct WinEventHook {
  HWINEVENTHOOK handle;
  DWORD eventMin, eventMax;
  WINEVENTPROC proc;
};
std::vector<WinEventHook> hooks;
std::vector<HWINEVENTHOOK> deafHooks;  // valid hooks that hear nothing here
UINT_PTR lastHook = 0;

}  // namespace
}  // namespace user

using namespace user;

extern "C" HWINEVENTHOOK WINAPI SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE hmodWinEventProc,
                                                WINEVENTPROC pfnWinEventProc, DWORD idProcess, DWORD idThread,
                                                DWORD dwFlags) {
  if (!pfnWinEventProc || eventMin > eventMax || eventMin == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if ((idProcess && idProcess != GetCurrentProcessId()) || (idThread && idThread != kThreadId) ||
      (dwFlags & (WINEVENT_SKIPOWNTHREAD | WINEVENT_SKIPOWNPROCESS))) {
    // Valid, but no window of this process is its business: it will hear nothing.
    dwFlags |= WINEVENT_SKIPOWNPROCESS;
  }
  auto handle = reinterpret_cast<HWINEVENTHOOK>(++lastHook);
  if (dwFlags & WINEVENT_SKIPOWNPROCESS)
    deafHooks.push_back(handle);
  else
    hooks.push_back(WinEventHook{handle, eventMin, eventMax, pfnWinEventProc});
  return handle;
}

extern "C" BOOL WINAPI UnhookWinEvent(HWINEVENTHOOK hWinEventHook) {
  for (auto it = hooks.begin(); it != hooks.end(); ++it)
    if (it->handle == hWinEventHook) {
      hooks.erase(it);
      return TRUE;
    }
  for (auto it = deafHooks.begin(); it != deafHooks.end(); ++it)
    if (*it == hWinEventHook) {
      deafHooks.erase(it);
      return TRUE;
    }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

extern "C" void WINAPI NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
  if (hooks.empty()) return;
  // A hook may unhook itself or others while it runs: each is looked up again before its call.
  std::vector<HWINEVENTHOOK> listening;
  for (const WinEventHook &h : hooks)
    if (event >= h.eventMin && event <= h.eventMax) listening.push_back(h.handle);
  DWORD time = Now();
  for (HWINEVENTHOOK handle : listening)
    for (const WinEventHook &h : hooks)
      if (h.handle == handle) {
        WINEVENTPROC proc = h.proc;
        proc(handle, event, hwnd, idObject, idChild, kThreadId, time);
        break;
      }
}
