// Local date and time on Windows: the system's GetLocalTime.
#include <windows.h>

#include "base/local_time.h"

namespace {
LocalTimeSource g_source = nullptr;
}

void SetLocalTimeSource(LocalTimeSource source) {
  g_source = source;
}

LocalTime GetLocalTime() {
  if (g_source) return g_source();
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  LocalTime t;
  t.year = now.wYear;
  t.month = now.wMonth;
  t.day = now.wDay;
  t.hour = now.wHour;
  t.minute = now.wMinute;
  t.second = now.wSecond;
  return t;
}
