#include <sched.h>

#include <thread>

#include "platform/cores.h"

namespace tarvek::platform {

std::size_t usable_cores() {
#if defined(__linux__)
  // The affinity mask is what taskset, cgroups' cpusets and Slurm narrow.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

}  // namespace tarvek::platform
