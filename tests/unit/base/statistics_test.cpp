#include "base/statistics.h"

#include <gtest/gtest.h>

namespace zorvex {
namespace {

// The counters of work items add up; the largest slab queue is the largest of them.
TEST(Statistics, AddingCountersSumsThemAndKeepsTheLargestQueue)
{
    Statistics_Record total;
    total.Rays_Calculated = 5;
    total.Istack_Overflows = 1;
    total.Largest_Slab_Queue = 7;
    Statistics_Record part;
    part.Rays_Calculated = 3;
    part.Shadow_Cache_Hits = 2;
    part.Istack_Overflows = 4;
    part.Largest_Slab_Queue = 4;

    add_statistics(total, part);
    EXPECT_EQ(total.Rays_Calculated, 8);
    EXPECT_EQ(total.Shadow_Cache_Hits, 2);
    EXPECT_EQ(total.Istack_Overflows, 5);
    EXPECT_EQ(total.Largest_Slab_Queue, 7);

    part.Largest_Slab_Queue = 9;
    add_statistics(total, part);
    EXPECT_EQ(total.Rays_Calculated, 11);
    EXPECT_EQ(total.Largest_Slab_Queue, 9);
}

}  // namespace
}  // namespace zorvex
