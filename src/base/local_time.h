// Local date and time of day, as the log and the random generator's seeding read them.
#pragma once

#include <cstdint>

struct LocalTime {
  uint16_t year;    // full year, e.g. 2014
  uint16_t month;   // 1..12
  uint16_t day;     // 1..31
  uint16_t hour;    // 0..23
  uint16_t minute;  // 0..59
  uint16_t second;  // 0..59
};

// The current local date and time (or what the installed clock source says).
LocalTime GetLocalTime();

// Test seam: a fixed or scripted clock. nullptr restores the system clock.
using LocalTimeSource = LocalTime (*)();
void SetLocalTimeSource(LocalTimeSource source);
