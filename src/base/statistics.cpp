#include "base/statistics.h"

#include <algorithm>
#include <limits>

namespace zorvex {

constinit thread_local Statistics_Record Statistics;

namespace {

// The counters are never negative; a sum past the range of long stays at its largest
// value instead of wrapping into a negative count.
long saturated_sum(long a, long b)
{
    long sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<long>::max() : sum;
}

}  // namespace

void add_statistics(Statistics_Record& total, const Statistics_Record& part)
{
    for (Statistics_Counter counter : SUMMED_STATISTICS)
        total.*counter = saturated_sum(total.*counter, part.*counter);
    total.Largest_Slab_Queue = std::max(total.Largest_Slab_Queue, part.Largest_Slab_Queue);
}

}  // namespace zorvex
