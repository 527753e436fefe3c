/*
 * Makes clocks that answer the real or a fixed local time, and takes the day to describe from the
 * environment, falling back to the real time when the variable is not set.
 */
#include "export/clock.h"

#include <cstdio>
#include <cstdlib>

#include "platform/process.h"

namespace tarvek {

std::tm local_now() { return platform::local_time(std::time(nullptr)); }

Clock fixed_clock(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return [t] { return t; };
}

namespace {

constexpr const char* kTodayHook = "TARVEK_TODAY";

}  // namespace

std::optional<std::tm> today_of_environment() {
  const char* hook = std::getenv(kTodayHook);
  if (hook == nullptr) return local_now();
  int y = 0, m = 0, d = 0;
  char rest = 0;
  // The last %c converts only when something follows the day: "2024-03-05" gives 3, "2024-03-05x"
  // gives 4 and "2024-03" gives 2, so just the first passes.
  if (std::sscanf(hook, "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
    return std::nullopt;
  return fixed_clock(y, m, d)();
}

std::string bad_today() {
  const char* hook = std::getenv(kTodayHook);
  return std::string(kTodayHook) + " '" + (hook != nullptr ? hook : "") + "' is not YYYY-MM-DD";
}

}  // namespace tarvek
