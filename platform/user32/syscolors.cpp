// syscolors.cpp: the system colours and metrics, one table each, with the platform's classic
// defaults at 96 DPI (the grey scheme). The screen size comes from the display. Colours
// cannot be changed (no SetSysColors).
#include <windows.h>

#include "display/display.h"
#include "gdi32/gdi_internal.h"
#include "user32/user_internal.h"

namespace {

// COLOR_SCROLLBAR (0) .. COLOR_MENUBAR (30); -1 marks an index that has no colour.
constexpr long kColors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(192, 192, 192),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    -1,                  // 25: no colour
    RGB(0, 0, 255),      // COLOR_HOTLIGHT
    RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),      // COLOR_MENUHILIGHT
    RGB(192, 192, 192),  // COLOR_MENUBAR
};
constexpr int kColorCount = sizeof(kColors) / sizeof(kColors[0]);

// Metrics that do not depend on the screen, indexed by SM_ value (0 = not listed here).
struct Metric {
  int index, value;
};
constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, 16},     {SM_CYHSCROLL, 16},     {SM_CYCAPTION, 19},     {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},       {SM_CXDLGFRAME, 3},     {SM_CYDLGFRAME, 3},     {SM_CYVTHUMB, 16},
    {SM_CXHTHUMB, 16},      {SM_CXICON, 32},        {SM_CYICON, 32},        {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},      {SM_CYMENU, 19},        {SM_CYKANJIWINDOW, 0},  {SM_MOUSEPRESENT, 1},
    {SM_CYVSCROLL, 16},     {SM_CXHSCROLL, 16},     {SM_DEBUG, 0},          {SM_SWAPBUTTON, 0},
    {SM_CXMIN, 112},        {SM_CYMIN, 27},         {SM_CXSIZE, 18},        {SM_CYSIZE, 18},
    {SM_CXFRAME, 4},        {SM_CYFRAME, 4},        {SM_CXMINTRACK, 112},   {SM_CYMINTRACK, 27},
    {SM_CXDOUBLECLK, 4},    {SM_CYDOUBLECLK, 4},    {SM_CXICONSPACING, 75}, {SM_CYICONSPACING, 75},
    {SM_CMOUSEBUTTONS, 3},  {SM_CXEDGE, 2},         {SM_CYEDGE, 2},         {SM_CXSMICON, 16},
    {SM_CYSMICON, 16},      {SM_CYSMCAPTION, 15},   {SM_CXSMSIZE, 15},      {SM_CYSMSIZE, 15},
    {SM_CXMENUSIZE, 18},    {SM_CYMENUSIZE, 18},    {SM_CXMINIMIZED, 160},  {SM_CYMINIMIZED, 24},
    {SM_CXMENUCHECK, 13},   {SM_CYMENUCHECK, 13},
};

HBRUSH brushes[kColorCount];

}  // namespace

extern "C" DWORD WINAPI GetSysColor(int nIndex) {
  if (nIndex < 0 || nIndex >= kColorCount || kColors[nIndex] < 0) return 0;
  return static_cast<DWORD>(kColors[nIndex]);
}

// The brushes are made once and live as long as the process: callers never delete them.
extern "C" HBRUSH WINAPI GetSysColorBrush(int nIndex) {
  if (nIndex < 0 || nIndex >= kColorCount || kColors[nIndex] < 0) return nullptr;
  if (!brushes[nIndex]) {
    // The system's brushes belong to it: a program's DeleteObject leaves them alone.
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(kColors[nIndex]));
    if (!brush) return nullptr;
    if (!gdi::MakePermanent(brush)) {
      DeleteObject(brush);
      return nullptr;
    }
    brushes[nIndex] = brush;
  }
  return brushes[nIndex];
}

extern "C" int WINAPI GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CYMAXIMIZED: {
      int w = 0, h = 0;
      if (user::Initialize()) display::ScreenSize(&w, &h);
      switch (nIndex) {
        case SM_CXSCREEN: return w;
        case SM_CYSCREEN: return h;
        case SM_CXFULLSCREEN: return w;
        case SM_CYFULLSCREEN: return h - 19;
        case SM_CXMAXIMIZED: return w + 8;
        default: return h + 8;
      }
    }
    default:
      break;
  }
  for (const Metric &m : kMetrics)
    if (m.index == nIndex) return m.value;
  return 0;
}

extern "C" UINT WINAPI GetDoubleClickTime(void) { return 500; }

// gdi32 draws with "(HBRUSH)(COLOR_x + 1)" brushes through this table; it cannot call user32
// itself, so the table is handed to it when this file is linked in.
namespace {
const bool colorSourceSet = (gdi::SetSystemColorSource(GetSysColor), true);
}
