// static_test.cpp: static controls: alignment and wrapping seen in their pixels, icons by name,
// rectangles in their documented colours, hit testing and notifications.
#include <windows.h>

#include <gtest/gtest.h>

#include "control_fixture.h"

namespace controltest {
namespace {

class StaticTest : public ControlTest {
 protected:
  // Pixels darker than the button face inside [x0,x1) x [y0,y1) of a window's client area.
  int DarkPixels(HWND hwnd, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        uint32_t p = PixelAt(hwnd, x, y);
        if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) ++n;
      }
    return n;
  }
};

TEST_F(StaticTest, AlignmentAndWrapping) {
  struct Case {
    DWORD style;
    bool left, right, secondLine;
  } cases[] = {
      {SS_LEFT, true, false, true},
      {SS_RIGHT, false, true, true},
      {SS_CENTER, false, false, true},
      {SS_LEFTNOWORDWRAP, true, false, false},
      {SS_SIMPLE, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.style);
    // Two short words on a wide control (alignment), then a long text on a narrow one (wrapping).
    HWND s = Create("Static", "Hi", c.style, 10, 10, 200, 40);
    Pump();
    EXPECT_EQ(DarkPixels(s, 0, 0, 40, 13) > 0, c.left);
    EXPECT_EQ(DarkPixels(s, 160, 0, 200, 13) > 0, c.right);
    if (c.style == SS_CENTER) EXPECT_GT(DarkPixels(s, 90, 0, 110, 13), 0);
    SetWindowText(s, "several words that cannot fit on one line");
    MoveWindow(s, 10, 10, 80, 40, TRUE);
    Pump();
    EXPECT_EQ(DarkPixels(s, 0, 14, 80, 27) > 0, c.secondLine) << "wrapped onto a second line";
    DestroyWindow(s);
  }
}

TEST_F(StaticTest, SetTextRepaintsAndDisabledTextIsGrey) {
  HWND s = Create("Static", "", SS_LEFT, 10, 10, 100, 16);
  Pump();
  EXPECT_EQ(DarkPixels(s, 0, 0, 100, 16), 0);
  SetWindowText(s, "Text");
  EXPECT_GT(DarkPixels(s, 0, 0, 100, 16), 0);
  EnableWindow(s, FALSE);
  Pump();
  EXPECT_EQ(DarkPixels(s, 0, 0, 100, 16), 0) << "grey text has no black";
  EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  ctlColorAsked_.clear();
  InvalidateRect(s, nullptr, TRUE);
  Pump();
  ASSERT_FALSE(ctlColorAsked_.empty());
  EXPECT_EQ(ctlColorAsked_[0], static_cast<UINT>(WM_CTLCOLORSTATIC));
}

TEST_F(StaticTest, HitTestingIsTransparentUnlessNotify) {
  HWND plain = Create("Static", "plain", SS_LEFT, 10, 10, 100, 16, 81);
  HWND notify = Create("Static", "notify", SS_LEFT | SS_NOTIFY, 10, 40, 100, 16, 82);
  EXPECT_EQ(SendMessage(plain, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(SendMessage(notify, WM_NCHITTEST, 0, 0), HTCLIENT);
  TakeNotes();
  Click(plain, 5, 5);
  EXPECT_TRUE(TakeNotes().empty());
  Click(notify, 5, 5);
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{82, STN_CLICKED}}));
  // A click goes through a plain static to the window below it.
  HWND below = Create("Button", "under", BS_PUSHBUTTON, 150, 10, 80, 30, 83);
  HWND over = Create("Static", "", SS_LEFT, 150, 10, 80, 30, 84);
  SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  (void)below;
  Click(over, 40, 15);
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{83, BN_CLICKED}}));
}

TEST_F(StaticTest, IconsByNameAndMessage) {
  // Named as a dialog template's "#id" would; the window's instance (none) gives the system icons.
  HWND s = Create("Static", "#32512", SS_ICON, 10, 10, 5, 5);
  HICON icon = reinterpret_cast<HICON>(SendMessage(s, STM_GETICON, 0, 0));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon, LoadIcon(nullptr, IDI_APPLICATION));
  RECT rc;
  GetClientRect(s, &rc);
  EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXICON)) << "the control takes the icon's size";
  EXPECT_EQ(rc.bottom, GetSystemMetrics(SM_CYICON));
  HICON other = LoadIcon(nullptr, IDI_QUESTION);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(s, STM_SETICON, reinterpret_cast<WPARAM>(other), 0)), icon);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(s, STM_GETICON, 0, 0)), other);
  // An unknown name leaves the control without an icon; a text static has none.
  HWND none = Create("Static", "no_such_icon", SS_ICON, 60, 10, 32, 32);
  EXPECT_EQ(SendMessage(none, STM_GETICON, 0, 0), 0);
  HWND text = Create("Static", "text", SS_LEFT, 100, 10, 32, 32);
  EXPECT_EQ(SendMessage(text, STM_SETICON, reinterpret_cast<WPARAM>(other), 0), 0);
  Pump();
  EXPECT_GT(DarkPixels(s, 0, 0, 32, 32), 0) << "the icon is drawn";
}

TEST_F(StaticTest, SunkenCentredAndRightJustified) {
  HWND sunken = Create("Static", "x", SS_LEFT | SS_SUNKEN, 10, 10, 60, 20);
  EXPECT_TRUE(GetWindowLong(sunken, GWL_EXSTYLE) & WS_EX_STATICEDGE);
  RECT rc;
  GetClientRect(sunken, &rc);
  EXPECT_EQ(rc.right, 58) << "inside the one-pixel edge";
  // A centred icon keeps the control's size; a right-justified one keeps its bottom right.
  HWND centred = Create("Static", "#32512", SS_ICON | SS_CENTERIMAGE, 100, 10, 60, 50);
  GetClientRect(centred, &rc);
  EXPECT_EQ(rc.right, 60);
  EXPECT_EQ(rc.bottom, 50);
  EXPECT_EQ(PixelAt(centred, 1, 1), PixelAt(centred, 59, 49)) << "the corners are background";
  HWND justified = Create("Static", "#32512", SS_ICON | SS_RIGHTJUST, 200, 10, 60, 50);
  RECT wr;
  GetWindowRect(justified, &wr);
  POINT br = {wr.right, wr.bottom};
  ScreenToClient(parent_, &br);
  EXPECT_EQ(br.x, 260);
  EXPECT_EQ(br.y, 60);
  EXPECT_EQ(wr.right - wr.left, GetSystemMetrics(SM_CXICON));
}

TEST_F(StaticTest, RectanglesAndFramesInTheirColours) {
  struct Case {
    DWORD style;
    int color;
    bool filled;
  } cases[] = {
      {SS_BLACKRECT, COLOR_WINDOWFRAME, true}, {SS_GRAYRECT, COLOR_BACKGROUND, true},
      {SS_WHITERECT, COLOR_WINDOW, true},      {SS_BLACKFRAME, COLOR_WINDOWFRAME, false},
      {SS_WHITEFRAME, COLOR_WINDOW, false},
  };
  for (const Case &c : cases) {
    HWND s = Create("Static", "", c.style, 10, 10, 40, 30);
    COLORREF want = GetSysColor(c.color);
    uint32_t rgb = (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want);
    EXPECT_EQ(PixelAt(s, 0, 0), rgb) << c.style;
    EXPECT_EQ(PixelAt(s, 20, 15) == rgb, c.filled) << c.style;
    DestroyWindow(s);
  }
}

TEST_F(StaticTest, Screenshots) {
  Create("Static", "&Left text that wraps onto the next line", SS_LEFT, 10, 10, 120, 30);
  Create("Static", "Centred", SS_CENTER, 140, 10, 100, 16);
  Create("Static", "Right", SS_RIGHT, 250, 10, 100, 16);
  Create("Static", "No prefix: &&", SS_LEFT | SS_NOPREFIX, 10, 50, 120, 16);
  Create("Static", "Disabled", SS_LEFT | WS_DISABLED, 140, 50, 100, 16);
  Create("Static", "#32516", SS_ICON, 10, 80, 32, 32);
  Create("Static", "", SS_BLACKFRAME, 60, 80, 40, 32);
  Create("Static", "", SS_ETCHEDHORZ, 110, 95, 120, 2);
  Screenshot("static_states");
}

}  // namespace
}  // namespace controltest

#include "display/keymap.h"
#include "user32/dialog_internal.h"

namespace controltest {
namespace {

TEST_F(StaticTest, InADialogTheMnemonicFocusesTheNextControlAndIconsComeFromTheTemplate) {
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 200, 80, "Static", 8,
                                "MS Sans Serif");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 10, 50, 50, 14, IDOK, 0x80, nullptr, "OK");
  b.AddItem(WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 10, 10, 40, 10, 20, 0x82, nullptr, "&Name:");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 10, 100, 12, 21, 0x81, nullptr, "");
  b.AddItem(WS_CHILD | WS_VISIBLE | SS_ICON, 0, 160, 10, 0, 0, 22, 0x82, nullptr, nullptr, 32515);
  HWND dlg = Dialog(b.Template());
  ASSERT_TRUE(dlg);
  SetFocus(GetDlgItem(dlg, IDOK));
  Pump();
  KeyDown(display::keysym::kAltL);
  Key('n');
  KeyUp(display::keysym::kAltL);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 21));
  HWND icon = GetDlgItem(dlg, 22);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(icon, STM_GETICON, 0, 0)), LoadIcon(nullptr, IDI_EXCLAMATION));
  RECT rc;
  GetClientRect(icon, &rc);
  EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXICON));
  Screenshot("static_dialog");
}

}  // namespace
}  // namespace controltest
