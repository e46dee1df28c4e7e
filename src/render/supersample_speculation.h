// The tracing threads' work items: a row's centre samples, and the supersamples the
// decision scan is likely to ask for, traced ahead of it.
#pragma once

#include <atomic>
#include <vector>

#include "render/decision_scan.h"
#include "render/row_slot.h"

namespace zorvex {

// The rows beside a slot's row whose centres are in (null where the row is not traced:
// above the first traced row, or below the last row).
struct Row_Neighbours {
    const Row_Slot* upper = nullptr;
    const Row_Slot* lower = nullptr;
};

// Each traces on this thread and answers false when `stop` was set before it finished.
//
// The centre samples of the slot's row, left to right, starting with empty shadow
// caches; their counters go to the slot. They are traced into `traced`, the calling
// thread's own row (which stays in its cache from row to row), and copied to the slot.
bool trace_centres(const Render_Area& area, Row_Slot& slot, std::vector<Colour>& traced,
                   const std::atomic<bool>& stop);
// Supersamples every entry whose centre differs from a neighbour's centre by the
// threshold (entry first_column - 1 being the black entry left of the traced columns),
// and the entries to the right of a supersample that differ from it.
bool trace_foreseen_supersamples(const Render_Area& area, Row_Slot& slot, const Row_Neighbours& rows,
                                 const std::atomic<bool>& stop);
// Supersamples the entries the scan compares with the upper row's foreseen supersample
// and finds apart from it (not foreseen from the centres); upper is null for a row
// without a traced upper neighbour.
bool trace_upper_pass(const Render_Area& area, Row_Slot& slot, const Row_Slot* upper,
                      const std::atomic<bool>& stop);

}  // namespace zorvex
