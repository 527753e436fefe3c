#include <windows.h>

#include <bitset>
#include <thread>

#include "platform/cores.h"

namespace tarvek::platform {

std::size_t usable_cores() {
  // The process's affinity mask covers its processor group (at most 64
  // processors), which is where its threads run.
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0)
    return std::bitset<sizeof(DWORD_PTR) * 8>(process_mask).count();
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

}  // namespace tarvek::platform
