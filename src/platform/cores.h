// How many processors the program may run on: those of the machine that the
// process is allowed to use (a CPU set from taskset, a container's or a job
// runner's allotment), which is how many threads can work at once.
#pragma once

#include <cstddef>

namespace tarvek::platform {

// The processors this process may run on, at least 1; never fails (when the
// system cannot tell, the machine's count, else 1).
std::size_t usable_cores();

}  // namespace tarvek::platform
