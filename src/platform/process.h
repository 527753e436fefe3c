// What the program asks the system about the process it runs in: its number,
// which no other running process has, the local time, its arguments and its
// standard streams.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace tarvek::platform {

// The number of this process; while it runs, no other process has it.
unsigned long process_id();

// The local date and time of `when` in the system's time zone.
std::tm local_time(std::time_t when);

// The arguments the program was started with, after its own name, as UTF-8
// (Windows hands them over as UTF-16, whatever its code page); `argc` and
// `argv` are main's.
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes standard output and error pass the program's bytes as they are, so
// that a line ends in "\n" on every system (Windows' text mode would write
// "\r\n"). Call at the start of main, before anything is written.
void plain_standard_streams();

}  // namespace tarvek::platform
