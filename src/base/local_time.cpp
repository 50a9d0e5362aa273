/*
 * Gives the local time as plain numbers, from the installed source or else the system clock.
 */
#include "base/local_time.h"

#include <ctime>

namespace {
LocalTimeSource g_source = nullptr;
}

void SetLocalTimeSource(LocalTimeSource source) { g_source = source; }

LocalTime GetLocalTime() {
  if (g_source) return g_source();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  LocalTime t;
  // tm counts years from 1900 and months from 0: 114 and 0 become 2014 and 1.
  t.year = static_cast<uint16_t>(tm.tm_year + 1900);
  t.month = static_cast<uint16_t>(tm.tm_mon + 1);
  t.day = static_cast<uint16_t>(tm.tm_mday);
  t.hour = static_cast<uint16_t>(tm.tm_hour);
  t.minute = static_cast<uint16_t>(tm.tm_min);
  t.second = static_cast<uint16_t>(tm.tm_sec);
  return t;
}
