// control_fixture.cpp: the recording parent window and the headless input of the control tests.
#include "control_fixture.h"

#include <algorithm>
#include <ostream>

#include "display/headless/headless.h"
#include "user32/user_internal.h"

namespace controltest {

namespace {
ControlTest *gCurrent = nullptr;
constexpr const char *kParentClass = "ControlTestParent";
constexpr const char *kParentTitle = "Control test";
}  // namespace

std::ostream &operator<<(std::ostream &os, const Note &n) { return os << "{id " << n.id << ", code " << n.code << "}"; }

LRESULT CALLBACK ControlTest::ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ControlTest *t = gCurrent;
  if (t) {
    switch (msg) {
      case WM_COMMAND:
        if (lParam) t->notes_.push_back({LOWORD(wParam), static_cast<short>(HIWORD(wParam))});
        return 0;
      case WM_DRAWITEM: {
        OwnerMessage m{};
        m.message = msg;
        m.draw = *reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
        t->owner_.push_back(m);
        return TRUE;
      }
      case WM_MEASUREITEM: {
        OwnerMessage m{};
        m.message = msg;
        m.measure = *reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
        t->owner_.push_back(m);
        if (t->answerMeasure_) reinterpret_cast<MEASUREITEMSTRUCT *>(lParam)->itemHeight = t->measureHeight_;
        return TRUE;
      }
      case WM_DELETEITEM: {
        OwnerMessage m{};
        m.message = msg;
        m.del = *reinterpret_cast<DELETEITEMSTRUCT *>(lParam);
        t->owner_.push_back(m);
        return TRUE;
      }
      case WM_COMPAREITEM: {
        OwnerMessage m{};
        m.message = msg;
        m.compare = *reinterpret_cast<COMPAREITEMSTRUCT *>(lParam);
        t->owner_.push_back(m);
        if (t->answerCompare_) return t->compareAnswer_;
        break;
      }
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
        t->ctlColorAsked_.push_back(msg);
        if (t->ctlColorBrush_) return reinterpret_cast<LRESULT>(t->ctlColorBrush_);
        break;
      case WM_VSCROLL:
      case WM_HSCROLL:
        if (lParam) t->scrolls_.push_back({msg, wParam});
        return 0;
      case WM_VKEYTOITEM:
      case WM_CHARTOITEM:
        t->keyToItem_.push_back(wParam);
        return t->keyToItemAnswer_;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK ControlTest::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ControlTest *t = gCurrent;
  if (t && msg == WM_COMMAND) {
    t->notes_.push_back({LOWORD(wParam), static_cast<short>(HIWORD(wParam))});
    return TRUE;
  }
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

HWND ControlTest::Dialog(const DLGTEMPLATE *tmpl) {
  dialog_ = CreateDialogIndirectParam(nullptr, tmpl, parent_, DialogProc, 0);
  if (dialog_) {
    ShowWindow(dialog_, SW_SHOW);
    SetForegroundWindow(dialog_);
  }
  Pump();
  return dialog_;
}

void ControlTest::SetUp() {
  ASSERT_TRUE(user::Initialize());
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kParentClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_TRUE(RegisterClass(&wc));
    registered = true;
  }
  gCurrent = this;
  parent_ = CreateWindowEx(0, kParentClass, kParentTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 420, 300, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent_);
  // The dialog font: 8 points at 96 DPI.
  font_ = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  SetForegroundWindow(parent_);
  Pump();
}

void ControlTest::TearDown() {
  // Let go of any key or button a failed test left down.
  display::headless::InjectButton(1, false);
  if (dialog_) DestroyWindow(dialog_);
  dialog_ = nullptr;
  if (parent_) DestroyWindow(parent_);
  Pump();
  if (font_) DeleteObject(font_);
  gCurrent = nullptr;
}

HWND ControlTest::Create(const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id,
                         DWORD exStyle) {
  HWND hwnd = CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (hwnd) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return hwnd;
}

void ControlTest::Pump() {
  MSG msg;
  for (int guard = 0; guard < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (msg.message == WM_QUIT) break;
    if (dialog_ && IsWindow(dialog_) && IsDialogMessage(dialog_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  user::FlushSurfaces();
}

static POINT ScreenPoint(HWND hwnd, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

void ControlTest::Click(HWND hwnd, int x, int y, int button) {
  POINT p = ScreenPoint(hwnd, x, y);
  display::headless::Click(p.x, p.y, button);
  Pump();
}

void ControlTest::Press(HWND hwnd, int x, int y) {
  POINT p = ScreenPoint(hwnd, x, y);
  display::headless::InjectPointerMove(p.x, p.y);
  display::headless::InjectButton(1, true);
  Pump();
}

void ControlTest::MoveTo(HWND hwnd, int x, int y) {
  POINT p = ScreenPoint(hwnd, x, y);
  display::headless::InjectPointerMove(p.x, p.y);
  Pump();
}

void ControlTest::Release() {
  display::headless::InjectButton(1, false);
  Pump();
}

void ControlTest::Key(uint32_t keysym) {
  display::headless::TypeKey(keysym);
  Pump();
}
void ControlTest::KeyDown(uint32_t keysym) {
  display::headless::InjectKey(keysym, true);
  Pump();
}
void ControlTest::KeyUp(uint32_t keysym) {
  display::headless::InjectKey(keysym, false);
  Pump();
}

void ControlTest::Type(const std::string &ascii) {
  for (char c : ascii) display::headless::TypeKey(static_cast<unsigned char>(c));
  Pump();
}

std::vector<Note> ControlTest::TakeNotes() {
  std::vector<Note> out;
  out.swap(notes_);
  return out;
}

static display::Surface *ParentSurface() {
  for (display::Surface *s : display::headless::Surfaces())
    if (display::headless::SurfaceTitle(s) == kParentTitle && display::headless::SurfaceVisible(s)) return s;
  return nullptr;
}

// The screen as the user sees it around the parent: every visible surface that overlaps the
// parent's frame (popups such as a dropped list included), bottom to top.
std::string ControlTest::Screenshot(const std::string &name) {
  Pump();
  std::string path = name + ".png";
  // The dialog's surface when there is one, else the parent's: the one whose frame is its window.
  display::Surface *parent = ParentSurface();
  if (dialog_) {
    RECT wr;
    GetWindowRect(dialog_, &wr);
    for (display::Surface *s : display::headless::Surfaces()) {
      display::Rect f = display::headless::SurfaceFrame(s);
      if (display::headless::SurfaceVisible(s) && f.x == wr.left && f.y == wr.top) parent = s;
    }
  }
  EXPECT_TRUE(parent);
  if (!parent) return path;
  display::Rect area = display::headless::SurfaceFrame(parent);
  for (display::Surface *s : display::headless::Surfaces()) {
    if (!display::headless::SurfaceVisible(s) || !display::headless::SurfacePopup(s)) continue;
    display::Rect f = display::headless::SurfaceFrame(s);
    int right = std::max(area.x + area.width, f.x + f.width), bottom = std::max(area.y + area.height, f.y + f.height);
    area.x = std::min(area.x, f.x);
    area.y = std::min(area.y, f.y);
    area.width = right - area.x;
    area.height = bottom - area.y;
  }
  std::vector<uint32_t> bits(static_cast<size_t>(area.width) * area.height, 0x808080);
  for (display::Surface *s : display::headless::Surfaces()) {
    if (!display::headless::SurfaceVisible(s)) continue;
    if (s != parent && !display::headless::SurfacePopup(s)) continue;
    display::Rect f = display::headless::SurfaceFrame(s);
    display::Pixels px = display::SurfacePixels(s);
    for (int y = 0; y < px.height; ++y)
      for (int x = 0; x < px.width; ++x) {
        int ax = f.x + x - area.x, ay = f.y + y - area.y;
        if (ax >= 0 && ay >= 0 && ax < area.width && ay < area.height)
          bits[static_cast<size_t>(ay) * area.width + ax] = px.bits[y * px.stride + x];
      }
  }
  display::Pixels all{bits.data(), area.width, area.height, area.width};
  EXPECT_TRUE(display::headless::WritePng(all, path));
  return path;
}

uint32_t ControlTest::PixelAt(HWND hwnd, int x, int y) {
  Pump();
  display::Surface *s = ParentSurface();
  if (!s) return 0xFFFFFFFF;
  // Surface coordinates: from the top-level window rectangle's top-left.
  POINT p = {x, y};
  ClientToScreen(hwnd, &p);
  RECT wr;
  GetWindowRect(parent_, &wr);
  p.x -= wr.left;
  p.y -= wr.top;
  display::Pixels px = display::SurfacePixels(s);
  if (p.x < 0 || p.y < 0 || p.x >= px.width || p.y >= px.height) return 0xFFFFFFFF;
  return px.bits[p.y * px.stride + p.x] & 0xFFFFFF;
}

}  // namespace controltest
