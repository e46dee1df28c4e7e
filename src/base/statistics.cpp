#include "base/statistics.h"

#include <algorithm>

namespace zorvex {

thread_local Statistics_Record Statistics;

// Folds one record into another: the listed counters are summed, while the largest queue takes the
// maximum because it is a peak.
void add_statistics(Statistics_Record& total, const Statistics_Record& part)
{
    for (Statistics_Counter counter : SUMMED_STATISTICS) total.*counter += part.*counter;
    total.Largest_Slab_Queue = std::max(total.Largest_Slab_Queue, part.Largest_Slab_Queue);
}

}  // namespace zorvex
