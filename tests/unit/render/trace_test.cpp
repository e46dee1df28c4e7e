/*
 * Checks the search for a ray's closest hit with shapes whose depth is set by hand, so the
 * expected winner follows from the depths and the list order alone. Each case turns its depths
 * into an object list, runs find_nearest_hit once and compares the return value, the object and
 * the depth.
 */
#include "render/trace.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

// Hit once at a fixed depth by every ray, or never when the depth is negative.
class Fixed_Depth final : public Test_Object {
   public:
    explicit Fixed_Depth(double depth) : Test_Object(0), depth(depth) {}
    int all_intersections(const Ray& ray, Istack& stack) const override
    {
        // A miss pushes nothing, so the count returned agrees with what was put on the stack.
        if (depth < 0.0) return 0;
        push_hit(stack, depth, ray.initial + ray.direction * depth, this);
        return 1;
    }

    double depth;
};

class Nearest_Hit_Test : public Shape_Test {};

TEST_F(Nearest_Hit_Test, NearestWinsAndTiesGoToTheFirstInListOrder)
{
    struct Case {
        const char* what;
        std::vector<double> depths;  // by vector index; the list starts at the back
        int winner;                  // vector index of the hit found, -1 for none
    };
    // With {5, 2, 3} the walk meets 3, then 2, then 5, so a search that kept the first or last hit
    // would fail.
    const Case cases[] = {
        {"empty list", {}, -1},
        {"one object missed", {-1}, -1},
        {"one object hit", {4}, 0},
        {"nearest of three", {5, 2, 3}, 1},
        {"missed objects are passed over", {-1, 7, -1}, 1},
        {"tie: the back of the vector comes first in the list", {2, 1, 1}, 2},
        {"tie: index 1 is walked before index 0", {1, 1, 3}, 1},
        {"depths from 1e30 on are no hit", {1e30, 2e30}, -1},
        {"just below 1e30", {1e30, 9.9e29}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object_List objects;
        for (double depth : c.depths) objects.push_back(std::make_unique<Fixed_Depth>(depth));
        Intersection nearest;
        const int hit = find_nearest_hit(make_ray({0, 0, 0}, {0, 0, 1}), objects, nearest);
        ASSERT_EQ(hit, c.winner >= 0 ? 1 : 0);
        // A winner of -1 would become a huge index in the casts below.
        if (c.winner < 0) continue;
        EXPECT_EQ(nearest.object, objects[static_cast<std::size_t>(c.winner)].get());
        EXPECT_EQ(nearest.depth, c.depths[static_cast<std::size_t>(c.winner)]);
    }
}

}  // namespace
}  // namespace zorvex
