// The local clock, injectable so that tests can run the scheduler and build
// documents for any date.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace tarvek {

using Clock = std::function<std::tm()>;

// The current local date and time.
std::tm local_now();

// A clock that always answers the given local time.
Clock fixed_clock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The day the read-only programs describe: the date in the environment
// variable TARVEK_TODAY (YYYY-MM-DD; a hook for the tests, which need a fixed
// date, never set in production) when it is set, else local_now(). nullopt
// when TARVEK_TODAY holds no such date; bad_today() then says so.
std::optional<std::tm> today_of_environment();
std::string bad_today();

}  // namespace tarvek
