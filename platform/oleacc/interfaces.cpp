// interfaces.cpp: the ATK interfaces beyond AtkObject: Component (where an object is, focus),
// Action (press, toggle: the control's own message is posted, never sent inside the bus call),
// Text and EditableText (edits and labels; offsets count characters of the UTF-8 text),
// Selection (list items), Value (scroll bars) and Window (signals only). Text attributes,
// character extents and bounded ranges are left out.
#include <windows.h>

#include <deque>
#include <string>

#include "oleacc/accessible.h"

namespace oleacc {
namespace {

Accessible *Of(gpointer obj) { return AsAccessible(ATK_OBJECT(obj)); }

HWND LiveWindow(gpointer obj) {
  Accessible *a = Of(obj);
  return a && !a->gone ? a->hwnd : nullptr;
}

// --- work for later -------------------------------------------------------------------------

struct Job {
  void (*fn)(HWND, WPARAM, LPARAM);
  HWND hwnd;
  WPARAM wParam;
  LPARAM lParam;
};
std::deque<Job> jobs;
guint jobSource = 0;

gboolean RunJobs(gpointer) {
  jobSource = 0;
  std::deque<Job> now;
  now.swap(jobs);
  for (const Job &j : now) j.fn(j.hwnd, j.wParam, j.lParam);
  return G_SOURCE_REMOVE;
}

// --- Component ------------------------------------------------------------------------------

void GetExtents(AtkComponent *component, gint *x, gint *y, gint *width, gint *height, AtkCoordType coords) {
  *x = *y = *width = *height = 0;
  Accessible *a = Of(component);
  if (!a || a->gone || !a->hwnd) return;
  RECT rc{};
  if (a->item >= 0) {
    if (SendMessage(a->hwnd, LB_GETITEMRECT, static_cast<WPARAM>(a->item), reinterpret_cast<LPARAM>(&rc)) == LB_ERR)
      return;
    MapWindowPoints(a->hwnd, nullptr, reinterpret_cast<POINT *>(&rc), 2);
  } else {
    GetWindowRect(a->hwnd, &rc);
  }
  if (coords != ATK_XY_SCREEN) {
    // Relative to the top-level window the object is in.
    RECT top{};
    GetWindowRect(GetAncestor(a->hwnd, GA_ROOT), &top);
    OffsetRect(&rc, -top.left, -top.top);
  }
  *x = rc.left;
  *y = rc.top;
  *width = rc.right - rc.left;
  *height = rc.bottom - rc.top;
}

void FocusLater(HWND hwnd, WPARAM, LPARAM) {
  if (!IsWindow(hwnd)) return;
  SetActiveWindow(GetAncestor(hwnd, GA_ROOT));
  SetFocus(hwnd);
}

gboolean GrabFocus(AtkComponent *component) {
  HWND h = LiveWindow(component);
  if (!h || Of(component)->item >= 0 || !IsWindowEnabled(h)) return FALSE;
  Later(FocusLater, h, 0, 0);
  return TRUE;
}

AtkLayer GetLayer(AtkComponent *component) {
  Accessible *a = Of(component);
  return a && (a->kind == Kind::Frame || a->kind == Kind::Dialog || a->kind == Kind::Alert) ? ATK_LAYER_WINDOW
                                                                                            : ATK_LAYER_WIDGET;
}

void InitComponent(gpointer iface, gpointer) {
  auto *i = static_cast<AtkComponentIface *>(iface);
  i->get_extents = GetExtents;
  i->grab_focus = GrabFocus;
  i->get_layer = GetLayer;
}

// --- Action ---------------------------------------------------------------------------------

const char *ActionName(const Accessible *a) {
  switch (a->kind) {
    case Kind::CheckBox: return "toggle";
    case Kind::ComboBox: return "press";
    default: return "press";
  }
}

gint GetNActions(AtkAction *action) { return LiveWindow(action) ? 1 : 0; }

gboolean DoAction(AtkAction *action, gint i) {
  HWND h = LiveWindow(action);
  if (!h || i != 0 || !IsWindowEnabled(h)) return FALSE;
  if (Of(action)->kind == Kind::ComboBox)
    return PostMessage(h, CB_SHOWDROPDOWN, SendMessage(h, CB_GETDROPPEDSTATE, 0, 0) ? FALSE : TRUE, 0);
  return PostMessage(h, BM_CLICK, 0, 0);
}

const gchar *GetActionName(AtkAction *action, gint i) {
  Accessible *a = Of(action);
  return a && i == 0 ? ActionName(a) : nullptr;
}

// "<Alt>x" for a button whose text marks x, a combo box whose label does.
const gchar *GetKeybinding(AtkAction *action, gint i) {
  HWND h = LiveWindow(action);
  if (!h || i != 0) return nullptr;
  char mnemonic = 0;
  if (Of(action)->kind == Kind::ComboBox) {  // its text is what was typed: the label marks it
    if (HWND label = LabelOf(h)) StripMnemonic(WindowText(label), &mnemonic);
  } else {
    StripMnemonic(WindowText(h), &mnemonic);
  }
  if (!mnemonic) return nullptr;
  static gchar binding[16];
  g_snprintf(binding, sizeof binding, "<Alt>%c", g_ascii_tolower(mnemonic));
  return binding;
}

void InitAction(gpointer iface, gpointer) {
  auto *i = static_cast<AtkActionIface *>(iface);
  i->do_action = DoAction;
  i->get_n_actions = GetNActions;
  i->get_name = GetActionName;
  i->get_keybinding = GetKeybinding;
}

// --- Text -----------------------------------------------------------------------------------

std::string TextOf(gpointer obj) {
  HWND h = LiveWindow(obj);
  if (!h) return "";
  Accessible *a = Of(obj);
  std::string text = WindowText(h);
  return a->kind == Kind::Label && !(GetWindowLong(h, GWL_STYLE) & SS_NOPREFIX) ? StripMnemonic(text, nullptr) : text;
}

glong Length(const std::string &s) { return g_utf8_strlen(s.c_str(), static_cast<gssize>(s.size())); }

// Clamps a character range; -1 as the end means the end.
gchar *Slice(const std::string &s, gint start, gint end) {
  glong n = Length(s);
  if (end < 0 || end > n) end = static_cast<gint>(n);
  if (start < 0) start = 0;
  if (start > end) start = end;
  return g_utf8_substring(s.c_str(), start, end);
}

gchar *GetText(AtkText *text, gint start, gint end) { return Slice(TextOf(text), start, end); }

gint GetCharacterCount(AtkText *text) { return static_cast<gint>(Length(TextOf(text))); }

gunichar GetCharacterAt(AtkText *text, gint offset) {
  std::string s = TextOf(text);
  if (offset < 0 || offset >= Length(s)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(s.c_str(), offset));
}

// Bytes to characters and back, over the window's text.
gint CharOffset(const std::string &s, LRESULT bytes) {
  size_t b = std::min(static_cast<size_t>(bytes < 0 ? 0 : bytes), s.size());
  return static_cast<gint>(g_utf8_strlen(s.c_str(), static_cast<gssize>(b)));
}

LRESULT ByteOffset(const std::string &s, gint chars) {
  glong n = Length(s);
  if (chars < 0 || chars > n) chars = static_cast<gint>(n);
  return g_utf8_offset_to_pointer(s.c_str(), chars) - s.c_str();
}

bool EditSelection(gpointer obj, gint *start, gint *end) {
  HWND h = LiveWindow(obj);
  if (!h || Of(obj)->kind != Kind::Edit) return false;
  DWORD from = 0, to = 0;
  SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  std::string s = WindowText(h);
  *start = CharOffset(s, from);
  *end = CharOffset(s, to);
  return true;
}

gint GetCaretOffset(AtkText *text) {
  gint start = 0, end = 0;
  return EditSelection(text, &start, &end) ? end : 0;
}

gint GetNSelections(AtkText *text) {
  gint start = 0, end = 0;
  return EditSelection(text, &start, &end) && start != end ? 1 : 0;
}

gchar *GetSelection(AtkText *text, gint num, gint *start, gint *end) {
  *start = *end = 0;
  if (num != 0 || !EditSelection(text, start, end) || *start == *end) return nullptr;
  return Slice(TextOf(text), *start, *end);
}

void SelectLater(HWND hwnd, WPARAM from, LPARAM to) {
  if (!IsWindow(hwnd)) return;
  std::string s = WindowText(hwnd);
  SendMessage(hwnd, EM_SETSEL, static_cast<WPARAM>(ByteOffset(s, static_cast<gint>(from))),
              ByteOffset(s, static_cast<gint>(to)));
}

gboolean SetSelection(AtkText *text, gint num, gint start, gint end) {
  HWND h = LiveWindow(text);
  if (!h || num != 0 || Of(text)->kind != Kind::Edit) return FALSE;
  Later(SelectLater, h, static_cast<WPARAM>(start), end);
  return TRUE;
}

gboolean AddSelection(AtkText *text, gint start, gint end) { return SetSelection(text, 0, start, end); }
gboolean RemoveSelection(AtkText *text, gint num) {
  gint caret = GetCaretOffset(text);
  return SetSelection(text, num, caret, caret);
}
gboolean SetCaretOffset(AtkText *text, gint offset) { return SetSelection(text, 0, offset, offset); }

bool IsWordChar(gunichar c) { return g_unichar_isalnum(c) || c == '_'; }

// Characters, words, and the whole text as its only line, sentence and paragraph.
gchar *GetStringAtOffset(AtkText *text, gint offset, AtkTextGranularity granularity, gint *start, gint *end) {
  std::string s = TextOf(text);
  gint n = static_cast<gint>(Length(s));
  *start = *end = 0;
  if (offset < 0 || offset > n) return nullptr;
  switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
      *start = offset;
      *end = std::min(offset + 1, n);
      break;
    case ATK_TEXT_GRANULARITY_WORD: {
      std::u32string wide;
      for (const char *p = s.c_str(); *p; p = g_utf8_next_char(p)) wide += g_utf8_get_char(p);
      gint b = offset, e = offset;
      while (b > 0 && IsWordChar(wide[static_cast<size_t>(b - 1)])) --b;
      while (e < n && IsWordChar(wide[static_cast<size_t>(e)])) ++e;
      while (e < n && !IsWordChar(wide[static_cast<size_t>(e)])) ++e;  // a word takes the gap after it
      *start = b;
      *end = e;
      break;
    }
    default:
      *start = 0;
      *end = n;
      break;
  }
  return Slice(s, *start, *end);
}

void InitText(gpointer iface, gpointer) {
  auto *i = static_cast<AtkTextIface *>(iface);
  i->get_text = GetText;
  i->get_character_count = GetCharacterCount;
  i->get_character_at_offset = GetCharacterAt;
  i->get_caret_offset = GetCaretOffset;
  i->get_n_selections = GetNSelections;
  i->get_selection = GetSelection;
  i->add_selection = AddSelection;
  i->remove_selection = RemoveSelection;
  i->set_selection = SetSelection;
  i->set_caret_offset = SetCaretOffset;
  i->get_string_at_offset = GetStringAtOffset;
}

// --- EditableText ---------------------------------------------------------------------------

// The text travels in lParam, owned by the job.
void SetTextLater(HWND hwnd, WPARAM, LPARAM text) {
  if (IsWindow(hwnd)) SetWindowText(hwnd, reinterpret_cast<const char *>(text));
  g_free(reinterpret_cast<gchar *>(text));
}

// Replaces characters [from, from + count) by the text (wParam packs from and count).
void ReplaceLater(HWND hwnd, WPARAM range, LPARAM text) {
  if (IsWindow(hwnd)) {
    std::string s = WindowText(hwnd);
    gint from = static_cast<gint>(range & 0xFFFFFFFF), count = static_cast<gint>(range >> 32);
    SendMessage(hwnd, EM_SETSEL, static_cast<WPARAM>(ByteOffset(s, from)), ByteOffset(s, from + count));
    SendMessage(hwnd, EM_REPLACESEL, TRUE, text);
  }
  g_free(reinterpret_cast<gchar *>(text));
}

bool Editable(gpointer obj) {
  HWND h = LiveWindow(obj);
  return h && IsWindowEnabled(h) && !(GetWindowLong(h, GWL_STYLE) & ES_READONLY);
}

WPARAM Range(gint from, gint count) {
  return static_cast<WPARAM>(static_cast<uint32_t>(std::max(from, 0))) |
         (static_cast<WPARAM>(static_cast<uint32_t>(std::max(count, 0))) << 32);
}

void SetTextContents(AtkEditableText *text, const gchar *string) {
  if (Editable(text)) Later(SetTextLater, LiveWindow(text), 0, reinterpret_cast<LPARAM>(g_strdup(string ? string : "")));
}

void InsertText(AtkEditableText *text, const gchar *string, gint length, gint *position) {
  if (!Editable(text) || !string || !position) return;
  gchar *copy = length < 0 ? g_strdup(string) : g_strndup(string, static_cast<gsize>(length));
  Later(ReplaceLater, LiveWindow(text), Range(*position, 0), reinterpret_cast<LPARAM>(copy));
  *position += static_cast<gint>(g_utf8_strlen(copy, -1));
}

void DeleteText(AtkEditableText *text, gint start, gint end) {
  if (!Editable(text) || end <= start) return;
  Later(ReplaceLater, LiveWindow(text), Range(start, end - start), reinterpret_cast<LPARAM>(g_strdup("")));
}

void InitEditableText(gpointer iface, gpointer) {
  auto *i = static_cast<AtkEditableTextIface *>(iface);
  i->set_text_contents = SetTextContents;
  i->insert_text = InsertText;
  i->delete_text = DeleteText;
}

// --- Selection (list items) -----------------------------------------------------------------

bool Multiple(HWND list) { return (GetWindowLong(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// The index of the n-th selected item, or -1.
int NthSelected(HWND list, gint n) {
  if (!Multiple(list)) {
    LRESULT cur = SendMessage(list, LB_GETCURSEL, 0, 0);
    return n == 0 && cur >= 0 ? static_cast<int>(cur) : -1;
  }
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i)
    if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 && n-- == 0) return i;
  return -1;
}

gboolean AddListSelection(AtkSelection *selection, gint i) {
  HWND list = LiveWindow(selection);
  if (!list || i < 0 || i >= SendMessage(list, LB_GETCOUNT, 0, 0)) return FALSE;
  return Multiple(list) ? PostMessage(list, LB_SETSEL, TRUE, i) : PostMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

gboolean ClearListSelection(AtkSelection *selection) {
  HWND list = LiveWindow(selection);
  if (!list) return FALSE;
  return Multiple(list) ? PostMessage(list, LB_SETSEL, FALSE, -1) : PostMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

AtkObject *RefListSelection(AtkSelection *selection, gint n) {
  HWND list = LiveWindow(selection);
  int index = list ? NthSelected(list, n) : -1;
  return index < 0 ? nullptr : static_cast<AtkObject *>(g_object_ref(&ItemObject(list, index)->parent));
}

gint GetListSelectionCount(AtkSelection *selection) {
  HWND list = LiveWindow(selection);
  if (!list) return 0;
  if (!Multiple(list)) return SendMessage(list, LB_GETCURSEL, 0, 0) >= 0 ? 1 : 0;
  LRESULT n = SendMessage(list, LB_GETSELCOUNT, 0, 0);
  return n > 0 ? static_cast<gint>(n) : 0;
}

gboolean IsListChildSelected(AtkSelection *selection, gint i) {
  HWND list = LiveWindow(selection);
  return list && SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0;
}

gboolean RemoveListSelection(AtkSelection *selection, gint n) {
  HWND list = LiveWindow(selection);
  int index = list ? NthSelected(list, n) : -1;
  if (index < 0) return FALSE;
  return Multiple(list) ? PostMessage(list, LB_SETSEL, FALSE, index) : PostMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

gboolean SelectAllList(AtkSelection *selection) {
  HWND list = LiveWindow(selection);
  return list && Multiple(list) && PostMessage(list, LB_SETSEL, TRUE, -1);
}

void InitSelection(gpointer iface, gpointer) {
  auto *i = static_cast<AtkSelectionIface *>(iface);
  i->add_selection = AddListSelection;
  i->clear_selection = ClearListSelection;
  i->ref_selection = RefListSelection;
  i->get_selection_count = GetListSelectionCount;
  i->is_child_selected = IsListChildSelected;
  i->remove_selection = RemoveListSelection;
  i->select_all_selection = SelectAllList;
}

// --- Value (scroll bars) --------------------------------------------------------------------

SCROLLINFO ScrollInfo(gpointer obj) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (HWND h = LiveWindow(obj)) GetScrollInfo(h, SB_CTL, &si);
  return si;
}

void GetValueAndText(AtkValue *value, gdouble *current, gchar **text) {
  if (current) *current = ScrollInfo(value).nPos;
  if (text) *text = nullptr;
}

AtkRange *GetRange(AtkValue *value) {
  SCROLLINFO si = ScrollInfo(value);
  int top = si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0);
  return atk_range_new(si.nMin, std::max(top, si.nMin), nullptr);
}

gdouble GetIncrement(AtkValue *) { return 1; }

void InitValue(gpointer iface, gpointer) {
  auto *i = static_cast<AtkValueIface *>(iface);
  i->get_value_and_text = GetValueAndText;
  i->get_range = GetRange;
  i->get_increment = GetIncrement;
}

void AddOne(GType type, GType iface, GInterfaceInitFunc init) {
  GInterfaceInfo info{init, nullptr, nullptr};
  g_type_add_interface_static(type, iface, &info);
}

}  // namespace

void Later(void (*fn)(HWND, WPARAM, LPARAM), HWND hwnd, WPARAM wParam, LPARAM lParam) {
  jobs.push_back(Job{fn, hwnd, wParam, lParam});
  if (!jobSource) jobSource = g_idle_add(RunJobs, nullptr);
}

void AddInterfaces(GType type, unsigned interfaces) {
  if (interfaces & kComponent) AddOne(type, ATK_TYPE_COMPONENT, InitComponent);
  if (interfaces & kAction) AddOne(type, ATK_TYPE_ACTION, InitAction);
  if (interfaces & kText) AddOne(type, ATK_TYPE_TEXT, InitText);
  if (interfaces & kEditableText) AddOne(type, ATK_TYPE_EDITABLE_TEXT, InitEditableText);
  if (interfaces & kSelection) AddOne(type, ATK_TYPE_SELECTION, InitSelection);
  if (interfaces & kValue) AddOne(type, ATK_TYPE_VALUE, InitValue);
  if (interfaces & kWindow) AddOne(type, ATK_TYPE_WINDOW, nullptr);
}

}  // namespace oleacc
