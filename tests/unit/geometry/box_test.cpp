/*
 * Exercises the box shape through its corners, ray hits, inside answers, normals and transforms.
 * Most hit checks build a box, send a ray through pushed_depths and compare the list in push
 * order, entry before exit. While the box has no transform, the corners are its world position. A
 * rotation or a general transform sets trans, after which the corners stay in object space and
 * only the extent follows the moved box. Tests that read the Statistics counters expect exact
 * totals, so the counters must be zero when such a test starts.
 */
#include "geometry/box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

class BoxTest : public Shape_Test {};

// The cube from (-1, -1, -1) to (1, 1, 1), its corners given highest first.
std::unique_ptr<Box> unit_cube()
{
    return make_box({1, 1, 1}, {-1, -1, -1});
}

TEST_F(BoxTest, CornersAreSortedPerAxisAndBoundTheExtent)
{
    // Neither argument is the low corner as a whole: x and z come high first, y low first.
    // Swapping whole corners instead of single axes would fail here.
    const auto box = make_box({1, -2, 3}, {-1, 2, -3});
    EXPECT_EQ(box->corner1.x, -1.0);
    EXPECT_EQ(box->corner1.y, -2.0);
    EXPECT_EQ(box->corner1.z, -3.0);
    EXPECT_EQ(box->corner2.x, 1.0);
    EXPECT_EQ(box->corner2.y, 2.0);
    EXPECT_EQ(box->corner2.z, 3.0);
    EXPECT_EQ(box->extent_low.z, -3.0);
    EXPECT_EQ(box->extent_size.x, 2.0);
    EXPECT_EQ(box->extent_size.y, 4.0);
    EXPECT_EQ(box->extent_size.z, 6.0);
    EXPECT_EQ(box->trans, nullptr);
    EXPECT_EQ(box->degenerate, 0);
}

TEST_F(BoxTest, EntryThenExitWithinTheDepthRange)
{
    // The edge case starts at y = z = -3 and reaches y = z = -1 after moving 2 on both axes, a
    // distance of 2 sqrt 2. It leaves at y = z = 1, after 4 sqrt 2.
    const double root2 = std::sqrt(2.0);
    struct Case {
        const char* name;
        Vector low, high;
        Vector origin, direction;
        std::vector<double> depths;  // in push order
    };
    const Case cases[] = {
        {"through two faces", {-1, -1, -1}, {1, 1, 1}, {0, 0, -5}, {0, 0, 1}, {4, 6}},
        {"from inside: the exit only", {-1, -1, -1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1}},
        {"entry nearer than 0.001 counts as inside",
         {-1, -1, -1},
         {1, 1, 1},
         {0, 0, -1.0005},
         {0, 0, 1},
         {2.0005}},
        {"in along one edge, out along the opposite one",
         {-1, -1, -1},
         {1, 1, 1},
         {0, -3, -3},
         {0, 1, 1},
         {2 * root2, 4 * root2}},
        {"along a face, which counts as inside", {-1, -1, -1}, {1, 1, 1}, {0, 1, -5}, {0, 0, 1}, {4, 6}},
        {"parallel just outside a face", {-1, -1, -1}, {1, 1, 1}, {0, 1 + 1e-9, -5}, {0, 0, 1}, {}},
        {"beside the box", {-1, -1, -1}, {1, 1, 1}, {0, 3, -5}, {0, 0.2, 1}, {}},
        {"behind the origin", {-1, -1, -1}, {1, 1, 1}, {0, 0, 5}, {0, 0, 1}, {}},
        {"exit beyond 1e7: the entry twice, pushed once",
         {-1, -1, 0},
         {1, 1, 2e7},
         {0, 0, -5},
         {0, 0, 1},
         {5}},
        {"both beyond 1e7", {-1, -1, -1}, {1, 1, 1}, {0, 0, -2e7}, {0, 0, 1}, {}},
        {"flat box: entry and exit at one depth", {-1, 0, -1}, {1, 0, 1}, {0, 5, 0}, {0, -1, 0}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = make_box(c.low, c.high);
        expect_depths(pushed_depths(*box, make_ray(c.origin, c.direction)), c.depths);
    }
    // The counters go up per ray, not per depth: eleven rows were shot and seven of them list at
    // least one depth. Adding a row means changing these totals.
    EXPECT_EQ(Statistics.Box_Tests, 11);
    EXPECT_EQ(Statistics.Box_Tests_Succeeded, 7);
}

TEST_F(BoxTest, DepthsAreInUnitsOfAnUnnormalisedDirection)
{
    // The height field clips its grid-space rays with this call.
    const auto box = unit_cube();
    // Filled in by hand because make_ray would bring the direction to length 1. With length 2, the
    // face at z = -1 is 4 away and gives depth 2, and the one at z = 1 is 6 away and gives 3.
    Ray ray;
    ray.initial = {0, 0, -5};
    ray.direction = {0, 0, 2};
    double depth1 = 0;
    double depth2 = 0;
    ASSERT_EQ(box->intersect_box(ray, depth1, depth2), 1);
    EXPECT_DOUBLE_EQ(depth1, 2.0);
    EXPECT_DOUBLE_EQ(depth2, 3.0);
}

TEST_F(BoxTest, FacesAreInsideAndInversionSwapsTheAnswer)
{
    auto box = unit_cube();
    struct Case {
        Vector point;
        int inside;
    };
    // The comparison has no tolerance: a point on a face or corner is inside, and one 1e-9 beyond
    // it is not.
    const Case cases[] = {
        {{0, 0, 0}, 1},       {{1, 0, 0}, 1},        {{1, 1, 1}, 1},
        {{-1, 0.5, -0.5}, 1}, {{1 + 1e-9, 0, 0}, 0}, {{0, 0, -1.5}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(box->inside(c.point), c.inside) << c.point.x << " " << c.point.z;
    box->invert();
    for (const Case& c : cases) EXPECT_EQ(box->inside(c.point), 1 - c.inside);
}

TEST_F(BoxTest, NormalOfTheFirstMatchingFace)
{
    const auto box = unit_cube();
    struct Case {
        Vector point, normal;
    };
    const Case cases[] = {
        {{1, 0.2, 0.3}, {1, 0, 0}},    {{-1, 0.5, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}},
        {{0.1, -1, 0.2}, {0, -1, 0}},  {{0.2, 0.3, 1}, {0, 0, 1}}, {{0, 0, -1}, {0, 0, -1}},
        {{1 - 5e-6, 0, 0}, {1, 0, 0}},  // within 1e-5 of the face
        {{1, 1, 0}, {1, 0, 0}},         // an edge: x before y
        {{0.5, -1, -1}, {0, -1, 0}},    // an edge: y before z
        {{0, 0, 0}, {1, 0, 0}},         // on no face
    };
    for (const Case& c : cases) {
        Vector n;
        box->normal(n, c.point);
        EXPECT_EQ(n.x, c.normal.x) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_EQ(n.y, c.normal.y);
        EXPECT_EQ(n.z, c.normal.z);
    }
}

TEST_F(BoxTest, TranslateAndScaleMoveTheCornersUntilARotation)
{
    auto box = make_box({0, 0, 0}, {1, 2, 3});
    box->translate({1, 1, 1});
    EXPECT_EQ(box->corner1.x, 1.0);
    EXPECT_EQ(box->corner2.z, 4.0);
    EXPECT_EQ(box->extent_low.y, 1.0);
    EXPECT_EQ(box->extent_size.z, 3.0);
    // A negative factor turns the corners round; they are sorted again.
    box->scale({-2, 1, 1});
    // Moves and scales keep the faces on the axes, so the corners can absorb them. Here x from 1
    // to 2 becomes -2 to -4, stored as -4 to -2.
    EXPECT_EQ(box->trans, nullptr);
    EXPECT_EQ(box->corner1.x, -4.0);
    EXPECT_EQ(box->corner2.x, -2.0);
    EXPECT_EQ(box->extent_low.x, -4.0);
    EXPECT_EQ(box->extent_size.x, 2.0);

    // A long box along x turned a quarter about z lies along y: it is the same either
    // way the rotation goes.
    auto bar = make_box({-2, -1, -1}, {2, 1, 1});
    bar->rotate({0, 0, 90});
    // Corners alone can't describe a turned box, so the first rotation is what creates the
    // transform.
    ASSERT_NE(bar->trans, nullptr);
    EXPECT_EQ(bar->corner1.x, -2.0);  // the corners stay in object space
    EXPECT_NEAR(bar->extent_low.x, -1.0, 1e-12);
    EXPECT_NEAR(bar->extent_size.y, 4.0, 1e-12);
    expect_depths(pushed_depths(*bar, make_ray({0, -5, 0}, {0, 1, 0})), {3, 7});
    Vector n;
    // The point is given in world space, on the end of the turned bar. In object space that end is
    // an x face, so the normal must be turned back as well.
    bar->normal(n, {0, -2, 0});
    EXPECT_NEAR(n.y, -1.0, 1e-12);
    EXPECT_NEAR(length(n), 1.0, 1e-12);
    EXPECT_EQ(bar->inside({0, 1.9, 0}), 1);
    EXPECT_EQ(bar->inside({1.9, 0, 0}), 0);
    // From now on moves and scales go into the transform.
    bar->translate({0, 0, 5});
    bar->scale({1, 1, 2});
    EXPECT_EQ(bar->corner1.z, -1.0);
    // z from -1 to 1 is moved to 4 to 6, then doubled to 8 to 12. The order matters, since the
    // scale also stretches the earlier move.
    EXPECT_NEAR(bar->extent_low.z, 8.0, 1e-12);
    EXPECT_NEAR(bar->extent_size.z, 4.0, 1e-12);
    expect_depths(pushed_depths(*bar, make_ray({0, 0, 0}, {0, 0, 1})), {8, 12});
}

TEST_F(BoxTest, GeneralTransformBoundsTheMovedCorners)
{
    auto box = unit_cube();
    Transform t;
    compute_scaling_transform(t, {1, 2, 3});
    Transform move;
    compute_translation_transform(move, {0, 0, 10});
    // Adds the move after the scaling, leaving the result in t: z from -3 to 3 becomes 7 to 13.
    // The other order would give 27 to 33.
    compose_transforms(t, move);
    box->transform(t);
    ASSERT_NE(box->trans, nullptr);
    EXPECT_NEAR(box->extent_low.y, -2.0, 1e-12);
    EXPECT_NEAR(box->extent_low.z, 7.0, 1e-12);
    EXPECT_NEAR(box->extent_size.z, 6.0, 1e-12);
    expect_depths(pushed_depths(*box, make_ray({0, 0, 0}, {0, 0, 1})), {7, 13});
    Vector n;
    box->normal(n, {0, 2, 10});
    EXPECT_NEAR(n.y, 1.0, 1e-12);
}

TEST_F(BoxTest, CameraRaysOfATransformedBoxUseTheCachedCameraPoint)
{
    auto box = unit_cube();
    box->rotate({0, 45, 0});
    box->translate({0, 0, 5});
    // Must come after the rotation and the move, and with the point the primary rays start from.
    box->cache_camera_terms({0, 0, 0});
    Ray primary = make_ray({0, 0, 0}, {0.1, 0.05, 1});
    // Taken before the ray is marked primary, so these depths are the reference for the cached
    // path.
    const std::vector<double> expected = pushed_depths(*box, primary);
    primary.primary = true;
    expect_depths(pushed_depths(*box, primary), expected);
    // Two empty lists would also have compared equal, and expected[0] is read below.
    ASSERT_EQ(expected.size(), 2u);
    // A later transform drops the cached point.
    box->translate({0, 0, 1});
    const std::vector<double> moved = pushed_depths(*box, primary);
    ASSERT_EQ(moved.size(), 2u);
    // A stale camera point would repeat the old depths, while the real entry moves back by about
    // 1.1.
    EXPECT_GT(moved[0], expected[0] + 0.5);
}

TEST_F(BoxTest, BoxOfOnePointIsNeverHitAndHasNoInside)
{
    auto box = make_box({1, 1, 1}, {1, 1, 1});
    // Only a box collapsed on all three axes is degenerate here; the box flat in y alone, tested
    // above, is still hit.
    EXPECT_EQ(box->degenerate, 1);
    EXPECT_EQ(box->extent_size.x, 0.0);
    // Exactly through the point: a box of the same corners would meet it at depth 6.
    expect_depths(pushed_depths(*box, make_ray({1, 1, -5}, {0, 0, 1})), {});
    EXPECT_EQ(Statistics.Box_Tests, 1);  // tested, as the report shows, and never hit
    EXPECT_EQ(Statistics.Box_Tests_Succeeded, 0);
    EXPECT_EQ(box->inside({1, 1, 1}), 0);
    box->invert();
    EXPECT_EQ(box->inside({1, 1, 1}), 1);
    const auto copy = box->copy();
    // The copy must carry the flag, or it would be hit where its source is not.
    EXPECT_EQ(static_cast<const Box&>(*copy).degenerate, 1);
}

}  // namespace
}  // namespace zorvex
