#include <unistd.h>

#include "platform/process.h"

namespace tarvek::platform {

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

std::tm local_time(std::time_t when) {
  std::tm out{};
  ::localtime_r(&when, &out);
  return out;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// POSIX streams have no text mode, and a terminal takes the UTF-8 bytes.
StandardStreams::StandardStreams() = default;
StandardStreams::~StandardStreams() = default;

}  // namespace tarvek::platform
