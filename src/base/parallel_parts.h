// Work cut into parts that run side by side: the renderer's start (the hierarchy's
// references and bins, the camera terms) spreads long passes over the render threads.
#pragma once

#include <algorithm>
#include <future>

namespace zorvex {

// The most parts a pass is cut into.
constexpr unsigned MAX_PARALLEL_PARTS = 64;

// Runs work(part_first, part_last, part) on `parts` consecutive parts of [first, last):
// part 0 on the calling thread, each other one on a thread of its own, or on the calling
// thread when no thread can be started. Returns once every part is done; an exception
// of a part (memory running out) is thrown here, after the other parts have ended.
template <class T, class Work>
void run_in_parts(T* first, T* last, unsigned parts, Work work)
{
    const long size = last - first;
    parts = std::clamp(parts, 1u, MAX_PARALLEL_PARTS);
    const auto part_start = [&](unsigned part) { return first + size * part / parts; };
    std::future<void> runs[MAX_PARALLEL_PARTS];
    for (unsigned part = 1; part < parts; ++part)
        runs[part] = std::async(std::launch::async | std::launch::deferred, work, part_start(part),
                                part_start(part + 1), part);
    work(first, part_start(1), 0u);
    for (unsigned part = 1; part < parts; ++part) runs[part].get();
}

}  // namespace zorvex
