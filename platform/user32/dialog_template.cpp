// dialog_template.cpp: reading and writing dialog templates in the classic binary form
// (DLGTEMPLATE / DLGITEMTEMPLATE, and the extended DLGTEMPLATEEX form on reading).
// Every read is checked against the template's size; nothing outside it is touched.
#include <cstring>
#include <utility>

#include "kernel32/byte_order.h"
#include "kernel32/utf8.h"
#include "user32/dialog_internal.h"

namespace user {

// ---- Reading ----

namespace {

// A bounds-checked cursor over the template. Offsets are from the template's start, which the
// alignment rules are relative to.
class Reader {
 public:
  Reader(const BYTE *data, size_t size) : data_(data), size_(size) {}
  bool Word(WORD *w) {
    if (pos_ > size_ || size_ - pos_ < 2) return false;
    *w = kernel32::ReadLe16(data_ + pos_);
    pos_ += 2;
    return true;
  }
  bool Dword(DWORD *d) {
    WORD lo, hi;
    if (!Word(&lo) || !Word(&hi)) return false;
    *d = lo | (static_cast<DWORD>(hi) << 16);
    return true;
  }
  bool Short(short *s) {
    WORD w;
    if (!Word(&w)) return false;
    *s = static_cast<short>(w);
    return true;
  }
  bool Byte(BYTE *b) {
    if (pos_ >= size_) return false;
    *b = data_[pos_++];
    return true;
  }
  // A zero-terminated UTF-16 string.
  bool String(std::string *out) {
    std::u16string text;
    WORD w;
    for (;;) {
      if (!Word(&w)) return false;
      if (w == 0) break;
      text.push_back(static_cast<char16_t>(w));
    }
    *out = kernel32::Utf16ToUtf8(text);
    return true;
  }
  // 0 = none, 0xFFFF + ordinal, or a string.
  bool NameOrOrdinal(TemplateName *name) {
    WORD first;
    if (!Word(&first)) return false;
    if (first == 0) return true;
    if (first == 0xFFFF) {
      name->isOrdinal = true;
      return Word(&name->ordinal);
    }
    pos_ -= 2;
    return String(&name->text);
  }
  bool Skip(size_t n) {
    if (n > size_ - pos_) return false;
    pos_ += n;
    return true;
  }
  bool AlignWord() { return pos_ % 2 == 0 || Skip(1); }
  // Items start on a DWORD boundary; the padding before one must lie inside the template.
  bool AlignDword() {
    size_t pad = (4 - pos_ % 4) % 4;
    return Skip(pad);
  }
  const BYTE *Here() const { return data_ + pos_; }

 private:
  const BYTE *data_;
  size_t size_;
  size_t pos_ = 0;
};

bool ReadItem(Reader &r, bool extended, DialogItem *item) {
  if (!r.AlignDword()) return false;
  if (extended) {
    if (!r.Dword(&item->helpId) || !r.Dword(&item->exStyle) || !r.Dword(&item->style)) return false;
  } else {
    if (!r.Dword(&item->style) || !r.Dword(&item->exStyle)) return false;
  }
  if (!r.Short(&item->x) || !r.Short(&item->y) || !r.Short(&item->cx) || !r.Short(&item->cy)) return false;
  if (extended) {
    if (!r.Dword(&item->id)) return false;
  } else {
    WORD id;
    if (!r.Word(&id)) return false;
    item->id = id;
  }
  if (!r.NameOrOrdinal(&item->className) || !r.NameOrOrdinal(&item->title)) return false;
  // The creation data: the classic form counts the size word in its size, the extended one not.
  const BYTE *at = r.Here();
  WORD size;
  if (!r.Word(&size)) return false;
  if (size != 0) {
    size_t body = extended ? size : (size >= 2 ? size - 2u : 0u);
    if (!extended && size < 2) return false;
    if (!r.Skip(body)) return false;
    item->creationData = at;
  }
  return true;
}

}  // namespace

bool ParseDialogTemplate(const void *data, size_t size, DialogTemplateInfo *out) {
  if (!data || !out) return false;
  *out = DialogTemplateInfo();
  Reader r(static_cast<const BYTE *>(data), size);
  WORD w0, w1;
  if (!r.Word(&w0) || !r.Word(&w1)) return false;
  WORD count;
  if (w1 == 0xFFFF) {
    // DLGTEMPLATEEX: dlgVer 1, signature 0xFFFF.
    if (w0 != 1) return false;
    out->extended = true;
    if (!r.Dword(&out->helpId) || !r.Dword(&out->exStyle) || !r.Dword(&out->style)) return false;
  } else {
    out->style = w0 | (static_cast<DWORD>(w1) << 16);
    if (!r.Dword(&out->exStyle)) return false;
  }
  if (!r.Word(&count)) return false;
  if (!r.Short(&out->x) || !r.Short(&out->y) || !r.Short(&out->cx) || !r.Short(&out->cy)) return false;
  if (!r.NameOrOrdinal(&out->menu) || !r.NameOrOrdinal(&out->className)) return false;
  if (!r.String(&out->title)) return false;
  if (out->style & DS_SETFONT) {
    out->hasFont = true;
    if (!r.Word(&out->pointSize)) return false;
    if (out->extended) {
      if (!r.Word(&out->weight) || !r.Byte(&out->italic) || !r.Byte(&out->charset)) return false;
    }
    if (!r.String(&out->faceName)) return false;
  }
  // Items are read one by one: a damaged count costs nothing before the data runs out.
  for (WORD i = 0; i < count; ++i) {
    DialogItem item;
    if (!ReadItem(r, out->extended, &item)) {
      out->items.clear();
      return false;
    }
    out->items.push_back(std::move(item));
  }
  return true;
}

const char *TemplateClassName(const TemplateName &name, std::string *storage) {
  if (!name.isOrdinal) {
    *storage = name.text;
    return storage->c_str();
  }
  switch (name.ordinal) {
    case 0x80:
      return "Button";
    case 0x81:
      return "Edit";
    case 0x82:
      return "Static";
    case 0x83:
      return "ListBox";
    case 0x84:
      return "ScrollBar";
    case 0x85:
      return "ComboBox";
    default:
      return nullptr;
  }
}

// ---- Writing ----

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, DWORD exStyle, short x, short y, short cx, short cy,
                                             const char *title, WORD pointSize, const char *faceName) {
  if (faceName)
    style |= DS_SETFONT;
  else
    style &= ~static_cast<DWORD>(DS_SETFONT);
  PutDword(style);
  PutDword(exStyle);
  countIndex_ = words_.size();
  PutWord(0);
  PutWord(static_cast<WORD>(x));
  PutWord(static_cast<WORD>(y));
  PutWord(static_cast<WORD>(cx));
  PutWord(static_cast<WORD>(cy));
  PutWord(0);  // no menu
  PutWord(0);  // the dialog class
  PutString(title);
  if (faceName) {
    PutWord(pointSize);
    PutString(faceName);
  }
}

void DialogTemplateBuilder::AddItem(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id,
                                    WORD classOrdinal, const char *className, const char *title,
                                    WORD titleOrdinal, const void *creationData, WORD creationSize) {
  AlignDword();
  PutDword(style);
  PutDword(exStyle);
  PutWord(static_cast<WORD>(x));
  PutWord(static_cast<WORD>(y));
  PutWord(static_cast<WORD>(cx));
  PutWord(static_cast<WORD>(cy));
  PutWord(id);
  if (classOrdinal) {
    PutWord(0xFFFF);
    PutWord(classOrdinal);
  } else {
    PutString(className);
  }
  if (titleOrdinal) {
    PutWord(0xFFFF);
    PutWord(titleOrdinal);
  } else {
    PutString(title);
  }
  if (creationData && creationSize) {
    PutWord(static_cast<WORD>(creationSize + 2));
    std::vector<WORD> body((creationSize + 1) / 2, 0);
    std::memcpy(body.data(), creationData, creationSize);
    words_.insert(words_.end(), body.begin(), body.end());
  } else {
    PutWord(0);
  }
  ++words_[countIndex_];
}

void DialogTemplateBuilder::PutDword(DWORD d) {
  PutWord(static_cast<WORD>(d & 0xFFFF));
  PutWord(static_cast<WORD>(d >> 16));
}

// Invalid UTF-8 is written as U+FFFD, as MultiByteToWideChar converts it.
void DialogTemplateBuilder::PutString(const char *utf8) {
  std::u16string text;
  if (utf8) kernel32::Utf8ToUtf16(utf8, strlen(utf8), &text, kernel32::InvalidUtf8::kReplace);
  for (char16_t c : text) PutWord(static_cast<WORD>(c));
  PutWord(0);
}

void DialogTemplateBuilder::AlignDword() {
  if (words_.size() % 2) PutWord(0);
}

}  // namespace user
