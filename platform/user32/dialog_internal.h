// dialog_internal.h: what the dialog manager's files share (templates, dialog units, the
// per-dialog record), and what they offer the rest of the layer. Not part of the platform's interface.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace user {

// ---- Templates ----

// A name-or-ordinal field of a template (menu, class, item title).
struct TemplateName {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::string text;  // UTF-8; empty with isOrdinal false means "none"/"default"
};

struct DialogItem {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName className;  // ordinal 0x80..0x85 for the predefined classes
  TemplateName title;      // ordinal: a resource id (an SS_ICON static's icon)
  // The creation data as it lies in the template, starting with its size word; null when there is none.
  const BYTE *creationData = nullptr;
};

struct DialogTemplateInfo {
  bool extended = false;  // DLGTEMPLATEEX
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName className;
  std::string title;
  bool hasFont = false;  // DS_SETFONT
  WORD pointSize = 0;
  WORD weight = 0;  // extended form only (0: normal)
  BYTE italic = 0;
  BYTE charset = 0;
  std::string faceName;
  std::vector<DialogItem> items;
};

// Reads a dialog template (DLGTEMPLATE or DLGTEMPLATEEX with their items) of at most `size`
// bytes. Every field is checked against `size`; a template that runs past it, or holds an
// unknown version, returns false and reads nothing outside.
bool ParseDialogTemplate(const void *data, size_t size, DialogTemplateInfo *out);

// The window class a template names: "Button", "Edit", ... for the ordinals 0x80-0x85,
// the name itself, or null for an unknown ordinal.
const char *TemplateClassName(const TemplateName &name, std::string *storage);

// Writes classic templates in memory (DLGTEMPLATE + DLGITEMTEMPLATEs), for dialogs the layer
// builds itself (the message box) and for tests. Strings are UTF-8 and stored as UTF-16.
class DialogTemplateBuilder {
 public:
  // A font is written (and DS_SETFONT added to the style) when faceName is not null.
  DialogTemplateBuilder(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, const char *title,
                        WORD pointSize = 0, const char *faceName = nullptr);
  // classOrdinal 0x80..0x85, or 0 with className set. A null title writes an empty one; titleOrdinal
  // nonzero writes 0xFFFF + ordinal instead of text. creationData (size bytes) is written after its size
  // word.
  void AddItem(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id, WORD classOrdinal,
               const char *className, const char *title, WORD titleOrdinal = 0,
               const void *creationData = nullptr, WORD creationSize = 0);
  // The finished template; valid until the builder changes or goes away.
  const DLGTEMPLATE *Template() const { return reinterpret_cast<const DLGTEMPLATE *>(words_.data()); }
  size_t Size() const { return words_.size() * sizeof(WORD); }

 private:
  void PutWord(WORD w) { words_.push_back(w); }
  void PutDword(DWORD d);
  void PutString(const char *utf8);
  void AlignDword();
  std::vector<WORD> words_;
  size_t countIndex_ = 0;  // where cdit lies, in words
};

// ---- Dialog units ----

struct BaseUnits {
  int x = 0, y = 0;
};
// The dialog base units of a font: tmHeight, and the average width of the 52 letters.
BaseUnits MeasureBaseUnits(HFONT font);
// The system font's base units (what GetDialogBaseUnits reports).
BaseUnits SystemBaseUnits();

// ---- The per-dialog record ----

struct DialogState {
  HFONT font = nullptr;
  bool ownsFont = false;  // made from the template: deleted with the dialog
  BaseUnits units;
  int defId = 0;  // the default push button's id (0: none)
  HWND savedFocus = nullptr;
  bool modal = false;
  bool initializing = false;  // inside WM_INITDIALOG
  bool ended = false;         // EndDialog was called
  INT_PTR result = 0;
};
// The record of a window made by the dialog functions, or null.
DialogState *FindDialogState(HWND hDlg);

// Moves the default-button border as the focus moves to `focus` (a control of hDlg or null):
// a focused push button takes it, otherwise it goes back to the dialog's default button.
void TrackDefaultButton(HWND hDlg, HWND focus);
// Focuses a control as WM_NEXTDLGCTL does: the focus moves, the default border follows, and
// an edit control that says DLGC_HASSETSEL gets its whole text selected.
void FocusDialogControl(HWND hDlg, HWND control);

// Gives a push button the default border (BS_DEFPUSHBUTTON) or takes it away (BM_SETSTYLE).
void SetDefaultButtonStyle(HWND button, bool isDefault);

// The dialog's controls in template (creation) order: its children, with the controls of a
// visible, enabled WS_EX_CONTROLPARENT child (a DS_CONTROL page) in that child's place.
std::vector<HWND> DialogControls(HWND hDlg);
// The control of hDlg that holds hwnd (a combo box for its edit field): a direct child, or a
// child of a WS_EX_CONTROLPARENT window inside the dialog. Null when hwnd is not inside.
HWND DialogDirectChild(HWND hDlg, HWND hwnd);

// The whole text of a window, however long.
std::string WholeWindowText(HWND hwnd);

// True for a message box, with the type (buttons and icon) it was made with. For tests, which
// answer a program's boxes and check what they asked.
bool IsMessageBox(HWND hwnd, UINT *type);

}  // namespace user
