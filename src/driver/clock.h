// The local clock, injectable so that tests can run the scheduler and build
// documents for any date.
#pragma once

#include <ctime>
#include <functional>

namespace tarvek {

using Clock = std::function<std::tm()>;

// The current local date and time.
std::tm local_now();

// A clock that always answers the given local time.
Clock fixed_clock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace tarvek
