// static.cpp: the "Static" class: text (left, centred, right, no-wrap, simple), icons, filled
// rectangles, frames and etched lines. Leaves out bitmaps, enhanced metafiles and owner drawing
// (creating one fails).
#include <memory>
#include <string>

#include "user32/controls/controls.h"
#include "user32/dialog_internal.h"
#include "user32/painter.h"

namespace user {
namespace {

// ---- State ----

struct Static {
  HWND hwnd = nullptr;
  HFONT font = nullptr;
  HICON icon = nullptr;
};

DWORD StaticType(HWND hwnd) { return ControlStyle(hwnd) & SS_TYPEMASK; }

bool IsTextType(DWORD type) {
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}
bool IsSupportedType(DWORD type) {
  return IsTextType(type) || type == SS_ICON || (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) ||
         type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME;
}

// ---- Icons ----

// The icon an SS_ICON control's text names: a resource name, "#123", or the ordinal form a
// dialog template gives (0xFF followed by the 16-bit id, little-endian).
HICON LoadNamedIcon(HWND hwnd, const char *name) {
  if (!name || !*name) return nullptr;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE));
  const unsigned char *u = reinterpret_cast<const unsigned char *>(name);
  if (u[0] == 0xFF && u[1] != 0) {
    WORD id = static_cast<WORD>(u[1] | (u[2] << 8));
    return LoadIcon(instance, MAKEINTRESOURCE(id));
  }
  if (name[0] == '#' && name[1] >= '0' && name[1] <= '9') {
    unsigned long id = 0;
    for (const char *p = name + 1; *p; ++p) {
      if (*p < '0' || *p > '9' || id > 0xFFFF) return LoadIcon(instance, name);
      id = id * 10 + static_cast<unsigned long>(*p - '0');
    }
    if (id <= 0xFFFF) return LoadIcon(instance, MAKEINTRESOURCE(id));
  }
  return LoadIcon(instance, name);
}

// An icon control takes the size of its icon (the system icon size, which DrawIcon draws), keeping
// its top left, or its bottom right with SS_RIGHTJUST; with SS_CENTERIMAGE it keeps its size and
// centres the icon.
void SizeToIcon(Static *s) {
  DWORD style = ControlStyle(s->hwnd);
  if (!s->icon || (style & SS_CENTERIMAGE)) return;
  int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  if (style & SS_RIGHTJUST) {
    RECT wr;
    GetWindowRect(s->hwnd, &wr);
    POINT br = {wr.right, wr.bottom};
    HWND parent = GetParent(s->hwnd);
    if (parent) ScreenToClient(parent, &br);
    SetWindowPos(s->hwnd, nullptr, br.x - cx, br.y - cy, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  SetWindowPos(s->hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Drawing ----

UINT TextFormat(DWORD style) {
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format = DT_SINGLELINE | DT_NOCLIP; break;
    case SS_LEFTNOWORDWRAP: break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // SS_CENTERIMAGE centres a single line of text vertically.
  if (style & SS_CENTERIMAGE) format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
  return format;
}

void PaintText(Static *s, HDC hdc, RECT rc) {
  HBRUSH background = ControlColors(s->hwnd, hdc, WM_CTLCOLORSTATIC);
  FillRect(hdc, &rc, background);
  std::string text = WholeWindowText(s->hwnd);
  if (text.empty()) return;
  HGDIOBJ oldFont = SelectObject(hdc, FontOrSystem(s->font));
  SetBkMode(hdc, TRANSPARENT);
  if (!IsWindowEnabled(s->hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &rc, TextFormat(ControlStyle(s->hwnd)));
  SelectObject(hdc, oldFont);
}

void PaintIcon(Static *s, HDC hdc, RECT rc) {
  HBRUSH background = ControlColors(s->hwnd, hdc, WM_CTLCOLORSTATIC);
  FillRect(hdc, &rc, background);
  if (!s->icon) return;
  int x = 0, y = 0;
  if (ControlStyle(s->hwnd) & SS_CENTERIMAGE) {
    x = ((rc.right - rc.left) - GetSystemMetrics(SM_CXICON)) / 2;
    y = ((rc.bottom - rc.top) - GetSystemMetrics(SM_CYICON)) / 2;
  }
  DrawIcon(hdc, x, y, s->icon);
}

// Rectangles and frames in the documented colours: black = window frame, grey = desktop
// background, white = window background.
int ShapeColor(DWORD type) {
  switch (type) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME: return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME: return COLOR_BACKGROUND;
    default: return COLOR_WINDOW;
  }
}

void PaintShape(Static *s, HDC hdc, RECT rc, DWORD type) {
  if (type >= SS_BLACKRECT && type <= SS_WHITERECT) {
    FillRect(hdc, &rc, GetSysColorBrush(ShapeColor(type)));
  } else if (type >= SS_BLACKFRAME && type <= SS_WHITEFRAME) {
    FrameRect(hdc, &rc, GetSysColorBrush(ShapeColor(type)));
  } else if (type == SS_ETCHEDHORZ) {
    painter::DrawEtched(hdc, rc, BF_TOP);
  } else if (type == SS_ETCHEDVERT) {
    painter::DrawEtched(hdc, rc, BF_LEFT);
  } else if (type == SS_ETCHEDFRAME) {
    painter::DrawEtched(hdc, rc, BF_RECT);
  }
}

// ---- Message handlers ----

LRESULT OnNcCreate(HWND hwnd, const CREATESTRUCT *cs) {
  if (!IsSupportedType(static_cast<DWORD>(cs->style) & SS_TYPEMASK)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto s = std::make_unique<Static>();
  s->hwnd = hwnd;
  SetControlState(hwnd, s.release());
  // SS_SUNKEN is the half-sunken edge that the frame draws for WS_EX_STATICEDGE.
  if (cs->style & SS_SUNKEN)
    SetWindowLong(hwnd, GWL_EXSTYLE, static_cast<LONG>(cs->dwExStyle | WS_EX_STATICEDGE));
  // An icon control's text names its icon; the text itself is kept as given.
  return DefWindowProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(cs));
}

LRESULT OnCreate(Static *s, const CREATESTRUCT *cs) {
  if (StaticType(s->hwnd) == SS_ICON) {
    s->icon = LoadNamedIcon(s->hwnd, cs->lpszName);
    SizeToIcon(s);
  }
  return 0;
}

void OnNcDestroy(Static *s) {
  SetControlState<Static>(s->hwnd, nullptr);
  delete s;
}

void OnPaint(Static *s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(s->hwnd, &ps);
  if (hdc) {
    RECT rc;
    GetClientRect(s->hwnd, &rc);
    DWORD type = StaticType(s->hwnd);
    if (IsTextType(type))
      PaintText(s, hdc, rc);
    else if (type == SS_ICON)
      PaintIcon(s, hdc, rc);
    else
      PaintShape(s, hdc, rc, type);
  }
  EndPaint(s->hwnd, &ps);
}

LRESULT OnSetText(Static *s, LPCSTR text) {
  LRESULT r = DefWindowProc(s->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  if (StaticType(s->hwnd) == SS_ICON) {
    HICON icon = LoadNamedIcon(s->hwnd, text);
    if (icon) {
      s->icon = icon;
      SizeToIcon(s);
    }
  }
  InvalidateRect(s->hwnd, nullptr, TRUE);
  return r;
}

// STM_SETICON answers the previous icon; the control resizes to the new one.
LRESULT OnSetIcon(Static *s, HICON icon) {
  if (StaticType(s->hwnd) != SS_ICON) return 0;
  HICON old = s->icon;
  s->icon = icon;
  SizeToIcon(s);
  InvalidateRect(s->hwnd, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

LRESULT OnGetIcon(Static *s) {
  return StaticType(s->hwnd) == SS_ICON ? reinterpret_cast<LRESULT>(s->icon) : 0;
}

void OnSetFont(Static *s, HFONT font, BOOL redraw) {
  s->font = font;
  if (redraw) InvalidateRect(s->hwnd, nullptr, TRUE);
}

// ---- Window procedure ----

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) return OnNcCreate(hwnd, reinterpret_cast<const CREATESTRUCT *>(lParam));
  Static *s = ControlState<Static>(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: return OnCreate(s, reinterpret_cast<const CREATESTRUCT *>(lParam));
    case WM_NCDESTROY: OnNcDestroy(s); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST: return (ControlStyle(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: OnPaint(s); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETTEXT: return OnSetText(s, reinterpret_cast<LPCSTR>(lParam));
    case WM_SETFONT: OnSetFont(s, reinterpret_cast<HFONT>(wParam), LOWORD(lParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_LBUTTONDOWN:
      if (ControlStyle(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (ControlStyle(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETICON: return OnSetIcon(s, reinterpret_cast<HICON>(wParam));
    case STM_GETICON: return OnGetIcon(s);
    case STM_SETIMAGE:
      if (wParam != IMAGE_ICON) break;
      return OnSetIcon(s, reinterpret_cast<HICON>(lParam));
    case STM_GETIMAGE:
      if (wParam != IMAGE_ICON) return 0;
      return OnGetIcon(s);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// ---- Registration ----

void RegisterStaticClass() { RegisterControlClass("Static", StaticProc); }

}  // namespace user
