// The dialog manager: creation from templates (message order, fonts, dialog units, focus,
// showing), DefDlgProc's return rules and default handling, and modal dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialog_fixture.h"
#include "display/headless/headless.h"
#include "user32/dialog_internal.h"
#include "user32/user_internal.h"

namespace {

using testsupport::ControlLog;
using testsupport::LoggedMessage;

// What the dialog procedure saw, and an optional behaviour for a test.
std::vector<LoggedMessage> dialogLog;
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> dialogHook;

INT_PTR CALLBACK RecordingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFONT:
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_SHOWWINDOW:
      dialogLog.push_back({hDlg, msg, wParam, lParam});
      break;
    default:
      break;
  }
  if (dialogHook) return dialogHook(hDlg, msg, wParam, lParam);
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

HINSTANCE Instance() {
  return GetModuleHandle(nullptr);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::RegisterDialogTestControls();
    ControlLog().clear();
    dialogLog.clear();
    dialogHook = nullptr;
  }
  void TearDown() override {
    dialogHook = nullptr;
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
  }
  HWND Keep(HWND w) {
    windows_.push_back(w);
    return w;
  }
  HWND Create(const user::DialogTemplateBuilder &b, LPARAM param = 0, HWND owner = nullptr) {
    return Keep(CreateDialogIndirectParam(Instance(), b.Template(), owner, RecordingProc, param));
  }
  HWND MakeOwner() {
    return Keep(CreateWindowEx(0, "TestLabel", "owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10, 10, 300,
                               200, nullptr, nullptr, Instance(), nullptr));
  }
  std::vector<HWND> windows_;
};

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

std::vector<const LoggedMessage *> Only(const std::vector<LoggedMessage> &log, UINT msg) {
  std::vector<const LoggedMessage *> out;
  for (const auto &m : log)
    if (m.message == msg) out.push_back(&m);
  return out;
}

TEST_F(DialogTest, CreationSendsTheFontToEveryControlThenInitDialogLast) {
  const BYTE data[2] = {0x5A, 0xA5};
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 60, "Order", 8, "MS Sans Serif");
  b.AddItem(kChild, 0, 5, 5, 30, 10, 100, 0, "TestLabel", "&Label");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 20, 60, 12, 101, 0, "TestEdit", "", 0, data, sizeof data);
  b.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 5, 40, 40, 14, IDOK, 0, "TestButton", "OK");
  HWND dlg = Create(b, 0x1234);
  ASSERT_NE(dlg, nullptr);
  HWND label = GetDlgItem(dlg, 100), edit = GetDlgItem(dlg, 101), ok = GetDlgItem(dlg, IDOK);
  ASSERT_TRUE(label && edit && ok);
  EXPECT_EQ(GetDlgCtrlID(edit), 101);

  // The controls, in template order: each is created, then given the dialog font.
  HFONT font = reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  std::vector<std::pair<HWND, UINT>> seen;
  for (const auto &m : ControlLog())
    if (m.message == WM_CREATE || m.message == WM_SETFONT) seen.push_back({m.hwnd, m.message});
  std::vector<std::pair<HWND, UINT>> expected = {{label, WM_CREATE}, {label, WM_SETFONT}, {edit, WM_CREATE},
                                                 {edit, WM_SETFONT}, {ok, WM_CREATE},     {ok, WM_SETFONT}};
  EXPECT_EQ(seen, expected);
  for (const auto *m : Only(ControlLog(), WM_SETFONT)) EXPECT_EQ(m->wParam, reinterpret_cast<WPARAM>(font));

  // The creation data reaches WM_CREATE as it lies in the template (size word first).
  for (const auto *m : Only(ControlLog(), WM_CREATE)) {
    if (m->hwnd != edit) {
      EXPECT_EQ(m->lParam, 0);
      continue;
    }
    const BYTE *p = reinterpret_cast<const BYTE *>(m->lParam);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[2], 0x5A);
    EXPECT_EQ(p[3], 0xA5);
  }

  // The dialog procedure: WM_SETFONT first, WM_INITDIALOG last, with the first tab stop and the parameter.
  ASSERT_GE(dialogLog.size(), 2u);
  EXPECT_EQ(dialogLog.front().message, static_cast<UINT>(WM_SETFONT));
  auto inits = Only(dialogLog, WM_INITDIALOG);
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0]->wParam, reinterpret_cast<WPARAM>(edit));
  EXPECT_EQ(inits[0]->lParam, 0x1234);
  EXPECT_EQ(dialogLog.back().message, static_cast<UINT>(WM_INITDIALOG));
}

TEST_F(DialogTest, EightPointHelvGivesSixByThirteenUnits) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 350, 179, "Units", 8, "Helv");
  b.AddItem(kChild, 0, 10, 8, 40, 16, 7, 0, "TestLabel", "x");
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  RECT unit{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dlg, &unit));
  EXPECT_EQ(unit.right, 6);
  EXPECT_EQ(unit.bottom, 13);
  // The template gives the client area; the frame goes around it.
  RECT client;
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.right, 525);
  EXPECT_EQ(client.bottom, 291);
  RECT frame;
  GetWindowRect(dlg, &frame);
  EXPECT_GT(frame.right - frame.left, 525);
  EXPECT_GT(frame.bottom - frame.top, 291);
  // A control at (10, 8) 40 x 16 units.
  RECT item;
  GetWindowRect(GetDlgItem(dlg, 7), &item);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT *>(&item), 2);
  EXPECT_EQ(item.left, 15);
  EXPECT_EQ(item.top, 13);
  EXPECT_EQ(item.right, 75);
  EXPECT_EQ(item.bottom, 39);
}

TEST_F(DialogTest, WithoutSetFontTheSystemFontScales) {
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 50, "System");
  b.AddItem(kChild, 0, 0, 0, 10, 10, 7, 0, "TestLabel", "x");
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  RECT client;
  GetClientRect(dlg, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  // No template font: nothing is sent to the controls.
  EXPECT_TRUE(Only(ControlLog(), WM_SETFONT).empty());
}

TEST_F(DialogTest, InitDialogTrueFocusesTheFirstTabStopAndSelectsItsText) {
  user::DialogTemplateBuilder b(kPopup | WS_VISIBLE, 0, 0, 0, 100, 60, "Focus", 8, "MS Sans Serif");
  b.AddItem(kChild, 0, 5, 5, 30, 10, 100, 0, "TestLabel", "Label");
  b.AddItem(kChild | WS_TABSTOP | WS_DISABLED, 0, 5, 20, 60, 12, 101, 0, "TestEdit", "skipped");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 40, 60, 12, 102, 0, "TestEdit", "text");
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  HWND edit = GetDlgItem(dlg, 102);
  EXPECT_EQ(GetFocus(), edit);
  auto sels = Only(ControlLog(), EM_SETSEL);
  ASSERT_FALSE(sels.empty());
  EXPECT_EQ(sels.back()->hwnd, edit);
  EXPECT_EQ(sels.back()->wParam, 0u);
  EXPECT_EQ(sels.back()->lParam, -1);
}

TEST_F(DialogTest, InitDialogFalseLeavesTheFocusToTheProcedure) {
  dialogHook = [](HWND hDlg, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg != WM_INITDIALOG) return FALSE;
    SetFocus(GetDlgItem(hDlg, IDOK));
    return FALSE;
  };
  user::DialogTemplateBuilder b(kPopup | WS_VISIBLE, 0, 0, 0, 100, 60, "Focus", 8, "MS Sans Serif");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 20, 60, 12, 101, 0, "TestEdit", "text");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 40, 40, 14, IDOK, 0, "TestButton", "OK");
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDOK));
  EXPECT_TRUE(Only(ControlLog(), EM_SETSEL).empty());
}

TEST_F(DialogTest, VisibleStyleShowsTheDialogAfterInitDialog) {
  bool visibleDuringInit = true;
  dialogHook = [&](HWND hDlg, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) visibleDuringInit = IsWindowVisible(hDlg) != FALSE;
    return msg == WM_INITDIALOG;
  };
  user::DialogTemplateBuilder shown(kPopup | WS_VISIBLE, 0, 0, 0, 50, 30, "Shown");
  HWND dlg = Create(shown);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(visibleDuringInit);
  EXPECT_TRUE(IsWindowVisible(dlg));

  user::DialogTemplateBuilder hidden(kPopup, 0, 0, 0, 50, 30, "Hidden");
  HWND dlg2 = Create(hidden);
  ASSERT_NE(dlg2, nullptr);
  EXPECT_FALSE(IsWindowVisible(dlg2));
}

TEST_F(DialogTest, PlacementIsRelativeToTheOwnerOrCentred) {
  HWND owner = MakeOwner();
  POINT origin{0, 0};
  ClientToScreen(owner, &origin);
  user::DialogTemplateBuilder relative(kPopup, 0, 20, 16, 60, 40, "Relative");
  HWND dlg = Create(relative, 0, owner);
  ASSERT_NE(dlg, nullptr);
  POINT client{0, 0};
  ClientToScreen(dlg, &client);
  // 20 x 16 system-font units: 40 x 32 pixels from the owner's client origin.
  EXPECT_EQ(client.x, origin.x + 40);
  EXPECT_EQ(client.y, origin.y + 32);

  user::DialogTemplateBuilder centred(kPopup | DS_CENTER, 0, 20, 16, 60, 40, "Centred");
  HWND dlg2 = Create(centred, 0, owner);
  ASSERT_NE(dlg2, nullptr);
  RECT rc;
  GetWindowRect(dlg2, &rc);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_NEAR((rc.left + rc.right) / 2, sw / 2, 1);
  EXPECT_NEAR((rc.top + rc.bottom) / 2, sh / 2, 1);
}

TEST_F(DialogTest, UnknownControlClassFailsTheWholeDialog) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 50, 30, "Broken");
  b.AddItem(kChild, 0, 0, 0, 10, 10, 1, 0, "NoSuchClassHere", "x");
  EXPECT_EQ(CreateDialogIndirectParam(Instance(), b.Template(), nullptr, RecordingProc, 0), nullptr);
  EXPECT_TRUE(Only(dialogLog, WM_INITDIALOG).empty());
  EXPECT_EQ(FindWindow(nullptr, "Broken"), nullptr);
  // A modal one reports -1.
  EXPECT_EQ(DialogBoxIndirectParam(Instance(), b.Template(), nullptr, RecordingProc, 0), -1);
}

TEST_F(DialogTest, DialogProcReturnRules) {
  static HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  dialogHook = [](HWND hDlg, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    switch (msg) {
      case WM_USER + 10:  // handled, result in DWLP_MSGRESULT
        SetWindowLongPtr(hDlg, DWLP_MSGRESULT, 1234);
        return TRUE;
      case WM_USER + 11:  // handled without setting a result
        return TRUE;
      case WM_CTLCOLORDLG:  // answered directly
        return reinterpret_cast<INT_PTR>(brush);
      case WM_VKEYTOITEM:
        return 5;
      case WM_INITDIALOG:
        return TRUE;
      default:
        return FALSE;
    }
  };
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 50, 30, "Rules");
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(GetWindowLongPtr(dlg, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(RecordingProc));
  const struct {
    UINT msg;
    LRESULT expected;
  } cases[] = {
      {WM_USER + 10, 1234}, {WM_USER + 11, 0}, {WM_CTLCOLORDLG, reinterpret_cast<LRESULT>(brush)},
      {WM_VKEYTOITEM, 5},   {WM_USER + 12, 0},  // not handled: the default (DefWindowProc's 0)
      {WM_CHARTOITEM, -1},  // not handled: the list box acts on the key itself
  };
  for (const auto &c : cases) EXPECT_EQ(SendMessage(dlg, c.msg, 0, 0), c.expected) << "message " << c.msg;
  // Unhandled colour requests get the button face.
  HDC dc = GetDC(dlg);
  dialogHook = nullptr;
  EXPECT_EQ(SendMessage(dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0),
            reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)));
  ReleaseDC(dlg, dc);
}

// A list box with LBS_WANTKEYBOARDINPUT in a dialog whose procedure ignores WM_VKEYTOITEM and
// WM_CHARTOITEM does its own action for each key: from the selection, not from item 0.
TEST_F(DialogTest, UnansweredKeyToItemLeavesTheKeyToTheListBox) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 80, "Keys");
  b.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY | LBS_HASSTRINGS, 0, 5, 5, 80, 60,
            20, 0x83, nullptr, nullptr);
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  HWND list = GetDlgItem(dlg, 20);
  for (const char *item : {"alpha", "beta", "gamma", "delta", "epsilon"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SendMessage(list, LB_SETCURSEL, 2, 0);
  SetFocus(list);
  SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
  SendMessage(list, WM_CHAR, 'b', 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(DefWindowProc(dlg, WM_VKEYTOITEM, VK_DOWN, reinterpret_cast<LPARAM>(list)), -1);
  EXPECT_EQ(DefWindowProc(dlg, WM_CHARTOITEM, 'b', reinterpret_cast<LPARAM>(list)), -1);
}

// The pixel at a client point of a top-level window, as its surface holds it (0x00RRGGBB).
uint32_t ClientPixel(HWND hwnd, const char *title, int x, int y) {
  user::FlushSurfaces();
  for (display::Surface *s : display::headless::Surfaces()) {
    if (display::headless::SurfaceTitle(s) != title) continue;
    RECT frame;
    GetWindowRect(hwnd, &frame);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    display::Pixels px = display::SurfacePixels(s);
    int sx = origin.x - frame.left + x, sy = origin.y - frame.top + y;
    if (sx < 0 || sy < 0 || sx >= px.width || sy >= px.height) return 0xFFFFFFFF;
    return px.bits[sy * px.stride + sx] & 0xFFFFFF;
  }
  return 0xFFFFFFFF;
}

uint32_t Rgb(COLORREF c) {
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST_F(DialogTest, BackgroundIsTheButtonFaceUnlessTheProcedureAnswersCtlColor) {
  user::DialogTemplateBuilder b(kPopup | WS_VISIBLE, 0, 0, 0, 60, 40, "Face");
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  UpdateWindow(dlg);
  EXPECT_EQ(ClientPixel(dlg, "Face", 20, 20), Rgb(GetSysColor(COLOR_BTNFACE)));

  static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  dialogHook = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_CTLCOLORDLG) return reinterpret_cast<INT_PTR>(red);
    return msg == WM_INITDIALOG;
  };
  user::DialogTemplateBuilder b2(kPopup | WS_VISIBLE, 0, 0, 0, 60, 40, "Red");
  HWND dlg2 = Create(b2);
  ASSERT_NE(dlg2, nullptr);
  UpdateWindow(dlg2);
  EXPECT_EQ(ClientPixel(dlg2, "Red", 20, 20), 0xFF0000u);
}

TEST_F(DialogTest, CloseBecomesCancelWithTheCancelButton) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 40, "Close");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 40, 14, IDCANCEL, 0, "TestButton", "Cancel");
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  SendMessage(dlg, WM_CLOSE, 0, 0);
  testsupport::PumpDialog(dlg);
  auto commands = Only(dialogLog, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]->wParam, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  EXPECT_EQ(commands[0]->lParam, reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));

  // A disabled Cancel button: only a beep.
  dialogLog.clear();
  EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
  int bells = display::headless::BellCount();
  SendMessage(dlg, WM_CLOSE, 0, 0);
  testsupport::PumpDialog(dlg);
  EXPECT_TRUE(Only(dialogLog, WM_COMMAND).empty());
  EXPECT_EQ(display::headless::BellCount(), bells + 1);
}

TEST_F(DialogTest, CloseWithoutCancelButtonStillSendsCancel) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 40, "Close");
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  SendMessage(dlg, WM_CLOSE, 0, 0);
  testsupport::PumpDialog(dlg);
  auto commands = Only(dialogLog, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0]->wParam), IDCANCEL);
  EXPECT_EQ(commands[0]->lParam, 0);
}

TEST_F(DialogTest, DefaultIdIsReadAndMovedWithTheButtonStyles) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 100, 40, "DefId");
  b.AddItem(kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 5, 5, 40, 14, IDOK, 0, "TestButton", "OK");
  b.AddItem(kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 50, 5, 40, 14, 3, 0, "TestButton", "Other");
  b.AddItem(kChild | WS_TABSTOP, 0, 5, 20, 40, 12, 4, 0, "TestEdit", "");
  HWND dlg = Create(b);
  ASSERT_NE(dlg, nullptr);
  SetFocus(GetDlgItem(dlg, 4));  // not on a push button
  EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  EXPECT_EQ(SendMessage(dlg, DM_SETDEFID, 3, 0), TRUE);
  EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(3, DC_HASDEFID));
  EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, 3), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);

  user::DialogTemplateBuilder none(kPopup, 0, 0, 0, 100, 40, "NoDef");
  none.AddItem(kChild | WS_TABSTOP, 0, 5, 5, 40, 14, IDOK, 0, "TestButton", "OK");
  HWND dlg2 = Create(none);
  ASSERT_NE(dlg2, nullptr);
  EXPECT_EQ(SendMessage(dlg2, DM_GETDEFID, 0, 0), 0);
}

TEST_F(DialogTest, DialogFontIsDeletedWithTheDialog) {
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 50, 30, "Font", 8, "MS Sans Serif");
  HWND dlg = CreateDialogIndirectParam(Instance(), b.Template(), nullptr, RecordingProc, 0);
  ASSERT_NE(dlg, nullptr);
  HFONT font = reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
  DestroyWindow(dlg);
  EXPECT_EQ(GetObjectType(font), 0u);
}

// ---- Modal dialogs ----

TEST_F(DialogTest, EndDialogDuringInitDialogIsNeverShown) {
  dialogHook = [](HWND hDlg, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) EndDialog(hDlg, 77);
    return msg == WM_INITDIALOG;
  };
  user::DialogTemplateBuilder b(kPopup | WS_VISIBLE, 0, 0, 0, 50, 30, "Never");
  EXPECT_EQ(DialogBoxIndirectParam(Instance(), b.Template(), nullptr, RecordingProc, 0), 77);
  for (const auto *m : Only(dialogLog, WM_SHOWWINDOW)) EXPECT_EQ(m->wParam, 0u) << "the dialog was shown";
  ASSERT_FALSE(dialogLog.empty());
  EXPECT_FALSE(IsWindow(dialogLog.front().hwnd));
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerUntilItEnds) {
  HWND owner = MakeOwner();
  static HWND ownerSeen;
  static BOOL ownerEnabledInside;
  static BOOL visibleInside;
  static HWND ownerOfDialog;
  ownerSeen = owner;
  ownerOfDialog = nullptr;
  ownerEnabledInside = TRUE;
  visibleInside = FALSE;
  dialogHook = [](HWND hDlg, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      PostMessage(hDlg, WM_USER + 1, 0, 0);  // runs inside the modal loop
      return TRUE;
    }
    if (msg == WM_USER + 1) {
      ownerEnabledInside = IsWindowEnabled(ownerSeen);
      visibleInside = IsWindowVisible(hDlg);
      ownerOfDialog = GetWindow(hDlg, GW_OWNER);
      EndDialog(hDlg, 42);
      return TRUE;
    }
    return FALSE;
  };
  // No WS_VISIBLE: a modal dialog is shown anyway.
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 50, 30, "Modal");
  INT_PTR result = DialogBoxIndirectParam(Instance(), b.Template(), owner, RecordingProc, 0);
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(visibleInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  ASSERT_FALSE(dialogLog.empty());
  EXPECT_FALSE(IsWindow(dialogLog.front().hwnd));
  EXPECT_EQ(ownerOfDialog, owner);
}

TEST_F(DialogTest, QuitInsideTheModalLoopEndsItAndIsPostedAgain) {
  dialogHook = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) PostQuitMessage(9);
    return msg == WM_INITDIALOG;
  };
  user::DialogTemplateBuilder b(kPopup, 0, 0, 0, 50, 30, "Quit");
  DialogBoxIndirectParam(Instance(), b.Template(), nullptr, RecordingProc, 0);
  ASSERT_FALSE(dialogLog.empty());
  EXPECT_FALSE(IsWindow(dialogLog.front().hwnd));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 9u);
}

std::vector<LoggedMessage> ownerLog;
LRESULT CALLBACK IdleOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE) ownerLog.push_back({hwnd, msg, wParam, lParam});
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(DialogTest, OwnerHearsEnterIdleUnlessTheTemplateSaysNo) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = IdleOwnerProc;
  wc.hInstance = Instance();
  wc.lpszClassName = "IdleOwner";
  RegisterClass(&wc);
  HWND owner = Keep(CreateWindowEx(0, "IdleOwner", "owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                                   200, 100, nullptr, nullptr, Instance(), nullptr));
  // The dialog ends on a timer, after the queue has run dry at least once.
  dialogHook = [](HWND hDlg, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) SetTimer(hDlg, 1, 30, nullptr);
    if (msg == WM_TIMER) EndDialog(hDlg, 1);
    return msg == WM_INITDIALOG || msg == WM_TIMER;
  };
  for (DWORD extra : {0ul, static_cast<unsigned long>(DS_NOIDLEMSG)}) {
    ownerLog.clear();
    dialogLog.clear();
    user::DialogTemplateBuilder b(kPopup | extra, 0, 0, 0, 50, 30, "Idle");
    ASSERT_EQ(DialogBoxIndirectParam(Instance(), b.Template(), owner, RecordingProc, 0), 1);
    if (extra) {
      EXPECT_TRUE(ownerLog.empty());
      continue;
    }
    ASSERT_FALSE(ownerLog.empty());
    EXPECT_EQ(ownerLog[0].wParam, static_cast<WPARAM>(MSGF_DIALOGBOX));
    EXPECT_EQ(ownerLog[0].lParam, reinterpret_cast<LPARAM>(dialogLog.front().hwnd));
  }
}

TEST_F(DialogTest, ContextHelpIsRefused) {
  user::DialogTemplateBuilder b(kPopup | DS_CONTEXTHELP, 0, 0, 0, 50, 30, "Refused");
  SetLastError(0);
  EXPECT_EQ(CreateDialogIndirectParam(Instance(), b.Template(), nullptr, RecordingProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(Only(dialogLog, WM_INITDIALOG).empty());
}

TEST_F(DialogTest, EndDialogOnAWindowThatIsNoDialogFails) {
  HWND plain = MakeOwner();
  SetLastError(0);
  EXPECT_FALSE(EndDialog(plain, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINDOW_NOT_DIALOG));
}

}  // namespace
