#include "render/frame_camera_terms.h"

#include <algorithm>
#include <memory>

#include "base/parallel_parts.h"
#include "geometry/blob.h"
#include "geometry/object_model.h"
#include "render/frame.h"

namespace zorvex {

namespace {

// A run shorter than this is not worth a thread: a sphere's terms take nanoseconds, a
// thread's start tens of microseconds.
constexpr std::size_t MIN_OBJECTS_PER_RUN = 20000;

}  // namespace

void prepare_frame_camera_terms(const Vector& location, unsigned threads)
{
    std::unique_ptr<Object>* const objects = Frame.Objects.data();
    const std::size_t count = Frame.Objects.size();
    const auto runs = static_cast<unsigned>(
        std::clamp<std::size_t>(count / MIN_OBJECTS_PER_RUN, 1, std::clamp(threads, 1u, MAX_PARALLEL_PARTS)));
    // The size of the blob scratch each run left on its thread.
    std::size_t blob_events[MAX_PARALLEL_PARTS] = {};
    run_in_parts(objects, objects + count, runs,
                 [&](std::unique_ptr<Object>* first, std::unique_ptr<Object>* last, unsigned run) {
                     for (; first != last; ++first) prepare_camera_terms(first->get(), location);
                     blob_events[run] = Blob_Scratch.intervals.size();
                 });
    for (unsigned run = 0; run < runs; ++run) reserve_blob_scratch(blob_events[run] / 2);
}

}  // namespace zorvex
