// control_fixture.h: a parent window that records what the standard controls tell it, input
// injected through the headless display, and screenshots written as PNG artefacts.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace controltest {

// A WM_COMMAND notification as the parent received it.
struct Note {
  int id;
  int code;
  bool operator==(const Note &o) const { return id == o.id && code == o.code; }
};
std::ostream &operator<<(std::ostream &os, const Note &n);

// Owner messages (WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_COMPAREITEM), copied.
struct OwnerMessage {
  UINT message;
  DRAWITEMSTRUCT draw;
  MEASUREITEMSTRUCT measure;
  DELETEITEMSTRUCT del;
  COMPAREITEMSTRUCT compare;
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND Create(const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id = 100,
              DWORD exStyle = 0);
  // Runs the queue (with TranslateMessage) until nothing is pending; with a dialog, every message
  // is offered to IsDialogMessage first.
  void Pump();
  // A modeless dialog owned by the parent, from a template made in memory; its WM_COMMAND
  // notifications are recorded like the parent's.
  HWND Dialog(const DLGTEMPLATE *tmpl);
  HWND dialog_ = nullptr;
  // Input at client coordinates of a window, or keys by keysym.
  void Click(HWND hwnd, int x, int y, int button = 1);
  void Press(HWND hwnd, int x, int y);
  void MoveTo(HWND hwnd, int x, int y);
  void Release();
  void Key(uint32_t keysym);
  void KeyDown(uint32_t keysym);
  void KeyUp(uint32_t keysym);
  void Type(const std::string &ascii);
  // Takes the recorded notifications (and clears them).
  std::vector<Note> TakeNotes();
  // Writes the parent's surface as <name>.png in the working folder; returns the path.
  std::string Screenshot(const std::string &name);
  // The colour (0x00RRGGBB) of a pixel at client coordinates of a window, from the surface.
  uint32_t PixelAt(HWND hwnd, int x, int y);

  HWND parent_ = nullptr;
  HFONT font_ = nullptr;  // the 8-point dialog font
  std::vector<Note> notes_;
  std::vector<OwnerMessage> owner_;
  int measureHeight_ = 20;       // what WM_MEASUREITEM answers
  bool answerMeasure_ = true;
  LRESULT compareAnswer_ = 0;    // what WM_COMPAREITEM answers
  bool answerCompare_ = false;   // false: DefWindowProc answers (0)
  HBRUSH ctlColorBrush_ = nullptr;  // answered to WM_CTLCOLOR* when set
  std::vector<UINT> ctlColorAsked_;
  std::vector<std::pair<UINT, WPARAM>> scrolls_;
  LRESULT keyToItemAnswer_ = -1;  // what WM_VKEYTOITEM and WM_CHARTOITEM answer
  std::vector<WPARAM> keyToItem_;  // their wParams  // WM_VSCROLL/WM_HSCROLL from SB_CTL bars

  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

}  // namespace controltest
