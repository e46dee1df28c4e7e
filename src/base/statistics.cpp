#include "base/statistics.h"

#include <algorithm>

namespace zorvex {

thread_local Statistics_Record Statistics;

namespace {

using Counter = long Statistics_Record::*;

// Every counter that adds up over work items: all but Largest_Slab_Queue.
constexpr Counter SUMMED_COUNTERS[] = {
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
static_assert(sizeof(SUMMED_COUNTERS) / sizeof(Counter) + 1 == sizeof(Statistics_Record) / sizeof(long));

}  // namespace

void add_statistics(Statistics_Record& total, const Statistics_Record& part)
{
    for (Counter counter : SUMMED_COUNTERS) total.*counter += part.*counter;
    total.Largest_Slab_Queue = std::max(total.Largest_Slab_Queue, part.Largest_Slab_Queue);
}

}  // namespace zorvex
