/*
 * Builds spheres with make_sphere, sends rays at them and compares the pushed depths, normals,
 * inside answers, bounds and counters with values worked out by hand. A sphere here takes one of
 * two forms: plain, where moves change center and radius directly, and transformed, where a
 * non-uniform scale has set trans and later moves go into that matrix. Rays marked primary can
 * also be answered from terms that cache_camera_terms stored beforehand. The fixture clears the
 * shared Statistics and the stack pool before each test, so the counts start from zero.
 */
#include "geometry/sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

class SphereTest : public Shape_Test {};

TEST_F(SphereTest, HitsFarSideFirstAndDropsDepthsOutOfRange)
{
    struct Case {
        const char* name;
        Vector center;
        double radius;
        Vector origin, direction;
        std::vector<double> depths;  // in push order
    };
    // Depths are t_ca, the distance along the ray to the point nearest the center, plus and minus
    // half the chord. Crossing: 5 + 1 and 5 - 1. Inward from the surface: t_ca is 1, so the far
    // hit is at 2 and the entry at 0 is dropped. Nearly tangent: the squared half chord is 1 - (1
    // - 1e-10)^2, about 2e-10, so a real but tiny chord still counts as a miss.
    const Case cases[] = {
        {"crossing", {0, 0, 5}, 1, {0, 0, 0}, {0, 0, 1}, {6, 4}},
        {"origin inside: far side only", {0, 0, 0}, 2, {0, 0, 0}, {1, 0, 0}, {2}},
        {"starting on the surface, inward: one hit at 2 t_ca", {0, 0, 0}, 1, {0, 0, -1}, {0, 0, 1}, {2}},
        {"starting on the surface, outward", {0, 0, 0}, 1, {0, 0, -1}, {0, 0, -1}, {}},
        {"tangent", {0, 0, 5}, 1, {0, 1, 0}, {0, 0, 1}, {}},
        {"nearly tangent, h below 1e-8", {0, 0, 5}, 1, {0, 1 - 1e-10, 0}, {0, 0, 1}, {}},
        {"behind the origin", {0, 0, -5}, 1, {0, 0, 0}, {0, 0, 1}, {}},
        {"beyond 1e7", {0, 0, 2e7}, 1, {0, 0, 0}, {0, 0, 1}, {}},
        {"just within 1e7", {0, 0, 9e6}, 1, {0, 0, 0}, {0, 0, 1}, {9e6 + 1, 9e6 - 1}},
        {"negative radius is the same ball", {0, 0, 5}, -1, {0, 0, 0}, {0, 0, 1}, {6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sphere for each case, since terms cached for one case's origin would be wrong for
        // the next.
        const auto sphere = make_sphere(c.center, c.radius);
        expect_depths(pushed_depths(*sphere, make_ray(c.origin, c.direction)), c.depths);
        // A primary ray agrees, on a sphere whose camera terms were never cached and on
        // one that cached them for the ray's origin.
        Ray primary = make_ray(c.origin, c.direction);
        primary.primary = true;
        expect_depths(pushed_depths(*sphere, primary), c.depths);
        // Comes after the uncached check above, which needs a sphere without stored terms. It must
        // be given the ray's own origin, because a primary ray then uses these terms in place of
        // that origin.
        sphere->cache_camera_terms(c.origin);
        EXPECT_EQ(sphere->camera_cached, 1);
        expect_depths(pushed_depths(*sphere, primary), c.depths);
    }
}

TEST_F(SphereTest, CameraTermsServeEveryPrimaryRayAndNoOther)
{
    const auto sphere = make_sphere({0, 0, 10}, 2);
    sphere->cache_camera_terms({0, 0, 0});
    Ray primary = make_ray({0, 0, 0}, {0, 0, 1});
    primary.primary = true;
    expect_depths(pushed_depths(*sphere, primary), {12, 8});
    // Set by hand, so it has to be normalised here for depths to be distances. The ray passes
    // sqrt(100 - 100^2 / 104), about 1.96, from the center, so it just clips the radius of 2, at
    // about 10.198 and 9.414.
    primary.direction = normalize(Vector{0, 2, 10});
    expect_depths(pushed_depths(*sphere, primary), pushed_depths(*sphere, make_ray({0, 0, 0}, {0, 2, 10})));
    primary.direction = {0, 1, 0};
    expect_depths(pushed_depths(*sphere, primary), {});
    // The flag alone picks the cached terms: a ray marked primary is taken to start at
    // the camera (0, 0, 0), one that is not is measured from its own origin.
    Ray moved = make_ray({0, 0, 5}, {0, 0, 1});
    moved.primary = true;
    expect_depths(pushed_depths(*sphere, moved), {12, 8});
    moved.primary = false;
    expect_depths(pushed_depths(*sphere, moved), {7, 3});
    // A transformed sphere meets rays in object space and caches nothing.
    const auto ellipsoid = make_sphere({0, 0, 10}, 2);
    ellipsoid->scale(Vector{1, 2, 1});
    ellipsoid->cache_camera_terms({0, 0, 0});
    EXPECT_EQ(ellipsoid->camera_cached, 0);
}

TEST_F(SphereTest, CountsTestsAndSuccesses)
{
    const auto sphere = make_sphere({0, 0, 5}, 1);
    pushed_depths(*sphere, make_ray({0, 0, 0}, {0, 0, 1}));
    // Misses, passing 5 from the center. The first ray pushes two depths yet adds one success: the
    // counters go by ray, not by hit.
    pushed_depths(*sphere, make_ray({0, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(Statistics.Sphere_Tests, 2);
    EXPECT_EQ(Statistics.Sphere_Tests_Succeeded, 1);
}

TEST_F(SphereTest, UniformScaleKeepsAPlainSphereOtherScalesTransformIt)
{
    auto sphere = make_sphere({1, 0, 0}, 1);
    // Scaling is about the world origin, so the center moves too: x goes from 1 to 2, and with
    // radius 2 the box runs from 0 to 4. The squared and inverse radius and the extent derive from
    // the radius and must follow its changes.
    sphere->scale(Vector{2, 2, 2});
    EXPECT_EQ(sphere->trans, nullptr);
    EXPECT_EQ(sphere->center.x, 2.0);
    EXPECT_EQ(sphere->radius, 2.0);
    EXPECT_EQ(sphere->radius_squared, 4.0);
    EXPECT_EQ(sphere->inverse_radius, 0.5);
    EXPECT_EQ(sphere->extent_low.x, 0.0);
    EXPECT_EQ(sphere->extent_size.y, 4.0);

    sphere->scale(Vector{-1, -1, -1});
    EXPECT_EQ(sphere->trans, nullptr);
    EXPECT_EQ(sphere->radius, -2.0);
    EXPECT_EQ(sphere->extent_low.x, -4.0);  // |radius|: a box of positive size
    EXPECT_EQ(sphere->extent_size.x, 4.0);

    auto ellipsoid = make_sphere({0, 0, 0}, 1);
    ellipsoid->scale(Vector{1, 2, 1});
    ASSERT_NE(ellipsoid->trans, nullptr);
    // The untransformed ball spans y from -1 to 1; the scale makes that -2 to 2 and the move 3 to
    // 7, hence a low of 3 and a size of 4. Translation sits in row 3 of the matrix.
    ellipsoid->translate(Vector{0, 5, 0});
    EXPECT_EQ(ellipsoid->center.y, 0.0);  // the move went into the transform
    EXPECT_EQ(ellipsoid->trans->matrix.m[3][1], 5.0);
    EXPECT_NEAR(ellipsoid->extent_low.y, 3.0, 1e-12);
    EXPECT_NEAR(ellipsoid->extent_size.y, 4.0, 1e-12);
    EXPECT_NEAR(ellipsoid->extent_size.x, 2.0, 1e-12);
}

TEST_F(SphereTest, PlainSphereMovesInWorldSpace)
{
    auto sphere = make_sphere({1, 0, 0}, 1);
    // A turned ball is still a ball, so the center alone moves, from (1, 0, 0) to (0, 1, 0), and
    // no transform is needed. The tolerances absorb rounding in the sine and cosine of 90 degrees.
    sphere->rotate(Vector{0, 0, 90});
    EXPECT_EQ(sphere->trans, nullptr);
    EXPECT_NEAR(sphere->center.x, 0.0, 1e-12);
    EXPECT_NEAR(sphere->center.y, 1.0, 1e-12);
    EXPECT_NEAR(sphere->extent_low.y, 0.0, 1e-12);
    sphere->translate(Vector{0, 0, 3});
    EXPECT_NEAR(sphere->center.z, 3.0, 1e-12);
    EXPECT_NEAR(sphere->extent_low.z, 2.0, 1e-12);
}

TEST_F(SphereTest, TransformedSphereReportsWorldDepths)
{
    // The ellipsoid x^2 + y^2 / 4 + z^2 = 1.
    auto ellipsoid = make_sphere({0, 0, 0}, 1);
    ellipsoid->scale(Vector{1, 2, 1});
    // The diagonal ray (-5, -5, 0) + t (1, 1, 0) / sqrt 2 meets it where a = -5 + t / sqrt 2
    // has 1.25 a^2 = 1.
    const double a = std::sqrt(0.8);
    struct Case {
        Vector origin, direction;
        std::vector<double> depths;
    };
    // In object space y is halved, so the first ray would start at -5 and measure 6 and 4 to the
    // unit ball. The expected 12 and 8 hold only if depths are converted back to world units.
    const Case cases[] = {
        {{0, -10, 0}, {0, 1, 0}, {12, 8}},
        {{5, 0, 0}, {-1, 0, 0}, {6, 4}},
        {{-5, -5, 0}, {1, 1, 0}, {(5 + a) * std::sqrt(2.0), (5 - a) * std::sqrt(2.0)}},
        {{0, 0, 0}, {0, 1, 0}, {2}},
        {{0, 2.5, 0}, {0, 1, 0}, {}},
    };
    for (const Case& c : cases)
        expect_depths(pushed_depths(*ellipsoid, make_ray(c.origin, c.direction)), c.depths);
    // Stored hit points lie at the stored depth along the world ray.
    Intersection hit;
    const Ray ray = make_ray({-5, -5, 0}, {1, 1, 0});
    ASSERT_EQ(intersect_object(hit, ellipsoid.get(), ray), 1);
    EXPECT_NEAR(length(hit.point - (ray.initial + ray.direction * hit.depth)), 0.0, 1e-12);
}

TEST_F(SphereTest, InsideHonoursTheBandAndInversion)
{
    auto sphere = make_sphere({0, 0, 0}, 1);
    auto ellipsoid = make_sphere({0, 0, 0}, 1);
    ellipsoid->scale(Vector{1, 2, 1});
    struct Case {
        const Sphere* sphere;
        Vector point;
        int inside, inside_when_inverted;
    };
    const Case cases[] = {
        {sphere.get(), {0.5, 0, 0}, 1, 0},
        {sphere.get(), {1 + 4e-9, 0, 0}, 1, 0},  // d^2 - r^2 about 8e-9: in the band
        {sphere.get(), {1 + 1e-8, 0, 0}, 0, 1},  // about 2e-8
        {sphere.get(), {3, 0, 0}, 0, 1},
        {ellipsoid.get(), {0, 1.9, 0}, 1, 0},
        {ellipsoid.get(), {1.1, 0, 0}, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.sphere->inside(c.point), c.inside);
    // The table points at these same two spheres, so inverting them changes what the second loop
    // sees. The point in the band swaps sides as well: inversion gives the exact complement.
    sphere->invert();
    ellipsoid->invert();
    for (const Case& c : cases) EXPECT_EQ(c.sphere->inside(c.point), c.inside_when_inverted);
}

TEST_F(SphereTest, NormalsAreUnitAndOutward)
{
    auto sphere = make_sphere({1, 0, 0}, 2);
    auto ellipsoid = make_sphere({0, 0, 0}, 1);
    ellipsoid->scale(Vector{1, 2, 1});
    // The gradient of x^2 + y^2 / 4 + z^2 is parallel to (x, y / 4, z), which gives the expected
    // normal. On an axis, a normal wrongly mapped like a point would still normalise to the right
    // answer; this oblique point tells the two apart.
    const double y = std::sqrt(2.0);  // (sqrt 0.5, sqrt 2, 0) lies on the ellipsoid
    struct Case {
        const Sphere* sphere;
        Vector point, normal;
    };
    const Case cases[] = {
        {sphere.get(), {3, 0, 0}, {1, 0, 0}},
        {sphere.get(), {1, -2, 0}, {0, -1, 0}},
        {ellipsoid.get(), {0, 2, 0}, {0, 1, 0}},
        {ellipsoid.get(), {-1, 0, 0}, {-1, 0, 0}},
        {ellipsoid.get(), {std::sqrt(0.5), y, 0}, normalize(Vector{std::sqrt(0.5), y / 4, 0})},
    };
    for (const Case& c : cases) {
        Vector n;
        c.sphere->normal(n, c.point);
        EXPECT_NEAR(length(n - c.normal), 0.0, 1e-12);
    }
}

TEST_F(SphereTest, CopyDuplicatesTheTransform)
{
    auto ellipsoid = make_sphere({0, 0, 0}, 1);
    ellipsoid->scale(Vector{1, 2, 1});
    ellipsoid->invert();
    auto copy = copy_object(ellipsoid.get());
    auto& copied = static_cast<Sphere&>(*copy);
    ASSERT_NE(copied.trans, nullptr);
    EXPECT_NE(copied.trans.get(), ellipsoid->trans.get());
    EXPECT_EQ(copied.inverted, 1);
    // Moving the copy proves the matrices separate: a shared one would put the 5 into the original
    // too.
    copied.translate(Vector{0, 5, 0});
    EXPECT_EQ(ellipsoid->trans->matrix.m[3][1], 0.0);
    EXPECT_EQ(copied.trans->matrix.m[3][1], 5.0);
}

}  // namespace
}  // namespace zorvex
