// The handle table (see handles.h) and CloseHandle. A handle value is
// (generation << 18) | ((slot + 1) << 2): a multiple of four, as the platform's handles are.
#include "kernel32/handles.h"

#include <vector>

namespace kernel32 {
namespace {

constexpr size_t kMaxSlots = 65535;

struct Slot {
  uint32_t generation = 1;
  bool used = false;
  HandleKind kind = HandleKind::kFind;
  std::shared_ptr<HandleObject> object;
};

struct Table {
  std::vector<Slot> slots;
  std::vector<size_t> free;
};

Table &TheTable() {
  static Table t;
  return t;
}

Slot *Find(HANDLE h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v == 0 || (v & 3) != 0) return nullptr;
  size_t index = ((v >> 2) & 0xFFFF);
  uint64_t generation = v >> 18;
  if (index == 0) return nullptr;
  Table &t = TheTable();
  if (index > t.slots.size()) return nullptr;
  Slot &s = t.slots[index - 1];
  if (!s.used || s.generation != generation) return nullptr;
  return &s;
}

}  // namespace

HANDLE AddHandle(HandleKind kind, std::shared_ptr<HandleObject> object) {
  Table &t = TheTable();
  size_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    if (t.slots.size() >= kMaxSlots) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    t.slots.emplace_back();
    index = t.slots.size() - 1;
  }
  Slot &s = t.slots[index];
  s.used = true;
  s.kind = kind;
  s.object = std::move(object);
  uintptr_t v = (static_cast<uintptr_t>(s.generation) << 18) | ((index + 1) << 2);
  return reinterpret_cast<HANDLE>(v);
}

HandleObject *LookupHandle(HANDLE h, HandleKind kind) {
  Slot *s = Find(h);
  if (!s || s->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return s->object.get();
}

bool KindOfHandle(HANDLE h, HandleKind *kind) {
  Slot *s = Find(h);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *kind = s->kind;
  return true;
}

bool RemoveHandle(HANDLE h, HandleKind kind) {
  Slot *s = Find(h);
  if (!s || s->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  std::shared_ptr<HandleObject> last = std::move(s->object);
  s->used = false;
  // Generations stay within 32 bits and never 0, so no handle value is ever 0 or all ones.
  s->generation = s->generation == 0xFFFFFFFFu ? 1 : s->generation + 1;
  Table &t = TheTable();
  t.free.push_back(static_cast<size_t>(s - t.slots.data()));
  last.reset();  // after the table is consistent: the object's destructor may use it
  return true;
}

}  // namespace kernel32

using namespace kernel32;

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
  HandleKind kind;
  if (!KindOfHandle(hObject, &kind)) return FALSE;
  if (!LookupHandle(hObject, kind)->ClosedByCloseHandle()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return RemoveHandle(hObject, kind) ? TRUE : FALSE;
}
