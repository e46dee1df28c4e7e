#include "geometry/bounding_slabs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/object_model.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

class Boxed;

// The objects intersected by the search under test, in the order it tried them.
std::vector<const Boxed*> Tried;

// An object with the extent given, hit by every ray at a fixed depth (none when negative);
// each intersection it is asked for is recorded in Tried.
class Boxed final : public Test_Object {
   public:
    Boxed(const Vector& low, const Vector& size, double depth) : Test_Object(0), depth(depth)
    {
        extent_low = low;
        extent_size = size;
    }
    int all_intersections(const Ray& ray, Istack& stack) const override
    {
        Tried.push_back(this);
        if (depth < 0.0) return 0;
        push_hit(stack, depth, ray.initial + ray.direction * depth, this);
        return 1;
    }

    double depth;
};

class Bounding_Slabs_Test : public Shape_Test {
   protected:
    void SetUp() override
    {
        Shape_Test::SetUp();
        Tried.clear();
    }
    const Boxed* add(const Vector& low, const Vector& size, double depth = -1.0)
    {
        owned_.push_back(std::make_unique<Boxed>(low, size, depth));
        objects_.push_back(owned_.back().get());
        return owned_.back().get();
    }
    Bounding_Slabs build()
    {
        Bounding_Slabs slabs;
        EXPECT_EQ(build_bounding_slabs(objects_, slabs), Slab_Build_Result::BUILT);
        return slabs;
    }

    std::vector<std::unique_ptr<Boxed>> owned_;
    std::vector<const Object*> objects_;
};

void expect_children(const Slab_Node& node, const std::vector<Slab_Child>& expected)
{
    ASSERT_EQ(node.child_count, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(node.children[i].index, expected[i].index) << "child " << i;
        EXPECT_EQ(node.children[i].is_node, expected[i].is_node) << "child " << i;
    }
}

TEST_F(Bounding_Slabs_Test, FiveObjectsMakeTwoLeavesAndARoot)
{
    // Unit boxes strung out along one axis, given out of order: sorted along that axis,
    // the five split at (0 + 5) / 2 into the two lowest and the three highest.
    const double place[5] = {30, 0, 40, 10, 20};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        SetUp();
        owned_.clear();
        objects_.clear();
        for (double p : place) add({axis == 0 ? p : 0, axis == 1 ? p : 0, axis == 2 ? p : 0}, {1, 1, 1});
        const Bounding_Slabs slabs = build();
        EXPECT_EQ(slabs.reference_count, 8);
        ASSERT_EQ(slabs.nodes.size(), 3u);
        expect_children(slabs.nodes[0], {{1, false}, {3, false}});              // 0, 10
        expect_children(slabs.nodes[1], {{4, false}, {0, false}, {2, false}});  // 20, 30, 40
        expect_children(slabs.nodes[2], {{0, true}, {1, true}});
        EXPECT_EQ(slabs.nodes[2].boxes.low[axis][1], 20.0);
        EXPECT_EQ(slabs.nodes[2].boxes.size[axis][1], 21.0);
        EXPECT_EQ(slabs.root_box.low[axis], 0.0);
        EXPECT_EQ(slabs.root_box.size[axis], 41.0);
        EXPECT_EQ(slabs.root_box.size[(axis + 1) % 3], 1.0);
    }
}

TEST_F(Bounding_Slabs_Test, BoxesAreOpenedNearestEntryFirst)
{
    // The ray runs from the origin along +z. The small box lies ahead, from z = 1 to 2,
    // its object hit at 1.5. The large object's box either holds the origin (entered at
    // -10, so it is opened first) or begins at z = 3, beyond the hit at 1.5, so it is never
    // opened.
    struct Case {
        const char* what;
        double large_low_z;
        double largest_depth;    // best.depth on entry
        std::vector<int> tried;  // 0 the large object, 1 the small one
    };
    const Case cases[] = {
        {"a box holding the origin goes first", -10, 1e30, {0, 1}},
        {"a box beyond the best hit is never opened", 3, 1e30, {1}},
        {"no hit nearer than the limit writes nothing", -10, 1.2, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        owned_.clear();
        objects_.clear();
        const Boxed* large = add({-10, -10, c.large_low_z}, {20, 20, 20}, 5.0);
        const Boxed* small = add({-1, -1, 1}, {2, 2, 1}, 1.5);
        const Bounding_Slabs slabs = build();

        Intersection best;
        best.depth = c.largest_depth;
        const Object* top = nullptr;
        const int found = intersect_bounding_slabs(slabs, make_ray({0, 0, 0}, {0, 0, 1}), best, top);
        std::vector<int> tried;
        for (const Boxed* object : Tried) tried.push_back(object == large ? 0 : 1);
        EXPECT_EQ(tried, c.tried);
        if (c.largest_depth < 1.5) {
            EXPECT_EQ(found, 0);
            EXPECT_EQ(best.depth, c.largest_depth);
            EXPECT_EQ(top, nullptr);
            continue;
        }
        EXPECT_EQ(found, 1);
        EXPECT_EQ(best.depth, 1.5);
        EXPECT_EQ(best.object, small);
        EXPECT_EQ(top, small);
    }
}

}  // namespace
}  // namespace zorvex
