// dialog_template_fuzz.cpp: libFuzzer target for the dialog template reader. The input is read
// as a template of exactly its size (classic or extended); what it yields is walked, and a
// template rebuilt from it must read back the same.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "user32/dialog_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);  // exactly the input's size, for the sanitizer
  user::DialogTemplateInfo info;
  if (!user::ParseDialogTemplate(bytes.data(), bytes.size(), &info)) return 0;
  // Creation data must lie inside the input, with the size it states.
  for (const user::DialogItem &item : info.items) {
    if (!item.creationData) continue;
    const uint8_t *p = item.creationData;
    if (p < bytes.data() || p + 2 > bytes.data() + bytes.size()) std::abort();
    size_t stated = p[0] | (p[1] << 8);
    size_t body = info.extended ? stated : stated - 2;
    if (p + 2 + body > bytes.data() + bytes.size()) std::abort();
  }
  // A classic template without a menu or class, rebuilt, reads back the same fields.
  if (info.extended || info.menu.isOrdinal || !info.menu.text.empty() || info.className.isOrdinal ||
      !info.className.text.empty())
    return 0;
  user::DialogTemplateBuilder builder(info.style, info.exStyle, info.x, info.y, info.cx, info.cy,
                                      info.title.c_str(), info.pointSize,
                                      info.hasFont ? info.faceName.c_str() : nullptr);
  for (const user::DialogItem &item : info.items) {
    if (item.className.isOrdinal == false && item.className.text.empty()) return 0;  // not writable
    builder.AddItem(item.style, item.exStyle, item.x, item.y, item.cx, item.cy, static_cast<WORD>(item.id),
                    item.className.isOrdinal ? item.className.ordinal : 0, item.className.text.c_str(),
                    item.title.text.c_str(), item.title.isOrdinal ? item.title.ordinal : 0);
  }
  user::DialogTemplateInfo again;
  if (!user::ParseDialogTemplate(builder.Template(), builder.Size(), &again)) std::abort();
  if (again.items.size() != info.items.size() || again.style != info.style || again.title != info.title)
    std::abort();
  return 0;
}
