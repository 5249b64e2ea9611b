// Windows and classes: creation and destruction sequences, stale and foreign handles, classes,
// window longs and extra bytes, subclassing, text, the tree and the frame layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "display/headless/headless.h"
#include "user32/window_internal.h"
#include "user_fixture.h"

using namespace usertest;

namespace {

class WindowTest : public UserTest {};

using Seq = std::vector<std::pair<HWND, UINT>>;

const std::vector<UINT> kLifeMessages = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,  WM_SIZE,
                                         WM_MOVE,     WM_PARENTNOTIFY, WM_DESTROY, WM_NCDESTROY};

TEST_F(WindowTest, CreationSendsTheDocumentedSequence) {
  HWND top = MakeTop("top", WS_OVERLAPPED, 10, 10, 200, 150);
  ASSERT_TRUE(top);
  HWND child = MakeChild(top, 7, 0, 5, 5, 50, 20);
  ASSERT_TRUE(child);
  Seq expected = {{top, WM_NCCREATE},   {top, WM_NCCALCSIZE},   {top, WM_CREATE},  {top, WM_SIZE},
                  {top, WM_MOVE},       {child, WM_NCCREATE},   {child, WM_NCCALCSIZE}, {child, WM_CREATE},
                  {child, WM_SIZE},     {child, WM_MOVE},       {top, WM_PARENTNOTIFY}};
  EXPECT_EQ(Filtered(kLifeMessages), expected);
  // The parent notification names the event, the child's ID and the child.
  for (const Rec &r : Log())
    if (r.msg == WM_PARENTNOTIFY) {
      EXPECT_EQ(LOWORD(r.wParam), WM_CREATE);
      EXPECT_EQ(HIWORD(r.wParam), 7);
      EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), child);
    }
  // WM_SIZE carries the client size, WM_MOVE the client origin.
  RECT rc;
  GetClientRect(top, &rc);
  for (const Rec &r : Log())
    if (r.hwnd == top && r.msg == WM_SIZE) {
      EXPECT_EQ(r.lParam, MAKELPARAM(rc.right, rc.bottom));
    }
}

TEST_F(WindowTest, NoParentNotifyStyleSuppressesTheNotification) {
  HWND top = MakeTop("top", WS_OVERLAPPED, 10, 10, 200, 150);
  HWND child = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "Rec", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  ASSERT_TRUE(child);
  DestroyWindow(child);
  EXPECT_TRUE(Filtered({WM_PARENTNOTIFY}, top).empty());
}

TEST_F(WindowTest, DestructionGoesParentFirstThenChildrenFirst) {
  HWND top = MakeTop("top", WS_OVERLAPPED | WS_VISIBLE, 10, 10, 200, 150);
  HWND child = MakeChild(top, 1, WS_VISIBLE, 0, 0, 100, 100);
  HWND grand = MakeChild(child, 2, WS_VISIBLE, 0, 0, 50, 50);
  HWND owned = CreateWindowEx(0, "Rec", "owned", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, child, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owned);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);  // the owner is always a top-level window
  Log().clear();
  ASSERT_TRUE(DestroyWindow(top));
  Seq expected = {{owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY},  {child, WM_DESTROY},
                  {grand, WM_DESTROY}, {grand, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(Filtered({WM_DESTROY, WM_NCDESTROY}), expected);
  for (HWND h : {top, child, grand, owned}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, ChildDestructionNotifiesTheParentFirst) {
  HWND top = MakeTop("top", WS_OVERLAPPED, 10, 10, 200, 150);
  HWND child = MakeChild(top, 9, 0, 0, 0, 10, 10);
  Log().clear();
  DestroyWindow(child);
  Seq expected = {{top, WM_PARENTNOTIFY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}};
  EXPECT_EQ(Filtered({WM_PARENTNOTIFY, WM_DESTROY, WM_NCDESTROY}), expected);
}

LRESULT CALLBACK RefuseCreate(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Log().push_back(Rec{hwnd, msg, wp, lp});
  if (msg == WM_CREATE) return -1;
  return DefWindowProc(hwnd, msg, wp, lp);
}

TEST_F(WindowTest, CreateReturningMinusOneDestroysAndFails) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RefuseCreate;
  wc.lpszClassName = "RefuseCreate";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "RefuseCreate", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(h, nullptr);
  ASSERT_FALSE(Log().empty());
  HWND made = Log().front().hwnd;
  EXPECT_FALSE(IsWindow(made));
  Seq expected = {{made, WM_NCCREATE}, {made, WM_NCCALCSIZE}, {made, WM_CREATE}, {made, WM_DESTROY}, {made, WM_NCDESTROY}};
  EXPECT_EQ(Filtered(kLifeMessages), expected);
}

TEST_F(WindowTest, StaleAndForeignHandlesFail) {
  HWND old = MakeTop("old", WS_POPUP, 0, 0, 10, 10);
  DestroyWindow(old);
  // A new window may reuse the slot, but never the handle.
  HWND fresh = MakeTop("fresh", WS_POPUP, 0, 0, 10, 10);
  EXPECT_NE(fresh, old);
  const HWND bad[] = {old, reinterpret_cast<HWND>(0x12345678), reinterpret_cast<HWND>(static_cast<intptr_t>(-7)),
                      reinterpret_cast<HWND>(0x7FFF0000)};
  for (HWND h : bad) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(h));
    EXPECT_FALSE(IsWindow(h));
    SetLastError(0);
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(SetWindowText(h, "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    RECT r;
    EXPECT_FALSE(GetWindowRect(h, &r));
  }
  EXPECT_TRUE(IsWindow(fresh));
}

TEST_F(WindowTest, ClassesAreFoundCaseInsensitivelyAndUnknownOnesFail) {
  SetLastError(0);
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  HWND h = CreateWindowEx(0, "rEC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  char name[16];
  EXPECT_EQ(GetClassName(h, name, sizeof name), 3);
  EXPECT_STREQ(name, "Rec");
  EXPECT_EQ(GetClassName(h, name, 3), 2);  // cut to fit, terminated
  EXPECT_STREQ(name, "Re");

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "REC";
  SetLastError(0);
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  SetLastError(0);
  EXPECT_FALSE(UnregisterClass("Rec", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));

  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  EXPECT_TRUE(GetClassInfoEx(nullptr, "rec", &info));
  EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  SetLastError(0);
  EXPECT_FALSE(GetClassInfoEx(nullptr, "Nope", &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));

  wc.lpszClassName = "Temporary";
  ASSERT_NE(RegisterClass(&wc), 0);
  EXPECT_TRUE(UnregisterClass("TEMPORARY", nullptr));
  EXPECT_FALSE(GetClassInfoEx(nullptr, "Temporary", &info));
}

TEST_F(WindowTest, ExtraBytesAreBoundsChecked) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Extra";
  wc.cbWndExtra = 12;
  wc.cbClsExtra = 8;
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "Extra", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  struct Case {
    int index;
    bool pointer;
    bool ok;
  } cases[] = {{0, false, true},  {8, false, true}, {9, false, false}, {12, false, false},
               {4, true, true},   {5, true, false}, {0, true, true},   {100, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << (c.pointer ? " ptr" : " long"));
    SetLastError(0);
    if (c.pointer) {
      SetWindowLongPtr(h, c.index, 0x1122334455667788LL);
      LONG_PTR v = GetWindowLongPtr(h, c.index);
      if (c.ok) {
        EXPECT_EQ(v, 0x1122334455667788LL);
      }
    } else {
      SetWindowLong(h, c.index, 0x5A5A1234);
      LONG v = GetWindowLong(h, c.index);
      if (c.ok) {
        EXPECT_EQ(v, 0x5A5A1234);
      }
    }
    EXPECT_EQ(GetLastError(), c.ok ? 0u : static_cast<DWORD>(ERROR_INVALID_INDEX));
  }
  SetLastError(0);
  SetClassLong(h, 4, 77);
  EXPECT_EQ(GetClassLong(h, 4), 77u);
  EXPECT_EQ(GetLastError(), 0u);
  GetClassLong(h, 5);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetClassLong(h, GCL_CBWNDEXTRA), 12u);
  SetLastError(0);
  EXPECT_EQ(GetWindowLong(h, -1000), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

// Names match without regard to case; an atom is the name "#n"; a value can be changed and
// removed; each window has its own list; a gone window answers nothing.
TEST_F(WindowTest, PropertiesAreKeptPerWindowByName) {
  HWND a = MakeTop("a", WS_OVERLAPPED, 0, 0, 50, 50);
  HWND b = MakeTop("b", WS_OVERLAPPED, 0, 0, 50, 50);
  auto data = [](ULONG_PTR v) { return reinterpret_cast<HANDLE>(v); };
  EXPECT_EQ(GetProp(a, "Role"), nullptr);
  EXPECT_TRUE(SetProp(a, "Role", data(1)));
  EXPECT_TRUE(SetProp(a, "role", data(2)));  // the same name: the value changes
  EXPECT_TRUE(SetProp(a, MAKEINTATOM(7), data(3)));
  EXPECT_EQ(GetProp(a, "ROLE"), data(2));
  EXPECT_EQ(GetProp(a, MAKEINTATOM(7)), data(3));
  EXPECT_EQ(GetProp(a, "#7"), data(3));
  EXPECT_EQ(GetProp(b, "Role"), nullptr);
  EXPECT_FALSE(SetProp(a, MAKEINTATOM(0), data(4)));
  EXPECT_EQ(RemoveProp(a, "Role"), data(2));
  EXPECT_EQ(GetProp(a, "Role"), nullptr);
  EXPECT_EQ(RemoveProp(a, "Role"), nullptr);
  EXPECT_EQ(GetProp(a, MAKEINTATOM(7)), data(3));
  DestroyWindow(a);
  EXPECT_EQ(GetProp(a, MAKEINTATOM(7)), nullptr);
  EXPECT_FALSE(SetProp(a, "Role", data(1)));
  DestroyWindow(b);
}

TEST_F(WindowTest, StyleChangesAreAnnounced) {
  HWND h = MakeTop("s", WS_POPUP, 0, 0, 10, 10);
  Log().clear();
  LONG old = SetWindowLong(h, GWL_STYLE, WS_POPUP | WS_BORDER);
  EXPECT_EQ(static_cast<DWORD>(old), static_cast<DWORD>(WS_POPUP));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), static_cast<DWORD>(WS_POPUP | WS_BORDER));
  Seq expected = {{h, WM_STYLECHANGING}, {h, WM_STYLECHANGED}};
  EXPECT_EQ(Filtered({WM_STYLECHANGING, WM_STYLECHANGED}), expected);
  EXPECT_EQ(Log().front().wParam, static_cast<WPARAM>(GWL_STYLE));
  SetWindowLong(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  EXPECT_EQ(Log().back().wParam, static_cast<WPARAM>(GWL_EXSTYLE));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, static_cast<DWORD>(WS_EX_TOOLWINDOW));
}

// Subclassing as programs do it: the old procedure saved in GWLP_USERDATA.
std::vector<std::string> subclassSeen;
LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (msg == WM_SETTEXT) {
    subclassSeen.push_back(reinterpret_cast<const char *>(lp));
    return CallWindowProc(old, hwnd, msg, wp, reinterpret_cast<LPARAM>("changed"));
  }
  return CallWindowProc(old, hwnd, msg, wp, lp);
}

TEST_F(WindowTest, SubclassingThroughTheWindowProcedure) {
  HWND h = MakeTop("first", WS_POPUP, 0, 0, 10, 10);
  LONG_PTR old = SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc));
  ASSERT_NE(old, 0);
  SetWindowLongPtr(h, GWLP_USERDATA, old);
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));
  Log().clear();
  subclassSeen.clear();
  EXPECT_TRUE(SetWindowText(h, "asked"));
  EXPECT_EQ(subclassSeen, std::vector<std::string>{"asked"});
  ASSERT_EQ(Filtered({WM_SETTEXT}).size(), 1u);  // the original procedure got it too
  char buf[32];
  GetWindowText(h, buf, sizeof buf);
  EXPECT_STREQ(buf, "changed");
  SetWindowLongPtr(h, GWLP_WNDPROC, old);
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), old);
}

TEST_F(WindowTest, WindowTextFollowsGetTextRules) {
  HWND h = MakeTop("Hello", WS_POPUP, 0, 0, 10, 10);
  char buf[16];
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetWindowText(h, buf, 3), 2);  // the size counts the terminator
  EXPECT_STREQ(buf, "He");
  EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "Hello");
  EXPECT_EQ(GetWindowTextLength(h), 5);
  EXPECT_EQ(GetWindowText(h, buf, 0), 0);
  SetWindowText(h, "Grüße");  // UTF-8 text is kept byte for byte
  EXPECT_EQ(GetWindowTextLength(h), static_cast<int>(strlen("Grüße")));
  user::Window *w = user::FromHandle(h);
  EXPECT_EQ(display::headless::SurfaceTitle(w->surface), "Grüße");
}

TEST_F(WindowTest, TheTreeAnswersParentsSiblingsAndAncestors) {
  HWND top = MakeTop("top", WS_OVERLAPPED, 0, 0, 300, 200);
  HWND a = MakeChild(top, 1, 0, 0, 0, 10, 10);
  HWND b = MakeChild(top, 2, 0, 20, 0, 10, 10);
  HWND b1 = MakeChild(b, 3, 0, 0, 0, 5, 5);
  HWND popup = CreateWindowEx(0, "Rec", "p", WS_POPUP, 0, 0, 5, 5, b1, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetParent(popup), top);  // a popup's "parent" is its owner
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // creation order is z-order
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetAncestor(b1, GA_PARENT), b);
  EXPECT_EQ(GetAncestor(b1, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(IsChild(top, b1));
  EXPECT_FALSE(IsChild(b, a));
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_EQ(GetDlgCtrlID(b), 2);

  std::vector<HWND> seen;
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND> *>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, b, b1}));
  EXPECT_EQ(FindWindowEx(top, nullptr, "rec", nullptr), a);
  EXPECT_EQ(FindWindowEx(top, a, "Rec", nullptr), b);
  EXPECT_EQ(FindWindow("Rec", "top"), top);
  EXPECT_EQ(FindWindow(nullptr, "nothing"), nullptr);

  // Moving b to the bottom of the z-order and back.
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
}

TEST_F(WindowTest, CoordinatesMapBetweenWindows) {
  HWND top = MakeTop("top", WS_POPUP, 100, 50, 300, 200);
  HWND child = MakeChild(top, 1, 0, 10, 20, 100, 100);
  HWND grand = MakeChild(child, 2, WS_BORDER, 5, 5, 50, 50);
  POINT p{0, 0};
  ClientToScreen(grand, &p);
  EXPECT_EQ(p.x, 100 + 10 + 5 + 1);  // the border shifts the client area
  EXPECT_EQ(p.y, 50 + 20 + 5 + 1);
  ScreenToClient(grand, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  POINT q{3, 4};
  MapWindowPoints(grand, top, &q, 1);
  EXPECT_EQ(q.x, 3 + 10 + 5 + 1);
  EXPECT_EQ(q.y, 4 + 20 + 5 + 1);
  RECT r;
  GetWindowRect(grand, &r);
  EXPECT_EQ(r.left, 115);
  EXPECT_EQ(r.right, 165);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 25}), child);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{250, 150}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{400, 150}), nullptr);
  ShowWindow(child, SW_HIDE);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{15, 25}, CWP_SKIPINVISIBLE), top);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{15, 25}, CWP_ALL), child);
}

TEST_F(WindowTest, FrameLayoutMatchesAdjustWindowRect) {
  struct Case {
    DWORD style, exStyle;
    int left, top;  // client offset inside the window
  } cases[] = {
      {WS_POPUP, 0, 0, 0},
      {WS_POPUP | WS_BORDER, 0, 1, 1},
      {WS_POPUP | WS_DLGFRAME, 0, 3, 3},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 3, 3 + 19},
      {WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, 3, 3 + 19},
      {WS_POPUP | WS_THICKFRAME | WS_CAPTION, 0, 4, 4 + 19},
      {WS_POPUP, WS_EX_CLIENTEDGE, 2, 2},
      {WS_OVERLAPPEDWINDOW, 0, 4, 4 + 19},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.exStyle);
    HWND h = CreateWindowEx(c.exStyle, "Rec", "", c.style, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    POINT p{0, 0};
    ClientToScreen(h, &p);
    EXPECT_EQ(p.x, c.left);
    EXPECT_EQ(p.y, c.top);
    RECT cr;
    GetClientRect(h, &cr);
    RECT adj = cr;
    AdjustWindowRectEx(&adj, c.style, FALSE, c.exStyle);
    EXPECT_EQ(adj.right - adj.left, 200);
    EXPECT_EQ(adj.bottom - adj.top, 100);
    DestroyWindow(h);
  }
}

}  // namespace
