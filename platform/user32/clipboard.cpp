// clipboard.cpp: the clipboard for CF_TEXT, on the display's clipboard selection. Text set here
// is offered to other programs at once; text read here is asked for from the display and waited
// for a short while. Line ends become CR LF on reading, as CF_TEXT has them. Other formats and
// delayed rendering (a null handle) are not supported.
#include <windows.h>

#include <cstring>
#include <string>

#include "display/display.h"
#include "user32/user_internal.h"
#include "user32/window_internal.h"

namespace user {
namespace {

bool isOpen = false;
HWND openedBy = nullptr;
HGLOBAL ownText = nullptr;   // what was set here (the clipboard owns it)
HGLOBAL readText = nullptr;  // the copy handed out by the last GetClipboardData

bool CheckOpen() {
  if (!isOpen) SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return isOpen;
}

void FreeHandle(HGLOBAL *h) {
  if (*h) GlobalFree(*h);
  *h = nullptr;
}

// The display's clipboard text: asked for, then waited for up to a second while other events
// are handled as usual.
bool ReadDisplayText(std::string *out) {
  if (!Initialize()) return false;
  display::RequestClipboard(false);
  DWORD start = Now();
  for (;;) {
    DWORD spent = Now() - start;
    if (spent >= 1000) return false;
    display::Event ev;
    if (!NextDisplayEvent(&ev, static_cast<int>(1000 - spent))) return false;
    if (ev.type == display::EventType::Clipboard) {
      *out = ev.text;
      return true;
    }
    HandleDisplayEvent(ev);
  }
}

HGLOBAL CopyToGlobal(const std::string &text) {
  std::string crlf;
  crlf.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
    crlf += text[i];
  }
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, crlf.size() + 1);
  if (!h) return nullptr;
  char *p = static_cast<char *>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  memcpy(p, crlf.c_str(), crlf.size() + 1);
  GlobalUnlock(h);
  return h;
}

}  // namespace
}  // namespace user

using namespace user;

extern "C" BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
  if (hWndNewOwner && !CheckWindow(hWndNewOwner)) return FALSE;
  if (isOpen) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  isOpen = true;
  openedBy = hWndNewOwner;
  return TRUE;
}

extern "C" BOOL WINAPI CloseClipboard(void) {
  if (!CheckOpen()) return FALSE;
  FreeHandle(&readText);  // a handle from GetClipboardData is good until the clipboard closes
  isOpen = false;
  openedBy = nullptr;
  return TRUE;
}

extern "C" BOOL WINAPI EmptyClipboard(void) {
  if (!CheckOpen()) return FALSE;
  FreeHandle(&ownText);
  FreeHandle(&readText);
  return TRUE;
}

extern "C" HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
  if (!CheckOpen()) return nullptr;
  if (uFormat != CF_TEXT || !hMem) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const char *p = static_cast<const char *>(GlobalLock(hMem));
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  SIZE_T size = GlobalSize(hMem);
  std::string text(p, strnlen(p, size));
  GlobalUnlock(hMem);
  if (hMem != ownText) FreeHandle(&ownText);
  ownText = hMem;
  if (Initialize()) display::SetClipboardText(false, text);
  return hMem;
}

extern "C" HANDLE WINAPI GetClipboardData(UINT uFormat) {
  if (!CheckOpen()) return nullptr;
  if (uFormat != CF_TEXT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (ownText) return ownText;
  std::string text;
  if (!ReadDisplayText(&text)) {
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
  }
  FreeHandle(&readText);
  readText = CopyToGlobal(text);
  return readText;
}

extern "C" BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  if (format != CF_TEXT) return FALSE;
  if (ownText) return TRUE;
  std::string text;
  return ReadDisplayText(&text) && !text.empty();
}
