#include "render/supersample_speculation.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <vector>

#include "base/statistics.h"
#include "render/render_loop.h"
#include "render/shading_state.h"

namespace zorvex {

namespace {

bool stopping(const std::atomic<bool>& stop)
{
    return stop.load(std::memory_order_relaxed);
}

const Colour& at(const std::vector<Colour>& row, int i)
{
    return row[static_cast<std::size_t>(i)];
}

// Whether the decision scan is likely to supersample entry x of the slot's row: the
// centre differs from a neighbour's centre by the threshold.
bool foreseen(const Render_Area& area, const Row_Slot& slot, const Row_Neighbours& rows, int x)
{
    const auto& centre = slot.centre_colours;
    if (x + 1 < area.last_column && area.differ(at(centre, x), at(centre, x + 1))) return true;
    if (x < area.first_column) return false;
    if (x > 0 && area.differ(at(centre, x - 1), at(centre, x))) return true;
    if (rows.upper != nullptr && area.differ(at(rows.upper->centre_colours, x), at(centre, x))) return true;
    return rows.lower != nullptr && area.differ(at(centre, x), at(rows.lower->centre_colours, x));
}

// Whether the scan compares entry x with its left neighbour's supersample and finds
// them apart: then it supersamples x too, though its centre matched the left centre.
bool differs_from_left_supersample(const Render_Area& area, const Row_Slot& slot, int x)
{
    const Supersample* left = x > 0 ? slot.foreseen.find(x - 1) : nullptr;
    return left != nullptr && area.differ(left->colour, at(slot.centre_colours, x));
}

// Copies the row into the slot with streaming stores. The slot's lines were last read
// on the main thread's core: a store that fetches each line first costs more than the
// copy, and more again when the tracing waits behind it.
void stream_row(const std::vector<Colour>& row, std::vector<Colour>& slot_row)
{
    slot_row.resize(row.size());
#if defined(__SSE2__)
    static_assert(sizeof(Colour) == 4 * sizeof(double), "a colour is four doubles");
    const double* from = &row.data()->red;
    double* to = &slot_row.data()->red;
    // The streaming stores need 16-byte alignment, which the allocator gives.
    if (reinterpret_cast<std::uintptr_t>(to) % 16 == 0) {
        for (std::size_t i = 0; i < 4 * row.size(); i += 2) _mm_stream_pd(to + i, _mm_loadu_pd(from + i));
        _mm_sfence();  // the stores are seen before the row is handed on
        return;
    }
#endif
    std::copy(row.begin(), row.end(), slot_row.begin());
}

}  // namespace

bool trace_centres(const Render_Area& area, Row_Slot& slot, std::vector<Colour>& traced,
                   const std::atomic<bool>& stop)
{
    traced.assign(area.entries, Colour{});
    bool complete = true;
    slot.centre_counters = counted([&] {
        reset_shadow_caches();
        for (int x = area.first_column; x < area.last_column; ++x) {
            if (stopping(stop)) {
                complete = false;
                break;
            }
            ++Statistics.Pixels_Calculated;
            trace_centre_sample(traced[static_cast<std::size_t>(x)], x, slot.line_number);
        }
    });
    stream_row(traced, slot.centre_colours);
    // A stop seen inside the last pixel's ray tree abandons the row as well.
    return complete && !stopping(stop);
}

bool trace_foreseen_supersamples(const Render_Area& area, Row_Slot& slot, const Row_Neighbours& rows,
                                 const std::atomic<bool>& stop)
{
    slot.foreseen.reset(area.entries);
    for (int x = std::max(area.first_column - 1, 0); x < area.last_column; ++x) {
        if (stopping(stop)) return false;
        if (foreseen(area, slot, rows, x) ||
            (x >= area.first_column && differs_from_left_supersample(area, slot, x)))
            slot.foreseen.add(x, slot.line_number);
    }
    return !stopping(stop);
}

bool trace_upper_pass(const Render_Area& area, Row_Slot& slot, const Row_Slot* upper,
                      const std::atomic<bool>& stop)
{
    slot.below_upper.reset(area.entries);
    if (upper == nullptr) return true;
    for (int x = area.first_column; x < area.last_column; ++x) {
        if (stopping(stop)) return false;
        const Supersample* above = upper->foreseen.find(x);
        if (above != nullptr && slot.foreseen.find(x) == nullptr &&
            area.differ(above->colour, at(slot.centre_colours, x)))
            slot.below_upper.add(x, slot.line_number);
    }
    return !stopping(stop);
}

}  // namespace zorvex
