// filedlg.cpp: GetOpenFileName and GetSaveFileName, the classic file dialog built in memory from
// the standard controls: the name edit over the folder's files, the folder and its
// subdirectories, the file types and the drives. Leaves out hooks, custom templates, multiple
// selection and the Help button (those flags fail with CDERR_DIALOGFAILURE, ERROR_NOT_SUPPORTED).
//
// Sections: the pure helpers, the template, listing a folder, choosing a name, the dialog
// procedure, the public functions.
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "comdlg32/filedlg.h"
#include "kernel32/wildcard.h"
#include "user32/dialog_internal.h"

namespace comdlg {

// ---- The pure helpers ----

std::vector<Filter> ParseFilters(const char *list, size_t limit) {
  std::vector<Filter> out;
  if (!list) return out;
  size_t at = 0;
  auto next = [&](std::string *s) {
    size_t len = strnlen(list + at, limit - at);
    if (len == 0 || at + len >= limit) return false;
    s->assign(list + at, len);
    at += len + 1;
    return true;
  };
  while (at < limit) {
    Filter f;
    if (!next(&f.text) || !next(&f.pattern)) break;
    out.push_back(std::move(f));
  }
  return out;
}

std::vector<std::string> SplitMasks(const std::string &pattern) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= pattern.size()) {
    size_t end = pattern.find(';', start);
    if (end == std::string::npos) end = pattern.size();
    std::string mask = pattern.substr(start, end - start);
    size_t first = mask.find_first_not_of(" \t");
    size_t last = mask.find_last_not_of(" \t");
    if (first != std::string::npos) out.push_back(mask.substr(first, last - first + 1));
    start = end + 1;
  }
  return out;
}

NameOffsets OffsetsOf(const std::string &path) {
  NameOffsets o;
  size_t cut = path.find_last_of("\\/:");
  o.name = cut == std::string::npos ? 0 : cut + 1;
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < o.name)
    o.extension = path.size();
  else if (dot + 1 == path.size())
    o.extension = 0;
  else
    o.extension = dot + 1;
  return o;
}

namespace {

// ---- The template ----

// Control IDs as the platform's documentation names them for this dialog's templates.
constexpr int kChx1 = 0x0410;  // Read Only
constexpr int kStc1 = 0x0440;  // the folder's path
constexpr int kStc2 = 0x0441;  // "List Files of Type:"
constexpr int kStc3 = 0x0442;  // "File Name:"
constexpr int kStc4 = 0x0443;  // "Drives:"
constexpr int kLst1 = 0x0460;  // the files
constexpr int kLst2 = 0x0461;  // the directories
constexpr int kCmb1 = 0x0470;  // the file types
constexpr int kCmb2 = 0x0471;  // the drives
constexpr int kEdt1 = 0x0480;  // the file name
constexpr int kDirLabel = -1;

constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85;

// What the dialog ends with besides IDOK and IDCANCEL.
constexpr INT_PTR kEndBufferTooSmall = 100;

// The flags this dialog honours. Some hold by construction: there is no network button, long
// names are always shown, shortcuts are never followed, no test file is made and no sharing
// is checked.
constexpr DWORD kSupportedFlags = OFN_READONLY | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                                  OFN_NOVALIDATE | OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST |
                                  OFN_FILEMUSTEXIST | OFN_CREATEPROMPT | OFN_SHAREAWARE |
                                  OFN_NOREADONLYRETURN | OFN_NOTESTFILECREATE | OFN_NONETWORKBUTTON |
                                  OFN_NODEREFERENCELINKS | OFN_LONGNAMES;

user::DialogTemplateBuilder BuildTemplate(const char *title, bool save, bool readOnlyBox) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kList =
      kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
  constexpr DWORD kCombo = kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
  user::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 0, 264,
                                134, title, 8, "MS Sans Serif");
  b.AddItem(kChild | SS_LEFT, 0, 6, 6, 90, 9, kStc3, kStatic, nullptr, "File &Name:");
  b.AddItem(kChild | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 0, 6, 16, 90, 12, kEdt1, kEdit,
            nullptr, "");
  b.AddItem(kList, 0, 6, 32, 90, 68, kLst1, kListBox, nullptr, "");  // filled in sorted order
  b.AddItem(kChild | SS_LEFT, 0, 110, 6, 92, 9, static_cast<WORD>(kDirLabel), kStatic, nullptr,
            "&Directories:");
  b.AddItem(kChild | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 110, 18, 92, 9, kStc1, kStatic, nullptr, "");
  b.AddItem(kList, 0, 110, 32, 92, 68, kLst2, kListBox, nullptr, "");
  b.AddItem(kChild | SS_LEFT, 0, 6, 104, 90, 9, kStc2, kStatic, nullptr,
            save ? "Save File as &Type:" : "List Files of &Type:");
  b.AddItem(kCombo, 0, 6, 114, 90, 60, kCmb1, kComboBox, nullptr, "");
  b.AddItem(kChild | SS_LEFT, 0, 110, 104, 92, 9, kStc4, kStatic, nullptr, "Dri&ves:");
  b.AddItem(kCombo, 0, 110, 114, 92, 68, kCmb2, kComboBox, nullptr, "");
  b.AddItem(kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 208, 6, 50, 14, IDOK, kButton, nullptr,
            "OK");
  b.AddItem(kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 208, 24, 50, 14, IDCANCEL, kButton, nullptr, "Cancel");
  if (readOnlyBox)
    b.AddItem(kChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 208, 68, 50, 12, kChx1, kButton, nullptr,
              "&Read Only");
  return b;
}

// ---- Listing a folder ----

struct FileDialog {
  OPENFILENAMEA *ofn = nullptr;
  bool save = false;
  const char *title = "";
  std::vector<Filter> filters;  // the type combo's entries, the custom filter first when shown
  bool customShown = false;
  std::string pattern = "*.*";  // what the file list shows
  std::string savedDir;         // the process's current directory before the dialog
  bool navigated = false;       // the user went to another folder or drive
  DWORD error = 0;
};

std::string CurrentDir() {
  char buffer[MAX_PATH] = {};
  DWORD n = GetCurrentDirectory(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

bool IsRoot(const std::string &dir) {
  return dir.size() <= 3 && dir.size() >= 2 && dir[1] == ':';
}

bool NameLess(const std::string &a, const std::string &b) {
  int c = lstrcmpi(a.c_str(), b.c_str());
  return c != 0 ? c < 0 : a < b;
}

constexpr DWORD kUnlisted = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The files of the current folder that match any mask of `pattern`, neither hidden nor
// system ones, sorted without regard to case.
std::vector<std::string> ListFiles(const std::string &pattern) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA fd;
  for (const std::string &mask : SplitMasks(pattern)) {
    HANDLE find = FindFirstFile(mask.c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | kUnlisted)) continue;
      files.push_back(fd.cFileName);
    } while (FindNextFile(find, &fd));
    FindClose(find);
  }
  std::sort(files.begin(), files.end(), NameLess);
  files.erase(std::unique(files.begin(), files.end()), files.end());  // a name two masks matched
  return files;
}

// The subdirectories of the current folder, as ListFiles chooses and orders files.
std::vector<std::string> ListDirectories() {
  std::vector<std::string> dirs;
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFile("*.*", &fd);
  if (find == INVALID_HANDLE_VALUE) return dirs;
  do {
    std::string name = fd.cFileName;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (fd.dwFileAttributes & kUnlisted)) continue;
    if (name != "." && name != "..") dirs.push_back(name);
  } while (FindNextFile(find, &fd));
  FindClose(find);
  std::sort(dirs.begin(), dirs.end(), NameLess);
  return dirs;
}

// The folder as the path static shows it: whole when it fits, else the drive root, "..." and
// as many of the last components as fit.
std::string FitPath(HWND label, const std::string &dir) {
  RECT rc;
  GetClientRect(label, &rc);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0)));
  auto fits = [&](const std::string &s) {
    SIZE size{};
    GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx <= rc.right;
  };
  std::string shown = dir;
  if (!fits(dir) && dir.size() > 3) {
    std::string root = dir.substr(0, 3);
    size_t cut = dir.find('\\', 3);
    shown = root + "..." + (cut == std::string::npos ? "" : dir.substr(cut));
    while (!fits(shown)) {
      size_t next = dir.find('\\', cut + 1);
      if (next == std::string::npos) break;
      cut = next;
      shown = root + "..." + dir.substr(cut);
    }
  }
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return shown;
}

void FillFiles(HWND hDlg, FileDialog *d) {
  std::vector<std::string> files = ListFiles(d->pattern);
  HWND list = GetDlgItem(hDlg, kLst1);
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::string &f : files) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void FillDirectories(HWND hDlg) {
  std::vector<std::string> dirs = ListDirectories();
  std::string cwd = CurrentDir();
  HWND list = GetDlgItem(hDlg, kLst2);
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  if (!IsRoot(cwd)) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
  for (const std::string &dir : dirs) {
    std::string item = "[" + dir + "]";
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  HWND label = GetDlgItem(hDlg, kStc1);
  SetWindowText(label, FitPath(label, cwd).c_str());
  // The drive of the folder is the one chosen.
  if (!cwd.empty()) {
    char drive[3] = {static_cast<char>(cwd[0] >= 'A' && cwd[0] <= 'Z' ? cwd[0] - 'A' + 'a' : cwd[0]), ':', 0};
    SendDlgItemMessage(hDlg, kCmb2, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(drive));
  }
}

void FillDrives(HWND hDlg) {
  char buffer[27 * 4 + 1] = {};
  DWORD n = GetLogicalDriveStrings(sizeof buffer - 1, buffer);
  if (n == 0 || n >= sizeof buffer) return;
  for (const char *p = buffer; *p; p += std::strlen(p) + 1) {
    char item[3] = {static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p), ':', 0};
    SendDlgItemMessage(hDlg, kCmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
}

void Refresh(HWND hDlg, FileDialog *d) {
  FillFiles(hDlg, d);
  FillDirectories(hDlg);
}

// A warning about the typed name; the name is then selected in its edit, ready to be retyped.
void Warn(HWND hDlg, FileDialog *d, const std::string &text) {
  MessageBox(hDlg, text.c_str(), d->title, MB_OK | MB_ICONEXCLAMATION);
  HWND edit = GetDlgItem(hDlg, kEdt1);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, -1);
}

// Goes into a folder (relative to the current one, or absolute) and lists it.
bool ChangeFolder(HWND hDlg, FileDialog *d, const std::string &dir) {
  if (!SetCurrentDirectory(dir.c_str())) {
    Warn(hDlg, d, dir + "\nPath does not exist.\nPlease verify the correct path was given.");
    return false;
  }
  d->navigated = true;
  Refresh(hDlg, d);
  return true;
}

// The folder before the separator at `cut` ("a\b" of "a\b\*.txt"), keeping the separator only
// where it makes a root ("\" or "x:\"); a drive alone stays "x:".
std::string FolderPart(const std::string &text, size_t cut) {
  std::string dir = text.substr(0, cut + 1);
  if (dir.size() > 1 && dir.back() != ':' && !(dir.size() == 3 && dir[1] == ':')) dir.pop_back();
  return dir;
}

std::string ItemText(HWND list, LRESULT index) {
  LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (len == LB_ERR) return {};
  std::string text(static_cast<size_t>(len) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(len));
  return text;
}

std::string EditText(HWND hDlg) {
  HWND edit = GetDlgItem(hDlg, kEdt1);
  int len = GetWindowTextLength(edit);
  std::string text(static_cast<size_t>(len) + 1, '\0');
  GetWindowText(edit, text.data(), len + 1);
  text.resize(std::strlen(text.c_str()));
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void SetEditText(HWND hDlg, const std::string &text) {
  SetDlgItemText(hDlg, kEdt1, text.c_str());
  SendDlgItemMessage(hDlg, kEdt1, EM_SETSEL, 0, -1);
}

void OpenSelectedDirectory(HWND hDlg, FileDialog *d) {
  HWND list = GetDlgItem(hDlg, kLst2);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (sel == LB_ERR) return;
  std::string item = ItemText(list, sel);
  if (item.size() < 3 || item.front() != '[' || item.back() != ']') return;
  if (ChangeFolder(hDlg, d, item.substr(1, item.size() - 2))) SendMessage(list, LB_SETCURSEL, 0, 0);
}

// The drive chosen in the combo, when it is not the current folder's: going there lists its
// current directory. While the list is dropped, moving through it changes nothing yet.
void OnDriveChosen(HWND hDlg, FileDialog *d) {
  HWND combo = GetDlgItem(hDlg, kCmb2);
  if (SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) return;
  LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return;
  char drive[8] = {};
  if (SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) >= static_cast<LRESULT>(sizeof drive))
    return;
  SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(drive));
  std::string cwd = CurrentDir();
  if (!cwd.empty() && lstrcmpi(cwd.substr(0, 2).c_str(), drive) == 0) return;
  // "x:" alone names the drive's own current directory.
  char full[MAX_PATH] = {};
  DWORD n = GetFullPathName(drive, sizeof full, full, nullptr);
  std::string target = n > 0 && n < sizeof full ? std::string(full, n) : std::string(drive) + "\\";
  if (!ChangeFolder(hDlg, d, target)) FillDirectories(hDlg);  // back to the drive we are on
}

void OnTypeChosen(HWND hDlg, FileDialog *d) {
  LRESULT sel = SendDlgItemMessage(hDlg, kCmb1, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR || static_cast<size_t>(sel) >= d->filters.size()) return;
  d->pattern = d->filters[static_cast<size_t>(sel)].pattern;
  std::string typed = EditText(hDlg);
  if (typed.empty() || kernel32::HasWildcard(typed)) SetEditText(hDlg, d->pattern);
  FillFiles(hDlg, d);
}

// ---- Choosing a name ----

// A question about the typed name; on No the name is selected in its edit, as after a warning.
bool Ask(HWND hDlg, FileDialog *d, const std::string &text) {
  if (MessageBox(hDlg, text.c_str(), d->title, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) return true;
  HWND edit = GetDlgItem(hDlg, kEdt1);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, -1);
  return false;
}

// Fills the caller's structure with the chosen path; false when its buffer is too small.
bool WriteResult(HWND hDlg, FileDialog *d, const std::string &full) {
  OPENFILENAMEA *ofn = d->ofn;
  if (full.size() + 1 > ofn->nMaxFile || full.size() + 1 > 0xFFFF) {
    // The size needed goes into the first two bytes of the buffer, as the platform reports it.
    WORD needed = static_cast<WORD>(std::min<size_t>(full.size() + 1, 0xFFFF));
    if (ofn->nMaxFile >= sizeof needed) std::memcpy(ofn->lpstrFile, &needed, sizeof needed);
    d->error = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::memcpy(ofn->lpstrFile, full.c_str(), full.size() + 1);
  NameOffsets at = OffsetsOf(full);
  ofn->nFileOffset = static_cast<WORD>(at.name);
  ofn->nFileExtension = static_cast<WORD>(at.extension);
  // The name alone, cut to the caller's buffer (no error is documented for this one).
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
    lstrcpyn(ofn->lpstrFileTitle, full.c_str() + at.name,
             static_cast<int>(std::min<DWORD>(ofn->nMaxFileTitle, 0x7FFFFFFF)));
  if (!(ofn->Flags & OFN_HIDEREADONLY)) {
    if (IsDlgButtonChecked(hDlg, kChx1) == BST_CHECKED)
      ofn->Flags |= OFN_READONLY;
    else
      ofn->Flags &= ~static_cast<DWORD>(OFN_READONLY);
  }
  ofn->Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  if (ofn->lpstrDefExt) {
    const char *ext = at.extension && at.extension < full.size() ? full.c_str() + at.extension : "";
    if (lstrcmpi(ext, ofn->lpstrDefExt) != 0) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  }
  LRESULT type = SendDlgItemMessage(hDlg, kCmb1, CB_GETCURSEL, 0, 0);
  if (type != CB_ERR) ofn->nFilterIndex = static_cast<DWORD>(type) + (d->customShown ? 0 : 1);
  // The custom filter keeps the pattern in use, when the caller's buffer holds it.
  if (ofn->lpstrCustomFilter) {
    size_t textLen = strnlen(ofn->lpstrCustomFilter, ofn->nMaxCustFilter);
    if (textLen + 1 + d->pattern.size() + 1 <= ofn->nMaxCustFilter)
      std::memcpy(ofn->lpstrCustomFilter + textLen + 1, d->pattern.c_str(), d->pattern.size() + 1);
  }
  return true;
}

// OK with the text of the name edit: a pattern lists the files it matches, a folder is gone
// into, and a file name, resolved against the current folder, ends the dialog once the flags'
// checks pass.
void OnOk(HWND hDlg, FileDialog *d) {
  if (GetFocus() == GetDlgItem(hDlg, kLst2)) {
    OpenSelectedDirectory(hDlg, d);
    return;
  }
  std::string typed = EditText(hDlg);
  if (typed.empty()) {
    MessageBeep(MB_OK);
    return;
  }
  if (kernel32::HasWildcard(typed)) {
    size_t cut = typed.find_last_of("\\/:");
    if (cut != std::string::npos) {
      if (!ChangeFolder(hDlg, d, FolderPart(typed, cut))) return;
    }
    d->pattern = cut == std::string::npos ? typed : typed.substr(cut + 1);
    SetEditText(hDlg, d->pattern);
    FillFiles(hDlg, d);
    return;
  }
  char buffer[MAX_PATH] = {};
  DWORD n = GetFullPathName(typed.c_str(), sizeof buffer, buffer, nullptr);
  if (n == 0 || n >= sizeof buffer) {
    Warn(hDlg, d, typed + "\nThe filename is not valid.");
    return;
  }
  std::string full(buffer, n);
  DWORD attrs = GetFileAttributes(full.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    if (ChangeFolder(hDlg, d, full)) SetEditText(hDlg, d->pattern);
    return;
  }
  NameOffsets at = OffsetsOf(full);
  if (at.name == full.size()) {  // "name\" of a folder that is not there: no file name at all
    Warn(hDlg, d, typed + "\nThe filename is not valid.");
    return;
  }
  if (at.extension == full.size() && d->ofn->lpstrDefExt && *d->ofn->lpstrDefExt) {
    full += ".";
    full += d->ofn->lpstrDefExt;
    attrs = GetFileAttributes(full.c_str());
  }
  DWORD flags = d->ofn->Flags;
  if (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) {
    std::string dir = full.substr(0, at.name);
    DWORD dirAttrs = GetFileAttributes(dir.c_str());
    if (dirAttrs == INVALID_FILE_ATTRIBUTES || !(dirAttrs & FILE_ATTRIBUTE_DIRECTORY)) {
      Warn(hDlg, d, full + "\nPath does not exist.\nPlease verify the correct path was given.");
      return;
    }
  }
  std::string name = full.substr(at.name);
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    if (flags & OFN_CREATEPROMPT) {
      if (!Ask(hDlg, d, full + "\nThis file does not exist.\nCreate the file?")) return;
    } else if (flags & OFN_FILEMUSTEXIST) {
      Warn(hDlg, d, name + "\nFile not found.\nPlease verify the correct filename was given.");
      return;
    }
  } else {
    if ((flags & OFN_NOREADONLYRETURN) && (attrs & FILE_ATTRIBUTE_READONLY)) {
      Warn(hDlg, d, name + "\nThis file exists and is read-only.\nUse a different filename.");
      return;
    }
    if (d->save && (flags & OFN_OVERWRITEPROMPT) &&
        !Ask(hDlg, d, full + " already exists.\nDo you want to replace it?"))
      return;
  }
  EndDialog(hDlg, WriteResult(hDlg, d, full) ? IDOK : kEndBufferTooSmall);
}

// ---- The dialog procedure ----

void OnInitDialog(HWND hDlg, FileDialog *d) {
  SetWindowLongPtr(hDlg, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
  OPENFILENAMEA *ofn = d->ofn;
  HWND types = GetDlgItem(hDlg, kCmb1);
  for (const Filter &f : d->filters)
    SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.text.c_str()));
  if (!d->filters.empty()) {
    // nFilterIndex counts the caller's filters from 1; 0 is the custom filter (or the first).
    size_t shift = d->customShown ? 1 : 0;
    size_t index = ofn->nFilterIndex >= 1 && ofn->nFilterIndex + shift <= d->filters.size()
                       ? ofn->nFilterIndex - 1 + shift
                       : 0;
    SendMessage(types, CB_SETCURSEL, index, 0);
    d->pattern = d->filters[index].pattern;
  }
  FillDrives(hDlg);
  if (!(ofn->Flags & OFN_HIDEREADONLY))
    CheckDlgButton(hDlg, kChx1, (ofn->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);

  // The first folder: the one in the initial name, else lpstrInitialDir, else the current one.
  std::string name(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  size_t cut = name.find_last_of("\\/:");
  bool placed = false;
  if (cut != std::string::npos) {
    if (SetCurrentDirectory(FolderPart(name, cut).c_str())) {
      placed = true;
      name = name.substr(cut + 1);
    }
  }
  if (!placed && ofn->lpstrInitialDir && *ofn->lpstrInitialDir) SetCurrentDirectory(ofn->lpstrInitialDir);
  if (kernel32::HasWildcard(name)) d->pattern = name;
  SetEditText(hDlg, name.empty() ? d->pattern : name);
  Refresh(hDlg, d);
}

void OnCommand(HWND hDlg, FileDialog *d, int id, int code) {
  switch (id) {
    case IDOK:
      OnOk(hDlg, d);
      break;
    case IDCANCEL:
      EndDialog(hDlg, IDCANCEL);
      break;
    case kLst1:
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
        HWND list = GetDlgItem(hDlg, kLst1);
        LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (sel != LB_ERR) SetDlgItemText(hDlg, kEdt1, ItemText(list, sel).c_str());
        if (code == LBN_DBLCLK && sel != LB_ERR) OnOk(hDlg, d);
      }
      break;
    case kLst2:
      if (code == LBN_DBLCLK) OpenSelectedDirectory(hDlg, d);
      break;
    case kCmb1:
      if (code == CBN_SELCHANGE) OnTypeChosen(hDlg, d);
      break;
    case kCmb2:
      if (code == CBN_SELCHANGE || code == CBN_CLOSEUP) OnDriveChosen(hDlg, d);
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK FileDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto *d = reinterpret_cast<FileDialog *>(GetWindowLongPtr(hDlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      OnInitDialog(hDlg, reinterpret_cast<FileDialog *>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (!d) return FALSE;
      OnCommand(hDlg, d, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- The public functions ----

DWORD lastError = 0;

BOOL RunFileDialog(OPENFILENAMEA *ofn, bool save) {
  lastError = 0;
  if (!ofn) {
    lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAMEA)) {
    lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (ofn->Flags & ~kSupportedFlags) {
    SetLastError(ERROR_NOT_SUPPORTED);
    lastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  FileDialog d;
  if (ofn->lpstrCustomFilter) {
    // "text\0pattern\0" in nMaxCustFilter bytes; an empty pattern is not offered, only kept later.
    size_t textLen = strnlen(ofn->lpstrCustomFilter, ofn->nMaxCustFilter);
    if (textLen == 0 || textLen + 1 >= ofn->nMaxCustFilter) {
      lastError = CDERR_INITIALIZATION;
      return FALSE;
    }
    const char *pattern = ofn->lpstrCustomFilter + textLen + 1;
    size_t patternLen = strnlen(pattern, ofn->nMaxCustFilter - textLen - 1);
    if (patternLen == ofn->nMaxCustFilter - textLen - 1) {
      lastError = CDERR_INITIALIZATION;
      return FALSE;
    }
    if (patternLen > 0) {
      d.filters.push_back({std::string(ofn->lpstrCustomFilter, textLen), std::string(pattern, patternLen)});
      d.customShown = true;
    }
  }
  d.ofn = ofn;
  d.save = save;
  d.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  for (Filter &f : ParseFilters(ofn->lpstrFilter)) d.filters.push_back(std::move(f));
  d.savedDir = CurrentDir();
  user::DialogTemplateBuilder b = BuildTemplate(d.title, save, !(ofn->Flags & OFN_HIDEREADONLY));
  INT_PTR result = DialogBoxIndirectParam(GetModuleHandle(nullptr), b.Template(), ofn->hwndOwner,
                                          FileDialogProc, reinterpret_cast<LPARAM>(&d));
  // The current directory follows the user's moves unless OFN_NOCHANGEDIR asks to keep it.
  if ((ofn->Flags & OFN_NOCHANGEDIR) || !d.navigated) SetCurrentDirectory(d.savedDir.c_str());
  if (result == -1) {
    lastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  lastError = d.error;
  return result == IDOK;
}

}  // namespace
}  // namespace comdlg

extern "C" BOOL WINAPI GetOpenFileName(LPOPENFILENAMEA lpofn) {
  return comdlg::RunFileDialog(lpofn, false);
}

extern "C" BOOL WINAPI GetSaveFileName(LPOPENFILENAMEA lpofn) {
  return comdlg::RunFileDialog(lpofn, true);
}

extern "C" DWORD WINAPI CommDlgExtendedError(void) {
  return comdlg::lastError;
}
