#include "geometry/bounding_slabs.h"
#include "geometry/bounding_slabs_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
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

// The objects the tree holds below node `index`, each once, in no particular order.
void collect_tree_objects(const Bounding_Slabs& slabs, std::uint32_t index, std::vector<std::uint32_t>& found)
{
    const Slab_Node& node = slabs.nodes[index];
    for (int i = 0; i < node.child_count; ++i) {
        if (node.children[i].is_node())
            collect_tree_objects(slabs, node.children[i].index(), found);
        else
            found.push_back(node.children[i].index());
    }
}

TEST_F(Bounding_Slabs_Test, TheTreeHoldsTheBoundedObjectsOnceAndSetsTheUnboundedApart)
{
    // 40 unit boxes on a line, every seventh object unbounded (the default extent).
    std::vector<std::uint32_t> expected_tree, expected_apart;
    for (std::uint32_t i = 0; i < 40; ++i) {
        if (i % 7 == 3) {
            owned_.push_back(std::make_unique<Boxed>(Vector{}, Vector{}, -1.0));
            owned_.back()->extent_low = {-HUGE_EXTENT / 2, -HUGE_EXTENT / 2, -HUGE_EXTENT / 2};
            owned_.back()->extent_size = {HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
            objects_.push_back(owned_.back().get());
            expected_apart.push_back(i);
            continue;
        }
        add({2.0 * ((i * 17) % 40), 0, 0}, {1, 1, 1});
        expected_tree.push_back(i);
    }
    const Bounding_Slabs slabs = build();
    EXPECT_EQ(slabs.unbounded, expected_apart);
    std::vector<std::uint32_t> found;
    collect_tree_objects(slabs, 0, found);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected_tree);
    // The root's box is that of the bounded objects alone (widened a little).
    EXPECT_NEAR(slabs.root_lanes.low[1][0], 0.0, 1e-6);
    EXPECT_NEAR(slabs.root_lanes.size[1][0], 1.0, 1e-6);
}

TEST(Bounding_Slabs, ReferenceCountIsThatOfHalvingPasses)
{
    // The figure +MB compares: the objects plus one node per range of at most four in
    // each halving pass, whatever the tree built.
    const std::pair<int, long> cases[] = {{0, 1}, {1, 2}, {4, 5}, {5, 8}, {16, 21}, {17, 25}, {1000, 1341}};
    for (const auto& [count, references] : cases) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<Boxed>> owned;
        std::vector<const Object*> objects;
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<Boxed>(Vector{1.0 * i, 0, 0}, Vector{1, 1, 1}, -1.0));
            objects.push_back(owned.back().get());
        }
        Bounding_Slabs slabs;
        ASSERT_EQ(build_bounding_slabs(objects, slabs), Slab_Build_Result::BUILT);
        EXPECT_EQ(slabs.reference_count, references);
    }
}

TEST_F(Bounding_Slabs_Test, EqualEntriesAreTestedInListOrderAndEqualHitsKeepTheFirstObject)
{
    // Twelve boxes the ray along +z enters at z = 1, some hit at 2: the tree groups them
    // as it likes, yet they are tried in list order, and of the equal hits the first
    // object in the list is kept; the unbounded object (no hit) is tried before them.
    owned_.push_back(std::make_unique<Boxed>(Vector{}, Vector{}, -1.0));
    owned_.back()->extent_low = {-HUGE_EXTENT / 2, -HUGE_EXTENT / 2, -HUGE_EXTENT / 2};
    owned_.back()->extent_size = {HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
    objects_.push_back(owned_.back().get());
    std::vector<const Boxed*> expected{owned_.back().get()};
    for (int i = 0; i < 12; ++i) {
        const double spread = 0.1 * ((i * 5) % 12);
        expected.push_back(add({-1 - spread, -1, 1}, {2 + 2 * spread, 2, 3}, i % 3 == 2 ? 2.0 : -1.0));
    }
    const Bounding_Slabs slabs = build();
    Intersection best;
    best.depth = 1e30;
    const Object* top = nullptr;
    EXPECT_EQ(intersect_bounding_slabs(slabs, make_ray({0, 0, 0}, {0, 0, 1}), best, top), 1);
    EXPECT_EQ(Tried, expected);
    EXPECT_EQ(top, expected[3]);
    EXPECT_EQ(best.object, expected[3]);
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

TEST_F(Bounding_Slabs_Test, BoxesOfAnySizeOrPlaceAreEachHeldOnce)
{
    // Boxes that share one centre (no split by bins), that spread less than a float can
    // tell apart, and that lie beyond the float range: each object is in the tree once.
    struct Case {
        const char* what;
        double spread;  // between neighbouring boxes' corners along x, around 0
        double size;
    };
    const Case cases[] = {
        {"one centre", 0.0, 1.0},
        {"spread below float precision", 1e-44, 1e-45},
        {"beyond the float range", 1e37, 1e39},
        {"from past the lowest float to past the highest", 3e37, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owned_.clear();
        objects_.clear();
        for (int i = 0; i < 40; ++i) add({c.spread * (i - 20), 0, 0}, {c.size, 1, 1});
        const Bounding_Slabs slabs = build();
        std::vector<std::uint32_t> found;
        collect_tree_objects(slabs, 0, found);
        std::sort(found.begin(), found.end());
        std::vector<std::uint32_t> all(40);
        for (std::uint32_t i = 0; i < 40; ++i) all[i] = i;
        EXPECT_EQ(found, all);
    }
}

TEST_F(Bounding_Slabs_Test, TheTreeIsTheSameForEveryThreadCount)
{
    // Enough boxes for the build to hand subtrees to threads of their own, some of them
    // sharing centres: the nodes, in order, and their boxes are the same on 1 thread and
    // on 8.
    for (int i = 0; i < 120000; ++i)
        add({1.0 * (i % 97), 0.5 * (i % 89), 0.25 * (i % 1009)}, {1.0 + (i % 3), 1, 1});
    Bounding_Slabs one, eight;
    ASSERT_EQ(build_bounding_slabs(objects_, one, 1), Slab_Build_Result::BUILT);
    ASSERT_EQ(build_bounding_slabs(objects_, eight, 8), Slab_Build_Result::BUILT);
    ASSERT_EQ(one.nodes.size(), eight.nodes.size());
    for (std::size_t n = 0; n < one.nodes.size(); ++n) {
        const Slab_Node& a = one.nodes[n];
        const Slab_Node& b = eight.nodes[n];
        ASSERT_EQ(a.child_count, b.child_count) << n;
        for (int i = 0; i < a.child_count; ++i) {
            ASSERT_EQ(a.children[i].packed, b.children[i].packed) << n;
            for (int axis = 0; axis < 3; ++axis) {
                ASSERT_EQ(a.boxes.low[axis][i], b.boxes.low[axis][i]) << n;
                ASSERT_EQ(a.boxes.size[axis][i], b.boxes.size[axis][i]) << n;
            }
        }
    }
}

TEST_F(Bounding_Slabs_Test, BothBoxTestsTryTheSameObjectsInTheSameOrder)
{
    // 300 overlapping boxes of a fixed pseudo-random sequence, each hit at its box
    // centre's z or not at all; rays from a grid of origins in many directions, some along
    // an axis (a zero direction component). Where the processor has AVX, its box test
    // and the SSE2 one try the same objects in the same order and keep the same hit.
    unsigned state = 7;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return ((state >> 16) & 0x7FFF) / 32768.0;
    };
    for (int i = 0; i < 300; ++i) {
        const Vector low{10 * next() - 5, 10 * next() - 5, 10 * next()};
        const Vector size{2 * next(), 2 * next(), 2 * next()};
        add(low, size, next() < 0.7 ? low.z + size.z / 2 : -1.0);
    }
    Bounding_Slabs slabs = build();
    bool tried_any = false;
    for (int ray_index = 0; ray_index < 200; ++ray_index) {
        SCOPED_TRACE(ray_index);
        const Vector origin{6 * next() - 3, 6 * next() - 3, -2};
        Vector direction = ray_index % 10 == 0 ? Vector{0, 0, 1} : Vector{next() - 0.5, next() - 0.5, 1};
        direction = direction * (1.0 / std::sqrt(dot(direction, direction)));
        const Ray ray = make_ray(origin, direction);
        std::vector<std::vector<const Boxed*>> tried;
        std::vector<const Object*> chosen;
        for (const bool avx : {false, true}) {
            if (avx && !processor_has_avx()) continue;
            slabs.avx_box_test = avx;
            Tried.clear();
            Intersection best;
            best.depth = 1e30;
            const Object* top = nullptr;
            intersect_bounding_slabs(slabs, ray, best, top);
            tried.push_back(Tried);
            chosen.push_back(top);
        }
        tried_any = tried_any || !tried[0].empty();
        if (tried.size() == 2) {
            EXPECT_EQ(tried[0], tried[1]);
            EXPECT_EQ(chosen[0], chosen[1]);
        }
    }
    EXPECT_TRUE(tried_any);
}

}  // namespace
}  // namespace zorvex
