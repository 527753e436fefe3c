// What the program asks the system about the process it runs in: its number,
// which no other running process has, the local time, its arguments and its
// standard streams.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_text.h"

namespace tarvek::platform {

// The number of this process; while it runs, no other process has it.
unsigned long process_id();

// The local date and time of `when` in the system's time zone.
std::tm local_time(std::time_t when);

// The arguments the program was started with, after its own name, as UTF-8
// (Windows hands them over as UTF-16, whatever its code page); `argc` and
// `argv` are main's.
std::vector<std::string> program_arguments(int argc, char** argv);

// The system's own way of asking a program for help besides -h and --help:
// "/?" on Windows; none elsewhere, where "/?" is a path like any other.
#ifdef _WIN32
inline constexpr std::string_view kSystemHelpSwitch = "/?";
#else
inline constexpr std::string_view kSystemHelpSwitch = "";
#endif

// While it lives, standard output and error (std::cout, std::cerr) pass the
// program's bytes as they are to a file or a pipe, so that a line ends in
// "\n" on every system (Windows' text mode would write "\r\n"); a Windows
// console gets the text through the wide-character console call instead,
// whole lines at a time, so that it shows every character whatever its code
// page. Make one at the start of main, before anything is written, and keep
// it until the last output.
class StandardStreams {
 public:
  StandardStreams();
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

 private:
  std::unique_ptr<StreamRoute> out_, err_;
};

}  // namespace tarvek::platform
