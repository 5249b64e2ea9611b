// Global and local memory: fixed and moveable blocks, lock counts, resizing, discarding.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

namespace {

TEST(MemoryTest, FixedBlockIsItsOwnAddress) {
  HGLOBAL h = GlobalAlloc(GPTR, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);  // fixed blocks keep a lock count of zero
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<char *>(h)[i], 0) << i;
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_EQ(GlobalHandle(h), h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);  // a freed handle is no longer known
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(MemoryTest, MoveableBlockCountsLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 100);
  ASSERT_NE(h, nullptr);
  char *p = static_cast<char *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void *>(p), h);  // the handle is not the address
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  SetLastError(12345);
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked: zero with NO_ERROR
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));  // not locked any more
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_INVALID_HANDLE));
}

TEST(MemoryTest, ReAllocKeepsContentsAndZeroesGrowth) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);
  HGLOBAL h2 = GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT);
  ASSERT_EQ(h2, h);  // a moveable block keeps its handle when it moves
  const char *p = static_cast<const char *>(GlobalLock(h));
  EXPECT_EQ(memcmp(p, "abcd", 4), 0);
  EXPECT_EQ(p[4], 0);
  EXPECT_EQ(p[(1 << 20) - 1], 0);
  EXPECT_EQ(GlobalSize(h), static_cast<SIZE_T>(1 << 20));
  // Locked, it may not move unless GMEM_MOVEABLE is given.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 22, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalReAlloc(h, 1 << 22, GMEM_MOVEABLE), h);
  const char *moved = static_cast<const char *>(GlobalLock(h));
  EXPECT_EQ(memcmp(moved, "abcd", 4), 0);
  GlobalUnlock(h);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(MemoryTest, DiscardedBlocks) {
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);  // zero bytes: a discarded block
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalLock(empty), nullptr);
  EXPECT_EQ(GlobalFlags(empty) & GMEM_DISCARDED, static_cast<UINT>(GMEM_DISCARDED));
  ASSERT_EQ(GlobalReAlloc(empty, 8, 0), empty);  // gets memory again
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalUnlock(empty);
  EXPECT_EQ(GlobalReAlloc(empty, 0, GMEM_MOVEABLE), empty);  // discarded again
  EXPECT_EQ(GlobalSize(empty), 0u);
  GlobalFree(empty);
}

TEST(MemoryTest, FixedToMoveableAndLocalFamily) {
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
  strcpy(static_cast<char *>(fixed), "fixed");
  HGLOBAL moveable = GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE);
  ASSERT_NE(moveable, nullptr);
  EXPECT_NE(moveable, fixed);
  EXPECT_STREQ(static_cast<char *>(GlobalLock(moveable)), "fixed");
  EXPECT_EQ(GlobalLock(moveable), fixed);  // same memory, now behind a handle
  GlobalFree(moveable);

  HLOCAL l = LocalAlloc(LHND, 10);
  ASSERT_NE(l, nullptr);
  EXPECT_NE(LocalLock(l), nullptr);
  EXPECT_EQ(LocalFlags(l) & 0xFF, 1u);
  EXPECT_FALSE(LocalUnlock(l));
  EXPECT_EQ(LocalSize(l), 10u);
  EXPECT_EQ(LocalFree(l), nullptr);
  EXPECT_EQ(LocalFree(l), l);                     // failure returns the handle
  EXPECT_EQ(GlobalAlloc(0x1000000, 1), nullptr);  // an unknown flag
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
