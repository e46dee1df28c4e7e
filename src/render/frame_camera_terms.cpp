#include "render/frame_camera_terms.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "geometry/blob.h"
#include "geometry/object_model.h"
#include "render/frame.h"

namespace zorvex {

namespace {

// A run shorter than this is not worth a thread: a sphere's terms take nanoseconds, a
// thread's start tens of microseconds.
constexpr std::size_t MIN_OBJECTS_PER_RUN = 20000;

// What a run on a helper thread leaves for the calling thread.
struct Run_Result {
    std::size_t blob_events = 0;  // the size of the helper's blob scratch
    bool out_of_memory = false;
};

void prepare_run(std::size_t first, std::size_t last, const Vector& location)
{
    for (std::size_t i = first; i < last; ++i) prepare_camera_terms(Frame.Objects[i].get(), location);
}

// The helpers are joined however the calling thread leaves.
struct Helpers {
    std::vector<std::thread> threads;
    ~Helpers()
    {
        for (std::thread& thread : threads) thread.join();
    }
};

}  // namespace

void prepare_frame_camera_terms(const Vector& location, unsigned threads)
{
    const std::size_t count = Frame.Objects.size();
    const std::size_t runs = std::clamp<std::size_t>(count / MIN_OBJECTS_PER_RUN, 1, std::max(threads, 1u));
    const auto run_start = [count, runs](std::size_t run) { return count * run / runs; };
    std::vector<Run_Result> results(runs);
    std::size_t started = 1;
    {
        Helpers helpers;
        for (; started < runs; ++started) {
            try {
                helpers.threads.emplace_back([&, run = started] {
                    try {
                        prepare_run(run_start(run), run_start(run + 1), location);
                        results[run].blob_events = Blob_Scratch.intervals.size();
                    } catch (const std::bad_alloc&) {
                        results[run].out_of_memory = true;
                    }
                });
            } catch (const std::system_error&) {
                break;
            }
        }
        prepare_run(0, run_start(1), location);
        prepare_run(run_start(started), count, location);  // the runs no thread took
    }
    for (const Run_Result& result : results) {
        if (result.out_of_memory) throw std::bad_alloc();
        reserve_blob_scratch(result.blob_events / 2);
    }
}

}  // namespace zorvex
