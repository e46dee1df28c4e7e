// The run's work counters, reset at start-up and printed by the statistics report.
#pragma once

namespace zorvex {

struct Statistics_Record {
    long Rays_Calculated = 0;
    long Pixels_Calculated = 0;
    long Pixels_Supersampled = 0;

    // Ray-shape intersection tests and successes, in the report's order.
    long Sphere_Tests = 0;
    long Sphere_Tests_Succeeded = 0;
    long Plane_Tests = 0;
    long Plane_Tests_Succeeded = 0;
    long Triangle_Tests = 0;
    long Triangle_Tests_Succeeded = 0;
    long Quadric_Tests = 0;
    long Quadric_Tests_Succeeded = 0;
    long Blob_Tests = 0;
    long Blob_Tests_Succeeded = 0;
    long Box_Tests = 0;
    long Box_Tests_Succeeded = 0;
    long Cone_Tests = 0;
    long Cone_Tests_Succeeded = 0;
    long Disc_Tests = 0;
    long Disc_Tests_Succeeded = 0;
    long Poly_Tests = 0;
    long Poly_Tests_Succeeded = 0;
    long Bezier_Tests = 0;
    long Bezier_Tests_Succeeded = 0;
    long Height_Field_Tests = 0;
    long Height_Field_Hits = 0;
    long Bounds_Tests = 0;
    long Bounds_Tests_Succeeded = 0;
    long Clips_Tests = 0;
    long Clips_Tests_Succeeded = 0;

    long Calls_To_Noise = 0;
    long Calls_To_DNoise = 0;

    long Shadow_Ray_Tests = 0;
    long Shadow_Cache_Hits = 0;
    long Shadow_Rays_Succeeded = 0;  // blocking objects found
    long Reflected_Rays_Traced = 0;
    long Refracted_Rays_Traced = 0;
    long Transmitted_Rays_Traced = 0;
    long Istack_Overflows = 0;

    // The most boxes that waited at once in one search of the bounding hierarchy: a
    // largest value, not a sum (counters of several tracers combine by their maximum).
    // Not part of the report; +Z prints it after the report.
    long Largest_Slab_Queue = 0;
};

using Statistics_Counter = long Statistics_Record::*;

// Every counter that adds up over work items, in the record's order: all but
// Largest_Slab_Queue.
inline constexpr Statistics_Counter SUMMED_STATISTICS[] = {
    &Statistics_Record::Rays_Calculated,          &Statistics_Record::Pixels_Calculated,
    &Statistics_Record::Pixels_Supersampled,      &Statistics_Record::Sphere_Tests,
    &Statistics_Record::Sphere_Tests_Succeeded,   &Statistics_Record::Plane_Tests,
    &Statistics_Record::Plane_Tests_Succeeded,    &Statistics_Record::Triangle_Tests,
    &Statistics_Record::Triangle_Tests_Succeeded, &Statistics_Record::Quadric_Tests,
    &Statistics_Record::Quadric_Tests_Succeeded,  &Statistics_Record::Blob_Tests,
    &Statistics_Record::Blob_Tests_Succeeded,     &Statistics_Record::Box_Tests,
    &Statistics_Record::Box_Tests_Succeeded,      &Statistics_Record::Cone_Tests,
    &Statistics_Record::Cone_Tests_Succeeded,     &Statistics_Record::Disc_Tests,
    &Statistics_Record::Disc_Tests_Succeeded,     &Statistics_Record::Poly_Tests,
    &Statistics_Record::Poly_Tests_Succeeded,     &Statistics_Record::Bezier_Tests,
    &Statistics_Record::Bezier_Tests_Succeeded,   &Statistics_Record::Height_Field_Tests,
    &Statistics_Record::Height_Field_Hits,        &Statistics_Record::Bounds_Tests,
    &Statistics_Record::Bounds_Tests_Succeeded,   &Statistics_Record::Clips_Tests,
    &Statistics_Record::Clips_Tests_Succeeded,    &Statistics_Record::Calls_To_Noise,
    &Statistics_Record::Calls_To_DNoise,          &Statistics_Record::Shadow_Ray_Tests,
    &Statistics_Record::Shadow_Cache_Hits,        &Statistics_Record::Shadow_Rays_Succeeded,
    &Statistics_Record::Reflected_Rays_Traced,    &Statistics_Record::Refracted_Rays_Traced,
    &Statistics_Record::Transmitted_Rays_Traced,  &Statistics_Record::Istack_Overflows,
};
// A counter added to the record must be added to the list (or combined in
// add_statistics like Largest_Slab_Queue).
static_assert(sizeof(SUMMED_STATISTICS) / sizeof(Statistics_Counter) + 1 ==
              sizeof(Statistics_Record) / sizeof(long));

// The counters of the thread that reads or writes them: every tracing thread counts into
// its own (see Render_State_Record for why the render-time records are thread_local),
// and the render loop adds the work items' counters into the main thread's record,
// which the report prints.
extern thread_local constinit Statistics_Record Statistics;

// Adds part's counters to total, a sum stopping at the largest long; Largest_Slab_Queue
// is combined by its maximum.
void add_statistics(Statistics_Record& total, const Statistics_Record& part);

}  // namespace zorvex
