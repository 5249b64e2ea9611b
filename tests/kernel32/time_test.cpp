// FILETIME to SYSTEMTIME, and the clocks.
#include <gtest/gtest.h>
#include <time.h>
#include <windows.h>

namespace {

FILETIME Ticks(uint64_t t) {
  return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

TEST(TimeTest, FileTimeToSystemTime) {
  struct Case {
    uint64_t ticks;
    SYSTEMTIME want;  // year, month, day of week, day, hour, minute, second, milliseconds
  } cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},                             // a Monday
      {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},         // a Thursday
      {125963012967890000ull, {2000, 2, 2, 29, 12, 34, 56, 789}},   // a leap day
      {133801631999999999ull, {2024, 12, 2, 31, 23, 59, 59, 999}},  // the last day of a leap year
      {0x7FFFFFFFFFFFFFFFull, {30828, 9, 4, 14, 2, 48, 5, 477}},    // the largest allowed
  };
  for (const Case &c : cases) {
    FILETIME ft = Ticks(c.ticks);
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.ticks;
    EXPECT_EQ(st.wYear, c.want.wYear) << c.ticks;
    EXPECT_EQ(st.wMonth, c.want.wMonth) << c.ticks;
    EXPECT_EQ(st.wDayOfWeek, c.want.wDayOfWeek) << c.ticks;
    EXPECT_EQ(st.wDay, c.want.wDay) << c.ticks;
    EXPECT_EQ(st.wHour, c.want.wHour) << c.ticks;
    EXPECT_EQ(st.wMinute, c.want.wMinute) << c.ticks;
    EXPECT_EQ(st.wSecond, c.want.wSecond) << c.ticks;
    EXPECT_EQ(st.wMilliseconds, c.want.wMilliseconds) << c.ticks;
  }
  FILETIME tooBig = Ticks(0x8000000000000000ull);
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&tooBig, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(TimeTest, SystemTimeIsUtcNow) {
  time_t before = time(nullptr);
  SYSTEMTIME st;
  GetSystemTime(&st);
  time_t after = time(nullptr);
  struct tm a, b;
  gmtime_r(&before, &a);
  gmtime_r(&after, &b);
  // The clock may pass an hour between the two readings: the result is one of them.
  auto same = [&](const struct tm &t) {
    return st.wYear == t.tm_year + 1900 && st.wMonth == t.tm_mon + 1 && st.wDay == t.tm_mday &&
           st.wHour == t.tm_hour && st.wDayOfWeek == t.tm_wday;
  };
  EXPECT_TRUE(same(a) || same(b));
  EXPECT_LT(st.wMilliseconds, 1000);
}

TEST(TimeTest, SleepWaitsAtLeastAsLongAsAsked) {
  DWORD t1 = GetTickCount();
  Sleep(20);
  DWORD t2 = GetTickCount();
  EXPECT_GE(t2 - t1, 20u);  // a lower bound only: the tick count never runs behind a sleep
}

}  // namespace
