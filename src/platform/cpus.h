// How many CPUs this process may run on.
#pragma once

namespace zorvex {

// The CPUs in the process's affinity mask (sched_getaffinity), so a batch job or a
// container counts what it was given; 1 when the mask cannot be read.
int available_cpu_count();

}  // namespace zorvex
