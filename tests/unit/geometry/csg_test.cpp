// CSG objects built directly: which hits survive each table, inversion by De Morgan's
// rules, the extent, and clipping.
#include "geometry/csg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/istack.h"
#include "geometry/plane.h"
#include "geometry/sphere.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

using Csg_Test = Shape_Test;

// Unit spheres A at x = -0.5 and B at x = 0.5, in scene order (the list holds B first).
std::unique_ptr<Csg> two_spheres(Csg_Table table, bool invert_second)
{
    auto csg = make_csg(table);
    csg->child_list.push_back(make_sphere({0.5, 0.0, 0.0}, 1.0));
    csg->child_list.push_back(make_sphere({-0.5, 0.0, 0.0}, 1.0));
    if (invert_second) invert_object(csg->child_list.front().get());
    csg->compute_csg_extent();
    return csg;
}

void expect_vector(const Vector& actual, const Vector& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// The depths the object pushes for the ray, smallest first.
std::vector<double> hit_depths(const Object& object, const Ray& ray)
{
    Istack& stack = open_istack();
    object.all_intersections(ray, stack);
    std::vector<double> depths;
    for (unsigned i = 0; i < stack.top; i++) depths.push_back(stack.entries[i].depth);
    close_istack(stack);
    std::sort(depths.begin(), depths.end());
    return depths;
}

TEST_F(Csg_Test, HitsAlongARayThroughTwoOverlappingSpheres)
{
    // From x = -5 along +x: A is met at x = -1.5 and 0.5 (depths 3.5, 5.5), B at x = -0.5
    // and 1.5 (depths 4.5, 6.5).
    struct Case {
        const char* name;
        Csg_Table table;
        bool difference;
        std::vector<double> depths;
    };
    const Case cases[] = {
        {"union", Csg_Table::UNION_TABLE, false, {3.5, 4.5, 5.5, 6.5}},
        {"merge: the outer surface", Csg_Table::MERGE_TABLE, false, {3.5, 6.5}},
        {"intersection: the lens", Csg_Table::INTERSECTION_TABLE, false, {4.5, 5.5}},
        {"difference A - B: A's near side, B's within A", Csg_Table::INTERSECTION_TABLE, true, {3.5, 4.5}},
    };
    const Ray ray = make_ray({-5.0, 0.0, 0.0}, {1.0, 0.0, 0.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto csg = two_spheres(c.table, c.difference);
        const std::vector<double> depths = hit_depths(*csg, ray);
        ASSERT_EQ(depths.size(), c.depths.size());
        for (std::size_t i = 0; i < depths.size(); i++) EXPECT_NEAR(depths[i], c.depths[i], 1e-12);
    }
}

TEST_F(Csg_Test, HitsNameTheChildThatWasHit)
{
    const auto csg = two_spheres(Csg_Table::INTERSECTION_TABLE, false);
    Intersection hit;
    ASSERT_TRUE(intersect_object(hit, csg.get(), make_ray({-5.0, 0.0, 0.0}, {1.0, 0.0, 0.0})));
    EXPECT_NEAR(hit.depth, 4.5, 1e-12);
    EXPECT_EQ(hit.object, csg->child_list.front().get());  // B, at x = -0.5
}

TEST_F(Csg_Test, InversionSwapsTheTableByDeMorgansRules)
{
    struct Case {
        Csg_Table table;
        Csg_Table once;
        Csg_Table twice;
    };
    const Case cases[] = {
        {Csg_Table::UNION_TABLE, Csg_Table::INTERSECTION_TABLE, Csg_Table::UNION_TABLE},
        {Csg_Table::MERGE_TABLE, Csg_Table::INTERSECTION_TABLE, Csg_Table::UNION_TABLE},
        {Csg_Table::INTERSECTION_TABLE, Csg_Table::UNION_TABLE, Csg_Table::INTERSECTION_TABLE},
    };
    const Vector in_a_only{-1.2, 0.0, 0.0};
    const Vector outside_both{3.0, 0.0, 0.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.table));
        auto csg = two_spheres(c.table, false);
        const int in_a = csg->inside(in_a_only);
        invert_object(csg.get());
        EXPECT_EQ(csg->table, c.once);
        // The complement: inside exactly where it was outside.
        EXPECT_EQ(csg->inside(in_a_only), !in_a);
        EXPECT_TRUE(csg->inside(outside_both));
        invert_object(csg.get());
        EXPECT_EQ(csg->table, c.twice);
        EXPECT_EQ(csg->is_union(), c.twice == Csg_Table::UNION_TABLE);
        EXPECT_EQ(csg->inside(in_a_only), in_a);
        EXPECT_FALSE(csg->inside(outside_both));
    }
}

TEST_F(Csg_Test, ExtentIsTheBoxAroundAllChildrenForEveryTable)
{
    // Far-apart spheres have no common part; the extent still holds both.
    auto csg = make_csg(Csg_Table::INTERSECTION_TABLE);
    csg->child_list.push_back(make_sphere({-10.0, 0.0, 0.0}, 1.0));
    csg->child_list.push_back(make_sphere({10.0, 2.0, 0.0}, 2.0));
    csg->compute_csg_extent();
    expect_vector(csg->extent_low, Vector{-11.0, -1.0, -2.0});
    expect_vector(csg->extent_size, Vector{23.0, 5.0, 4.0});
    EXPECT_TRUE(hit_depths(*csg, make_ray({-20.0, 0.0, 0.0}, {1.0, 0.0, 0.0})).empty());

    // A transformation moves the children and the extent with them.
    translate_object(csg.get(), {1.0, 2.0, 3.0});
    expect_vector(csg->extent_low, Vector{-10.0, 1.0, 1.0});
    expect_vector(csg->extent_size, Vector{23.0, 5.0, 4.0});
    expect_vector(static_cast<const Sphere&>(*csg->child_list[0]).center, Vector{-9.0, 2.0, 3.0});
}

TEST_F(Csg_Test, EmptyCsgIsHarmless)
{
    // No children: an inverted extent, no hits; an intersection of nothing is inside
    // everywhere, a union of nothing nowhere.
    for (Csg_Table table : {Csg_Table::UNION_TABLE, Csg_Table::MERGE_TABLE, Csg_Table::INTERSECTION_TABLE}) {
        auto csg = make_csg(table);
        csg->compute_csg_extent();
        expect_vector(csg->extent_low, Vector{1e30, 1e30, 1e30});
        expect_vector(csg->extent_size, Vector{-2e30, -2e30, -2e30});
        EXPECT_TRUE(hit_depths(*csg, make_ray({0.0, 0.0, -5.0}, {0.0, 0.0, 1.0})).empty());
        EXPECT_EQ(csg->inside({1.0, 2.0, 3.0}), table == Csg_Table::INTERSECTION_TABLE ? 1 : 0);
    }
}

TEST_F(Csg_Test, ClippedUnionKeepsOnlyHitsInsideItsClips)
{
    // Clipped by the half space x < 0: of the four hits, those at x = -1.5 and -0.5.
    auto csg = two_spheres(Csg_Table::UNION_TABLE, false);
    csg->own_lists().clipped_by = std::make_shared<Object_List>();
    csg->own_lists().clipped_by->push_back(make_plane({1.0, 0.0, 0.0}, 0.0));
    const std::vector<double> depths = hit_depths(*csg, make_ray({-5.0, 0.0, 0.0}, {1.0, 0.0, 0.0}));
    ASSERT_EQ(depths.size(), 2u);
    EXPECT_NEAR(depths[0], 3.5, 1e-12);
    EXPECT_NEAR(depths[1], 4.5, 1e-12);
    EXPECT_EQ(Istacks->Open_Count, 0u);
}

TEST_F(Csg_Test, CopyKeepsTheTableAndTheChildOrder)
{
    auto csg = two_spheres(Csg_Table::MERGE_TABLE, false);
    const std::unique_ptr<Object> copy = copy_object(csg.get());
    auto& copied = static_cast<Csg&>(*copy);
    EXPECT_EQ(copied.table, Csg_Table::MERGE_TABLE);
    ASSERT_EQ(copied.child_list.size(), 2u);
    EXPECT_NE(copied.child_list[0].get(), csg->child_list[0].get());
    expect_vector(static_cast<const Sphere&>(*copied.child_list[0]).center, Vector{0.5, 0.0, 0.0});
    expect_vector(copied.extent_low, csg->extent_low);
}

}  // namespace
}  // namespace zorvex
