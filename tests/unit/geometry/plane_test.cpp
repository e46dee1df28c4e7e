/*
 * Checks the plane shape directly through its own methods: ray hits, the inside test, inversion
 * and moves. A plane is a unit normal n and a distance d; its surface is where dot(n, p) + d = 0,
 * and its inside is where that sum is not positive, apart from a small tolerance. Hits are read
 * from a pooled stack and counted in the shared Statistics record. The transform tests compare the
 * general matrix path with the simple moves, then with points carried by the same matrix.
 */
#include "geometry/plane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

class PlaneTest : public Shape_Test {};

// The plane y = 3 as the scene gives it: normal <0, 2, 0>, value 3.
std::unique_ptr<Plane> plane_y3()
{
    // The distance is the negated value and belongs to the unit normal, so 1 x y - 3 = 0 gives y =
    // 3, not 1.5.
    return make_plane(normalize(Vector{0, 2, 0}), -3);
}

TEST_F(PlaneTest, HitsOnceWithinRangeAndNeverWhenParallel)
{
    struct Case {
        const char* name;
        Vector origin, direction;
        int hit;
        double depth;
    };
    // Depths are measured along the unit direction, so the slanted ray needs 3 / 0.7071 = 3 x
    // sqrt(2). The nearly parallel one would meet the plane only at about 3e9.
    const Case cases[] = {
        {"from below", {0, 0, 0}, {0, 1, 0}, 1, 3},
        {"from above", {0, 10, 0}, {0, -1, 0}, 1, 7},
        {"slanted", {0, 0, 0}, {1, 1, 0}, 1, 3 * std::sqrt(2.0)},
        {"pointing away", {0, 0, 0}, {0, -1, 0}, 0, 0},
        {"parallel, in the plane", {0, 3, 0}, {1, 0, 0}, 0, 0},
        {"parallel, nearly", {0, 0, 0}, {1, 1e-9, 0}, 0, 0},
        {"beyond 1e7", {0, 3 - 2e7, 0}, {0, 1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool primary : {false, true}) {
            // A primary ray uses the numerator cached for its origin.
            const auto plane = plane_y3();
            Ray ray = make_ray(c.origin, c.direction);
            ray.primary = primary;
            // The cached value fits one origin only, so it must be set from this ray's origin.
            // From y = 10 it is -(10 - 3) = -7, and dividing by the direction's -1 gives depth 7.
            if (primary) plane->cache_camera_terms(c.origin);
            Istack& stack = open_istack();
            EXPECT_EQ(plane->all_intersections(ray, stack), c.hit);
            ASSERT_EQ(stack.top, static_cast<unsigned>(c.hit));
            if (c.hit) {
                EXPECT_NEAR(stack.entries[0].depth, c.depth, 1e-12);
                EXPECT_NEAR(stack.entries[0].point.y, 3.0, 1e-12);
            }
            close_istack(stack);
        }
    }
    // Seven cases run twice, and misses and parallel rays count too. Three of the cases hit, which
    // gives 6 successes.
    EXPECT_EQ(Statistics.Plane_Tests, 14);
    EXPECT_EQ(Statistics.Plane_Tests_Succeeded, 6);
}

TEST_F(PlaneTest, InsideIsAwayFromTheNormalAndInversionSwapsIt)
{
    auto plane = plane_y3();
    EXPECT_EQ(plane->normal_vector.y, 1.0);
    EXPECT_EQ(plane->distance, -3.0);
    struct Case {
        Vector point;
        int inside;
    };
    // The point at 3 + 5e-9 is slightly outside but still counts as inside, so rounding on the
    // surface does no harm; 3.1 is well past the tolerance.
    const Case cases[] = {{{0, 2.9, 0}, 1}, {{5, 3, -5}, 1}, {{0, 3 + 5e-9, 0}, 1}, {{0, 3.1, 0}, 0}};
    for (const Case& c : cases) EXPECT_EQ(plane->inside(c.point), c.inside);
    plane->invert();
    EXPECT_EQ(plane->inside(Vector{0, 2.9, 0}), 0);
    EXPECT_EQ(plane->inside(Vector{0, 3.1, 0}), 1);
    Vector n;
    plane->normal(n, Vector{0, 3, 0});
    EXPECT_EQ(n.y, -1.0);
}

TEST_F(PlaneTest, GeneralTransformAgreesWithTranslateRotateAndScale)
{
    enum Kind { TRANSLATE, ROTATE, SCALE };
    struct Case {
        Kind kind;
        Vector v;
    };
    // Negative factors mirror the plane, and uneven ones tilt its normal.
    const Case cases[] = {
        {TRANSLATE, {1, 2, 3}}, {TRANSLATE, {-4, 0, 0.5}}, {ROTATE, {0, 0, 90}},    {ROTATE, {30, -45, 60}},
        {SCALE, {2, 2, 2}},     {SCALE, {1, 3, 0.5}},      {SCALE, {-1, 2, -0.25}},
    };
    for (const Case& c : cases) {
        auto by_operation = make_plane(normalize(Vector{1, 2, -2}), 1.5);
        auto by_transform = make_plane(normalize(Vector{1, 2, -2}), 1.5);
        Transform t;
        switch (c.kind) {
            case TRANSLATE:
                by_operation->translate(c.v);
                compute_translation_transform(t, c.v);
                break;
            case ROTATE:
                by_operation->rotate(c.v);
                compute_rotation_transform(t, c.v);
                break;
            case SCALE:
                by_operation->scale(c.v);
                compute_scaling_transform(t, c.v);
                break;
        }
        by_transform->transform(t);
        // Normal and distance are compared with their signs. Flipping both would describe the same
        // surface but swap inside and outside.
        EXPECT_NEAR(length(by_transform->normal_vector - by_operation->normal_vector), 0.0, 1e-12);
        EXPECT_NEAR(by_transform->distance, by_operation->distance, 1e-12);
    }
}

TEST_F(PlaneTest, GeneralTransformCarriesThePlanesPoints)
{
    // Translate, then a non-uniform scale, then a rotation: points of the old plane land
    // on the new one and the inside stays inside.
    Transform t;
    compute_translation_transform(t, Vector{1, -2, 3});
    Transform step;
    compute_scaling_transform(step, Vector{2, 0.5, -3});
    // Each step is applied after those already in t, so the order of these calls is the order of
    // the moves.
    compose_transforms(t, step);
    compute_rotation_transform(step, Vector{10, 20, 30});
    compose_transforms(t, step);

    auto plane = make_plane(normalize(Vector{1, 1, 0}), -2);
    // Each point has x + y = 2 x sqrt(2), which puts it on the plane. The three are not in one
    // line, so together they fix the moved plane.
    const Vector points[] = {
        {std::sqrt(2.0), std::sqrt(2.0), 0}, {2 * std::sqrt(2.0), 0, 5}, {0, 2 * std::sqrt(2.0), -7}};
    // A second plane keeps the old equation, since the transform changes the first in place.
    const auto original = make_plane(plane->normal_vector, plane->distance);
    plane->transform(t);
    // The uneven scale changes the normal's length, so it must be brought back to 1 with the
    // distance adjusted to match.
    EXPECT_NEAR(length(plane->normal_vector), 1.0, 1e-12);
    for (const Vector& p : points) {
        ASSERT_NEAR(dot(original->normal_vector, p) + original->distance, 0.0, 1e-12);
        Vector moved;
        transform_point(moved, p, t);
        EXPECT_NEAR(dot(plane->normal_vector, moved) + plane->distance, 0.0, 1e-12);
    }
    Vector inner;
    transform_point(inner, Vector{0, 0, 0}, t);
    EXPECT_EQ(plane->inside(inner), 1);
    // Before the move this point gives 10 / sqrt(2) - 2, about 5.07, so it is outside, while the
    // origin gives -2. The mirroring factor -3 must not swap the two.
    transform_point(inner, Vector{5, 5, 0}, t);
    EXPECT_EQ(plane->inside(inner), 0);
}

}  // namespace
}  // namespace zorvex
