// One row in flight in the row pipeline: its centre samples and the supersamples the
// tracing threads foresaw for it.
#pragma once

#include <cstddef>
#include <vector>

#include "base/colour.h"
#include "base/statistics.h"
#include "render/decision_scan.h"

namespace zorvex {

enum class Task_State : unsigned char { WAITING, RUNNING, DONE };

// Supersamples of one row traced ahead of the decision scan.
struct Foreseen_Supersamples {
    std::vector<int> index;  // per entry: its place in samples, or -1
    std::vector<Supersample> samples;

    void reset(std::size_t entries)
    {
        index.assign(entries, -1);
        samples.clear();
    }
    const Supersample* find(int x) const
    {
        if (index.empty()) return nullptr;
        const int i = index[static_cast<std::size_t>(x)];
        return i >= 0 ? &samples[static_cast<std::size_t>(i)] : nullptr;
    }
    void add(int x, int y)
    {
        index[static_cast<std::size_t>(x)] = static_cast<int>(samples.size());
        samples.push_back(traced_supersample(x, y));
    }
};

// One row in flight. The tracing thread that runs a task writes its fields; the state
// changes under the scheduler's lock, after which the fields are only read.
struct Row_Slot {
    int line_number = 0;
    Task_State centre = Task_State::WAITING;
    Task_State speculation = Task_State::WAITING;
    Task_State upper_pass = Task_State::WAITING;
    std::vector<Colour> centre_colours;  // black outside the traced columns
    Statistics_Record centre_counters;
    Foreseen_Supersamples foreseen;  // from the centres of the row and its neighbours
    // Entries whose centre differs from the upper row's foreseen supersample.
    Foreseen_Supersamples below_upper;
};

}  // namespace zorvex
