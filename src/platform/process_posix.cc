#include <unistd.h>

#include "platform/process.h"

namespace tarvek::platform {

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

std::tm local_time(std::time_t when) {
  std::tm out{};
  ::localtime_r(&when, &out);
  return out;
}

}  // namespace tarvek::platform
