// Time: the system time (UTC) and local time, the tick count, Sleep, FILETIME to SYSTEMTIME.
#include <errno.h>
#include <time.h>
#include <unistd.h>
#include <windows.h>

namespace {

void FromTm(const struct tm &t, long nanoseconds, LPSYSTEMTIME st) {
  st->wYear = static_cast<WORD>(t.tm_year + 1900);
  st->wMonth = static_cast<WORD>(t.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  st->wDay = static_cast<WORD>(t.tm_mday);
  st->wHour = static_cast<WORD>(t.tm_hour);
  st->wMinute = static_cast<WORD>(t.tm_min);
  st->wSecond = static_cast<WORD>(t.tm_sec > 59 ? 59 : t.tm_sec);  // no leap second on the platform
  st->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

// The current time, in UTC or in the local time zone.
void Now(bool local, LPSYSTEMTIME out) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm t;
  if (local)
    localtime_r(&now.tv_sec, &t);
  else
    gmtime_r(&now.tv_sec, &t);
  FromTm(t, now.tv_nsec, out);
}

}  // namespace

extern "C" void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  Now(false, lpSystemTime);
}

extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  Now(true, lpSystemTime);
}

extern "C" DWORD WINAPI GetTickCount(void) {
  // Milliseconds since the system started, time asleep included; wraps around after 49.7
  // days, as documented.
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

extern "C" void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == INFINITE) {
    for (;;) pause();
  }
  timespec left{static_cast<time_t>(dwMilliseconds / 1000),
                static_cast<long>(dwMilliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

extern "C" BOOL WINAPI FileTimeToSystemTime(const FILETIME *lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ticks = (static_cast<uint64_t>(lpFileTime->dwHighDateTime) << 32) | lpFileTime->dwLowDateTime;
  if (ticks >= 0x8000000000000000ull) {  // documented: the value must be less than this
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ms = ticks / 10000;
  uint64_t days = ms / 86400000u;
  uint64_t msOfDay = ms % 86400000u;

  // Civil date from days since 1601-01-01 (a Monday), in 400-year cycles of the Gregorian calendar.
  uint64_t cycles = days / 146097, rest = days % 146097;
  uint64_t centuries = rest / 36524;
  if (centuries == 4) centuries = 3;  // the cycle's last day
  rest -= centuries * 36524;
  uint64_t quads = rest / 1461;
  rest -= quads * 1461;
  uint64_t years = rest / 365;
  if (years == 4) years = 3;
  rest -= years * 365;
  uint64_t year = 1601 + cycles * 400 + centuries * 100 + quads * 4 + years;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  for (; month < 12; ++month) {
    uint64_t len = static_cast<uint64_t>(kMonthDays[month] + (month == 1 && leap ? 1 : 0));
    if (rest < len) break;
    rest -= len;
  }
  lpSystemTime->wYear = static_cast<WORD>(year);
  lpSystemTime->wMonth = static_cast<WORD>(month + 1);
  lpSystemTime->wDay = static_cast<WORD>(rest + 1);
  lpSystemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  lpSystemTime->wHour = static_cast<WORD>(msOfDay / 3600000u);
  lpSystemTime->wMinute = static_cast<WORD>(msOfDay / 60000u % 60);
  lpSystemTime->wSecond = static_cast<WORD>(msOfDay / 1000u % 60);
  lpSystemTime->wMilliseconds = static_cast<WORD>(msOfDay % 1000);
  return TRUE;
}
