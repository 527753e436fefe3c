#include <windows.h>

#include "platform/process.h"

namespace tarvek::platform {

unsigned long process_id() { return GetCurrentProcessId(); }

std::tm local_time(std::time_t when) {
  std::tm out{};
  ::localtime_s(&out, &when);
  return out;
}

}  // namespace tarvek::platform
