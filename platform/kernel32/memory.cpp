// Global and local memory blocks (the two families are one heap, as on the platform).
// GMEM_FIXED: the handle is the block's address. GMEM_MOVEABLE: the handle is a separate token
// with a lock count; the block moves only while unlocked (or when GMEM_MOVEABLE is passed to
// ReAlloc). A zero-byte moveable block, or one ReAlloc'ed to zero bytes, is "discarded": its
// handle lives on without memory. The obsolete 16-bit flags are accepted and ignored.
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <memory>
#include <unordered_map>

namespace {

constexpr UINT kIgnoredFlags =
    GMEM_NOCOMPACT | GMEM_NODISCARD | GMEM_DISCARDABLE | GMEM_SHARE | GMEM_LOWER | GMEM_NOTIFY;
constexpr UINT kAllocFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | kIgnoredFlags;

struct Block {
  bool moveable = false;
  bool discardable = false;
  void *data = nullptr;  // null while discarded
  size_t size = 0;
  unsigned lockCount = 0;
};

struct Heap {
  std::unordered_map<void *, std::unique_ptr<Block>> byHandle;  // fixed: handle == data
  std::unordered_map<void *, Block *> byData;                   // moveable blocks' addresses
};

Heap &TheHeap() {
  static Heap h;
  return h;
}

Block *Find(HGLOBAL h) {
  Heap &heap = TheHeap();
  auto it = heap.byHandle.find(h);
  if (h == nullptr || it == heap.byHandle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

// Memory of n bytes (at least one, so that every block has its own address).
void *Allocate(size_t n, bool zero) {
  return zero ? calloc(n ? n : 1, 1) : malloc(n ? n : 1);
}

HGLOBAL Alloc(UINT flags, SIZE_T bytes) {
  if (flags & ~kAllocFlags) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto block = std::make_unique<Block>();
  block->moveable = flags & GMEM_MOVEABLE;
  block->discardable = flags & GMEM_DISCARDABLE;
  block->size = bytes;
  if (!block->moveable || bytes != 0) {
    block->data = Allocate(bytes, flags & GMEM_ZEROINIT);
    if (!block->data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  Heap &heap = TheHeap();
  Block *b = block.get();
  if (!b->moveable) {
    heap.byHandle[b->data] = std::move(block);
    return b->data;
  }
  // A moveable block's handle is a token of its own: the address of its record.
  HGLOBAL handle = b;
  heap.byHandle[handle] = std::move(block);
  if (b->data) heap.byData[b->data] = b;
  return handle;
}

LPVOID Lock(HGLOBAL h) {
  Block *b = Find(h);
  if (!b) return nullptr;
  if (!b->moveable) return b->data;  // fixed blocks keep a lock count of zero
  if (!b->data) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  if (b->lockCount < GMEM_LOCKCOUNT) ++b->lockCount;
  return b->data;
}

BOOL Unlock(HGLOBAL h) {
  Block *b = Find(h);
  if (!b) return FALSE;
  if (!b->moveable) {
    SetLastError(NO_ERROR);  // nothing to unlock: the block is not locked afterwards
    return FALSE;
  }
  if (b->lockCount == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--b->lockCount > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

HGLOBAL Free(HGLOBAL h) {
  Block *b = Find(h);
  if (!b) return h;
  Heap &heap = TheHeap();
  if (b->moveable && b->data) heap.byData.erase(b->data);
  free(b->data);
  heap.byHandle.erase(h);
  return nullptr;
}

SIZE_T Size(HGLOBAL h) {
  Block *b = Find(h);
  if (!b) return 0;
  return b->data ? b->size : 0;
}

UINT Flags(HGLOBAL h) {
  Block *b = Find(h);
  if (!b) return GMEM_INVALID_HANDLE;
  UINT f = b->lockCount & GMEM_LOCKCOUNT;
  if (b->discardable) f |= GMEM_DISCARDABLE;
  if (b->moveable && !b->data) f |= GMEM_DISCARDED;
  return f;
}

HGLOBAL HandleOf(LPCVOID p) {
  Heap &heap = TheHeap();
  void *key = const_cast<void *>(p);
  if (auto it = heap.byData.find(key); it != heap.byData.end()) return it->second;
  if (auto it = heap.byHandle.find(key); p && it != heap.byHandle.end() && !it->second->moveable) return key;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HGLOBAL ReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
  if (flags & ~(kAllocFlags | GMEM_MODIFY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Block *b = Find(h);
  if (!b) return nullptr;
  Heap &heap = TheHeap();

  if (flags & GMEM_MODIFY) {
    // Attributes only: GMEM_MOVEABLE turns a fixed block into a moveable one with a new handle.
    if (flags & GMEM_DISCARDABLE) b->discardable = true;
    if ((flags & GMEM_MOVEABLE) && !b->moveable) {
      std::unique_ptr<Block> owned = std::move(heap.byHandle[h]);
      heap.byHandle.erase(h);
      owned->moveable = true;
      HGLOBAL handle = owned.get();
      heap.byData[owned->data] = owned.get();
      heap.byHandle[handle] = std::move(owned);
      return handle;
    }
    return h;
  }

  // Zero bytes with GMEM_MOVEABLE discards an unlocked moveable block.
  if (bytes == 0 && b->moveable && (flags & GMEM_MOVEABLE)) {
    if (b->lockCount > 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (b->data) heap.byData.erase(b->data);
    free(b->data);
    b->data = nullptr;
    b->size = 0;
    return h;
  }

  // The block may move if it is moveable and unlocked, or if the caller allows it.
  const bool mayMove = (b->moveable && b->lockCount == 0) || (flags & GMEM_MOVEABLE);
  const size_t old = b->data ? b->size : 0;
  if (bytes > old && !mayMove) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // growing would move a block that must stay put
    return nullptr;
  }
  void *data = b->data;
  if (bytes > old || !data) {
    data = realloc(b->data, bytes ? bytes : 1);
    if (!data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > old) memset(static_cast<char *>(data) + old, 0, bytes - old);
  }
  b->size = bytes;
  if (data == b->data) return h;

  if (b->moveable) {
    if (b->data) heap.byData.erase(b->data);
    heap.byData[data] = b;
    b->data = data;
    return h;
  }
  // A fixed block that moved has a new handle: its new address.
  std::unique_ptr<Block> owned = std::move(heap.byHandle[h]);
  heap.byHandle.erase(h);
  owned->data = data;
  heap.byHandle[data] = std::move(owned);
  return data;
}

// The local family's flags have the global values, except LMEM_DISCARDABLE (0x0F00).
UINT FromLocalFlags(UINT flags) {
  constexpr UINT kLocalDiscardable = 0x0F00;
  return (flags & kLocalDiscardable) ? (flags & ~kLocalDiscardable) | GMEM_DISCARDABLE : flags;
}

}  // namespace

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  return Alloc(uFlags, dwBytes);
}
extern "C" HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  return ReAlloc(hMem, dwBytes, uFlags);
}
extern "C" LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
  return Lock(hMem);
}
extern "C" BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
  return Unlock(hMem);
}
extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  return Free(hMem);
}
extern "C" SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
  return Size(hMem);
}
extern "C" UINT WINAPI GlobalFlags(HGLOBAL hMem) {
  return Flags(hMem);
}
extern "C" HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) {
  return HandleOf(pMem);
}

extern "C" HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return Alloc(FromLocalFlags(uFlags), uBytes);
}
extern "C" HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  return ReAlloc(hMem, uBytes, FromLocalFlags(uFlags));
}
extern "C" LPVOID WINAPI LocalLock(HLOCAL hMem) {
  return Lock(hMem);
}
extern "C" BOOL WINAPI LocalUnlock(HLOCAL hMem) {
  return Unlock(hMem);
}
extern "C" HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  return Free(hMem);
}
extern "C" SIZE_T WINAPI LocalSize(HLOCAL hMem) {
  return Size(hMem);
}
extern "C" UINT WINAPI LocalFlags(HLOCAL hMem) {
  UINT f = Flags(hMem);
  return (f & GMEM_DISCARDABLE) ? (f & ~GMEM_DISCARDABLE) | 0x0F00 : f;
}
extern "C" HLOCAL WINAPI LocalHandle(LPCVOID pMem) {
  return HandleOf(pMem);
}
