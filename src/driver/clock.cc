/*
 * Supplies the local time, either read from the system or fixed by the caller.
 */
#include "driver/clock.h"

#include "platform/process.h"

namespace tarvek {

std::tm local_now() { return platform::local_time(std::time(nullptr)); }

Clock fixed_clock(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2. The
  // weekday and day of the year stay 0.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return [t] { return t; };
}

}  // namespace tarvek
