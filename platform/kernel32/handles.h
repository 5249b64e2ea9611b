// kernel32's handle table: find handles, processes and threads. A handle carries the slot's
// generation, so a closed handle is never taken for the object that reuses its slot.
#pragma once

#include <windows.h>

#include <memory>

namespace kernel32 {

enum class HandleKind { kFind, kProcess, kThread, kOpenedProcess };

// What a handle refers to. CloseHandle closes an object only if it says it may (find handles
// are closed by FindClose alone).
struct HandleObject {
  virtual ~HandleObject() = default;
  virtual bool ClosedByCloseHandle() const { return true; }
};

// Adds an object; returns its handle (never NULL nor INVALID_HANDLE_VALUE), or NULL when the
// table is full (ERROR_NOT_ENOUGH_MEMORY).
HANDLE AddHandle(HandleKind kind, std::shared_ptr<HandleObject> object);

// The object of a live handle of that kind, or null (the last error is then ERROR_INVALID_HANDLE).
HandleObject *LookupHandle(HANDLE h, HandleKind kind);
template <class T>
T *Lookup(HANDLE h, HandleKind kind) {
  return static_cast<T *>(LookupHandle(h, kind));
}

// The kind of a live handle; false (ERROR_INVALID_HANDLE) for a stale or unknown one.
bool KindOfHandle(HANDLE h, HandleKind *kind);

// Removes a handle; the object goes when its last handle does. False (ERROR_INVALID_HANDLE)
// when the handle is not live or of another kind.
bool RemoveHandle(HANDLE h, HandleKind kind);

}  // namespace kernel32
