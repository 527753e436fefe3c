// What the program asks the system about the process it runs in: its number,
// which no other running process has, and the local time.
#pragma once

#include <ctime>

namespace tarvek::platform {

// The number of this process; while it runs, no other process has it.
unsigned long process_id();

// The local date and time of `when` in the system's time zone.
std::tm local_time(std::time_t when);

}  // namespace tarvek::platform
