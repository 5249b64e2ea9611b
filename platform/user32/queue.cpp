// queue.cpp: the one thread's message queue: start-up (Initialize), sent messages (direct calls),
// posted and thread messages, the quit flag, generated WM_PAINT and WM_TIMER, GetMessage and
// PeekMessage with their filters, TranslateMessage, DispatchMessage and the timers.
//
// Retrieval order: posted, then input, then WM_QUIT (the flag set by PostQuitMessage: it ignores
// the window filter and comes once nothing else matching is posted or queued as input), then
// WM_PAINT (parents before children), then WM_TIMER. GetMessage sleeps in the display's poll
// until input arrives or the next timer is due; whatever was drawn is presented before it sleeps.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <type_traits>

#include "display/display.h"
#include "user32/user_internal.h"
#include "user32/window_internal.h"

namespace user {
namespace {

int initState = 0;  // 0 not tried, 1 open, -1 failed
std::deque<MSG> posted;
// Input messages with the physical key state at their queuing (adopted when one is taken).
struct QueuedInput {
  MSG msg;
  KeySnapshot keys;
};
std::deque<QueuedInput> input;
bool quitPending = false;
int quitCode = 0;
DWORD messageTime = 0;
POINT messagePos{0, 0};
DWORD newBits = 0;  // QS_ bits added since the last GetQueueStatus
HWND focusChange = nullptr;  // the surface window of the batch's last focus event
bool focusIn = false;

void ApplyFocusChange() {
  HWND h = focusChange;
  focusChange = nullptr;
  if (Window *top = h ? FromHandle(h) : nullptr) SurfaceFocusChanged(top, focusIn);
}

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
};
std::vector<Timer> timers;
UINT_PTR nextThreadTimer = 0x7FFF;

bool Due(DWORD due, DWORD now) { return static_cast<int32_t>(now - due) >= 0; }

bool InRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

// The window filter: NULL takes everything, (HWND)-1 only thread messages, a window takes its
// own messages and its descendants'.
bool WindowMatches(HWND msgHwnd, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return msgHwnd == nullptr;
  if (msgHwnd == filter) return true;
  Window *f = FromHandle(filter), *w = FromHandle(msgHwnd);
  return f && w && IsAncestor(f, w);
}

const MSG &MessageOf(const MSG &m) { return m; }
const MSG &MessageOf(const QueuedInput &q) { return q.msg; }

template <typename Entry>
bool TakeFrom(std::deque<Entry> &q, MSG *out, HWND filter, UINT min, UINT max, bool remove) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    const MSG &m = MessageOf(*it);
    if (!WindowMatches(m.hwnd, filter) || !InRange(m.message, min, max)) continue;
    *out = m;
    if (remove) {
      if constexpr (std::is_same_v<Entry, QueuedInput>) AdoptKeyState(it->keys);
      q.erase(it);
    }
    return true;
  }
  return false;
}

// A window whose client area needs painting, parents before children and in z-order.
Window *FindPaintable(const std::vector<Window *> &list, HWND filter) {
  for (Window *w : list) {
    if (!(w->style & WS_VISIBLE)) continue;
    if ((w->hasUpdate || w->internalPaint) && WindowMatches(w->handle, filter)) return w;
    if (Window *c = FindPaintable(w->children, filter)) return c;
  }
  return nullptr;
}

// Frames that need painting are painted right away (WM_NCPAINT is sent, not queued), parents
// first. Below a window that still has to paint its client area without WS_CLIPCHILDREN the
// frames wait: its painting would cover them, and it has them drawn again once it has painted.
void PaintDirtyFrames(const std::vector<Window *> &list) {
  std::vector<HWND> dirty;
  auto collect = [&](auto &&self, const std::vector<Window *> &l) -> void {
    for (Window *w : l) {
      if (!(w->style & WS_VISIBLE)) continue;
      if (w->ncDirty) dirty.push_back(w->handle);
      if (w->hasUpdate && !(w->style & WS_CLIPCHILDREN)) continue;
      self(self, w->children);
    }
  };
  collect(collect, list);
  for (HWND h : dirty)
    if (Window *w = FromHandle(h); w && w->ncDirty) PaintNonClient(w);
}

// Converts waiting display events into input messages. A button or key press stops the
// draining once its message is queued, so that a loop it starts (a caption drag, a button held
// down, a menu) reads the events that follow it itself, as they come.
void DrainDisplay(HWND filter, UINT min, UINT max) {
  if (initState != 1) return;
  MSG m;
  if (TakeFrom(input, &m, filter, min, max, false)) return;  // what is queued comes first
  display::Event ev;
  for (int i = 0; i < 4096 && display::NextEvent(&ev, 0); ++i) {
    HandleDisplayEvent(ev);
    if (ev.type != display::EventType::ButtonDown && ev.type != display::EventType::KeyDown) continue;
    if (TakeFrom(input, &m, filter, min, max, false)) break;
  }
  ApplyFocusChange();
}

bool Fetch(MSG *msg, HWND filter, UINT min, UINT max, bool remove) {
  // Posted messages come before input: the display is read only when none is waiting.
  if (TakeFrom(posted, msg, filter, min, max, remove)) return true;
  DrainDisplay(filter, min, max);
  if (TakeFrom(posted, msg, filter, min, max, remove)) return true;  // posted by the conversion
  if (TakeFrom(input, msg, filter, min, max, remove)) {
    if (remove) {
      messageTime = msg->time;
      messagePos = msg->pt;
    }
    return true;
  }
  if (quitPending && InRange(WM_QUIT, min, max)) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, Now(), messagePos};
    if (remove) quitPending = false;
    return true;
  }
  if (InRange(WM_PAINT, min, max)) {
    PaintDirtyFrames(TopLevels());
    if (Window *w = FindPaintable(TopLevels(), filter)) {
      *msg = MSG{w->handle, WM_PAINT, 0, 0, Now(), messagePos};
      return true;
    }
  }
  if (InRange(WM_TIMER, min, max)) {
    DWORD now = Now();
    for (Timer &t : timers) {
      if (!Due(t.due, now) || !WindowMatches(t.hwnd, filter)) continue;
      *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, messagePos};
      if (remove) t.due = now + t.elapse;  // several missed periods give one message
      return true;
    }
  }
  return false;
}

// Milliseconds until the next timer is due (-1: none).
int NextTimeout() {
  if (timers.empty()) return -1;
  DWORD now = Now();
  int best = INT32_MAX;
  for (const Timer &t : timers) {
    int left = static_cast<int32_t>(t.due - now);
    best = std::min(best, std::max(left, 0));
  }
  return best;
}

void WaitForSomething() {
  FlushSurfaces();
  display::Event ev;
  if (display::NextEvent(&ev, NextTimeout())) HandleDisplayEvent(ev);
  ApplyFocusChange();
}

Window *WindowOfSurface(display::Surface *s) {
  if (!s) return nullptr;
  for (Window *t : TopLevels())
    if (t->surface == s) return t;
  return nullptr;
}

}  // namespace

static void (*displayOpened)() = nullptr;  // SetDisplayOpenedHandler

bool Initialize() {
  if (initState != 0) return initState == 1;
  if (!display::Open()) {
    initState = -1;
    return false;
  }
  initState = 1;
  RegisterButtonClass();
  RegisterEditClass();
  RegisterStaticClass();
  RegisterListBoxClass();
  RegisterComboBoxClass();
  RegisterComboLBoxClass();
  RegisterScrollBarClass();
  RegisterDialogClass();
  if (displayOpened) displayOpened();
  return true;
}

void SetDisplayOpenedHandler(void (*handler)()) { displayOpened = handler; }

bool IsInitialized() { return initState == 1; }

bool DisplayUnavailable() { return initState == -1; }

DWORD Now() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

LRESULT Send(Window *w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!w || !w->proc) return 0;
  return w->proc(w->handle, msg, wParam, lParam);
}

void RemoveMessagesFor(Window *w) {
  HWND h = w->handle;
  auto mine = [h](const MSG &m) { return m.hwnd == h; };
  posted.erase(std::remove_if(posted.begin(), posted.end(), mine), posted.end());
  input.erase(std::remove_if(input.begin(), input.end(), [h](const QueuedInput &q) { return q.msg.hwnd == h; }),
              input.end());
  timers.erase(std::remove_if(timers.begin(), timers.end(), [h](const Timer &t) { return t.hwnd == h; }),
               timers.end());
}

void NoteInputTime(DWORD time, POINT pt) {
  messageTime = time;
  messagePos = pt;
}

void QueueInput(const MSG &msg) {
  input.push_back(QueuedInput{msg, {}});
  SnapshotKeyState(&input.back().keys);
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    newBits |= QS_KEY;
  } else if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
    newBits |= QS_MOUSEMOVE;
  } else {
    newBits |= QS_MOUSEBUTTON;
  }
}

// Mouse moves coalesce: a new move replaces a pending one for the same window.
void QueueMouseMove(const MSG &msg) {
  if (!input.empty()) {
    QueuedInput &last = input.back();
    if (last.msg.hwnd == msg.hwnd && last.msg.message == msg.message) {
      last.msg = msg;
      SnapshotKeyState(&last.keys);
      return;
    }
  }
  QueueInput(msg);
}

void NotePaintPending() { newBits |= QS_PAINT; }

bool NextDisplayEvent(display::Event *ev, int timeoutMs) {
  if (initState != 1) return false;
  if (timeoutMs != 0) FlushSurfaces();
  return display::NextEvent(ev, timeoutMs);
}

void HandleDisplayEvent(const display::Event &ev) {
  Window *top = WindowOfSurface(ev.surface);
  switch (ev.type) {
    case display::EventType::PointerMove:
    case display::EventType::ButtonDown:
    case display::EventType::ButtonUp:
    case display::EventType::Wheel:
      HandlePointerEvent(ev);
      break;
    case display::EventType::KeyDown:
    case display::EventType::KeyUp:
      HandleKeyEvent(ev);
      break;
    case display::EventType::FocusIn:
    case display::EventType::FocusOut:
      // Only the last focus change of a batch of events counts: the display reports the
      // requests we made one by one, and the earlier reports are stale by now.
      if (top) {
        focusChange = top->handle;
        focusIn = ev.type == display::EventType::FocusIn;
      }
      break;
    case display::EventType::Close:
      if (top && !RedirectFromDisabled(top)) PostMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case display::EventType::Exposed:
      if (top) MarkSurfaceDirty(top, RECT{ev.x, ev.y, ev.x + ev.width, ev.y + ev.height});
      break;
    case display::EventType::Moved:
      if (top && (top->rect.left != ev.rootX || top->rect.top != ev.rootY)) {
        int w = top->rect.right - top->rect.left, h = top->rect.bottom - top->rect.top;
        top->rect = RECT{ev.rootX, ev.rootY, ev.rootX + w, ev.rootY + h};
        WINDOWPOS wp{top->handle, nullptr, ev.rootX, ev.rootY, w, h, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE};
        Send(top, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
      }
      break;
    case display::EventType::Iconified:
      if (top) SurfaceIconified(top);
      break;
    case display::EventType::Restored:
      if (top) SurfaceRestored(top);
      break;
    default:
      break;
  }
}

bool PumpPending() {
  MSG msg;
  for (int i = 0; i < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      quitPending = true;
      quitCode = static_cast<int>(msg.wParam);
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  FlushSurfaces();
  return true;
}

}  // namespace user

using namespace user;

extern "C" BOOL WINAPI GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !CheckWindow(hWnd)) return -1;
  if (!Initialize()) {
    SetLastError(ERROR_NOT_READY);
    return -1;
  }
  for (;;) {
    if (Fetch(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) return lpMsg->message != WM_QUIT;
    if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !FromHandle(hWnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    WaitForSomething();
  }
}

extern "C" BOOL WINAPI PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !CheckWindow(hWnd)) return FALSE;
  if (!Initialize()) return FALSE;
  if (Fetch(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0)) return TRUE;
  FlushSurfacesOncePerFrame();
  return FALSE;
}

extern "C" BOOL WINAPI WaitMessage(void) {
  if (!Initialize()) return FALSE;
  MSG m;
  if (Fetch(&m, nullptr, 0, 0, false)) return TRUE;
  WaitForSomething();
  return TRUE;
}

extern "C" BOOL WINAPI PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == HWND_BROADCAST) {
    for (Window *t : TopLevels()) posted.push_back(MSG{t->handle, Msg, wParam, lParam, Now(), messagePos});
    newBits |= QS_POSTMESSAGE;
    return TRUE;
  }
  if (hWnd && !CheckWindow(hWnd)) return FALSE;
  posted.push_back(MSG{hWnd, Msg, wParam, lParam, Now(), messagePos});
  newBits |= QS_POSTMESSAGE;
  return TRUE;
}

extern "C" BOOL WINAPI PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (idThread != kThreadId) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  posted.push_back(MSG{nullptr, Msg, wParam, lParam, Now(), messagePos});
  newBits |= QS_POSTMESSAGE;
  return TRUE;
}

extern "C" LRESULT WINAPI SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == HWND_BROADCAST) {
    std::vector<HWND> tops;
    for (Window *t : TopLevels()) tops.push_back(t->handle);
    for (HWND h : tops)
      if (Window *t = FromHandle(h)) Send(t, Msg, wParam, lParam);
    return 0;
  }
  Window *w = CheckWindow(hWnd);
  if (!w) return 0;
  return Send(w, Msg, wParam, lParam);
}

extern "C" void WINAPI PostQuitMessage(int nExitCode) {
  quitPending = true;
  quitCode = nExitCode;
}

// Characters come from the key's text as the display gave it. The ANSI code page is UTF-8, so
// a character outside ASCII arrives as one WM_CHAR per byte of its UTF-8 sequence, in order:
// code that collects WM_CHAR bytes into a string gets the right text.
extern "C" BOOL WINAPI TranslateMessage(const MSG *lpMsg) {
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  std::string text;
  if (!KeyTextFor(*lpMsg, &text) || text.empty()) return FALSE;
  UINT charMsg = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // Posted at the front, in order, so they come before anything posted earlier is reached.
  std::deque<MSG> chars;
  for (unsigned char c : text) chars.push_back(MSG{lpMsg->hwnd, charMsg, c, lpMsg->lParam, lpMsg->time, lpMsg->pt});
  posted.insert(posted.begin(), chars.begin(), chars.end());
  newBits |= QS_POSTMESSAGE;
  return TRUE;
}

extern "C" LRESULT WINAPI DispatchMessage(const MSG *lpMsg) {
  if (!lpMsg) return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    // Only a timer that still exists with that procedure is called.
    for (const Timer &t : timers)
      if (t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam && t.proc == proc) {
        proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
        return 0;
      }
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  Window *w = CheckWindow(lpMsg->hwnd);
  if (!w) return 0;
  return Send(w, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

extern "C" DWORD WINAPI GetMessageTime(void) { return messageTime; }
extern "C" DWORD WINAPI GetMessagePos(void) {
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(messagePos.x), static_cast<WORD>(messagePos.y)));
}

extern "C" DWORD WINAPI GetQueueStatus(UINT flags) {
  DrainDisplay(nullptr, 0, 0);
  DWORD current = 0;
  if (!posted.empty()) current |= QS_POSTMESSAGE;
  for (const QueuedInput &q : input) {
    const MSG &m = q.msg;
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
      current |= QS_KEY;
    } else if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      current |= QS_MOUSEMOVE;
    } else {
      current |= QS_MOUSEBUTTON;
    }
  }
  if (FindPaintable(TopLevels(), nullptr)) current |= QS_PAINT;
  DWORD now = Now();
  for (const Timer &t : timers)
    if (Due(t.due, now)) current |= QS_TIMER;
  newBits |= current & QS_TIMER;
  DWORD fresh = newBits & current & flags;
  newBits &= ~flags;
  return MAKELONG(static_cast<WORD>(fresh), static_cast<WORD>(current & flags));
}

extern "C" UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  if (hWnd && !CheckWindow(hWnd)) return 0;
  uElapse = std::clamp<UINT>(uElapse, 10, 0x7FFFFFFF);
  DWORD due = Now() + uElapse;
  if (hWnd) {
    for (Timer &t : timers)
      if (t.hwnd == hWnd && t.id == nIDEvent) {
        t = Timer{hWnd, nIDEvent, uElapse, lpTimerFunc, due};
        return nIDEvent ? nIDEvent : 1;
      }
    timers.push_back(Timer{hWnd, nIDEvent, uElapse, lpTimerFunc, due});
    return nIDEvent ? nIDEvent : 1;
  }
  // A thread timer: an existing id is replaced, otherwise a new id is made.
  for (Timer &t : timers)
    if (!t.hwnd && nIDEvent && t.id == nIDEvent) {
      t = Timer{nullptr, nIDEvent, uElapse, lpTimerFunc, due};
      return nIDEvent;
    }
  UINT_PTR id = ++nextThreadTimer;
  timers.push_back(Timer{nullptr, id, uElapse, lpTimerFunc, due});
  return id;
}

extern "C" BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  for (auto it = timers.begin(); it != timers.end(); ++it)
    if (it->hwnd == hWnd && it->id == uIDEvent) {
      timers.erase(it);
      // A WM_TIMER already posted for it is not delivered: timers are generated, never queued.
      return TRUE;
    }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
