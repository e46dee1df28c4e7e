/*
 * Checks quadric surfaces, held as ten coefficients of a second-degree polynomial p in x, y and z,
 * through the hits, inside test, normals and coefficient rewrites they give. Small builders make a
 * sphere and a cone, and most tests then walk a table of cases whose expected values can be worked
 * out by hand. Inversion and transformations change a quadric in place, so checks made after such
 * a call see the new polynomial. Ray tests open an intersection stack, read its entries and close
 * it before the next ray.
 */
#include "geometry/quadric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

class QuadricTest : public Shape_Test {};

// x^2 + y^2 + z^2 - 1 = 0
std::unique_ptr<Quadric> unit_sphere()
{
    // The arguments are the factors of x^2, y^2 and z^2, then the mixed terms starting with xy,
    // then those of x, y and z, then the constant.
    return make_quadric({1, 1, 1}, {0, 0, 0}, {0, 0, 0}, -1);
}

// x^2 + y^2 - z^2 = 0: the double cone around z with its apex at the origin.
std::unique_ptr<Quadric> cone()
{
    return make_quadric({1, 1, -1}, {0, 0, 0}, {0, 0, 0}, 0);
}

// Mixed and linear factors are compared whole, not halved as in a symmetric matrix: x y has the
// mixed term 1.
void expect_coefficients(const Quadric& q, const Vector& square, const Vector& mixed, const Vector& linear,
                         double constant)
{
    // An absolute tolerance, since a rotation goes through sines and cosines and may leave tiny
    // residues where the exact coefficient is 0.
    constexpr double E = 1e-12;
    EXPECT_NEAR(q.square_terms.x, square.x, E);
    EXPECT_NEAR(q.square_terms.y, square.y, E);
    EXPECT_NEAR(q.square_terms.z, square.z, E);
    EXPECT_NEAR(q.mixed_terms.x, mixed.x, E);
    EXPECT_NEAR(q.mixed_terms.y, mixed.y, E);
    EXPECT_NEAR(q.mixed_terms.z, mixed.z, E);
    EXPECT_NEAR(q.linear_terms.x, linear.x, E);
    EXPECT_NEAR(q.linear_terms.y, linear.y, E);
    EXPECT_NEAR(q.linear_terms.z, linear.z, E);
    EXPECT_NEAR(q.constant, constant, E);
}

TEST_F(QuadricTest, HitsAreTheRootsBetweenTheToleranceAndTheFarLimit)
{
    // The plane y = 3 written as a quadric: y - 3 = 0, solved linearly.
    const auto plane = [] { return make_quadric({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, -3); };
    const auto sphere = [] { return unit_sphere(); };
    struct Case {
        const char* name;
        // A maker rather than a finished quadric, because each row runs twice and the second run
        // must not inherit a constant term cached by the first.
        std::function<std::unique_ptr<Quadric>()> make;
        Vector origin, direction;
        int hits;  // 0, 1 or 2, far root pushed first
        double depth1, depth2;
    };
    // Depths are distances along a unit direction. The slanted ray climbs 3 in y while moving 3 in
    // x, hence 3 * sqrt(2) and not 3.
    const Case cases[] = {
        {"through the sphere", sphere, {0, 0, -5}, {0, 0, 1}, 2, 6, 4},
        {"from the centre", sphere, {0, 0, 0}, {0, 0, 1}, 1, 1, 0},
        {"beside the sphere", sphere, {0, 2, -5}, {0, 0, 1}, 0, 0, 0},
        {"behind the ray", sphere, {0, 0, 5}, {0, 0, 1}, 0, 0, 0},
        // The near root 0.0005 lies within the tolerance: only the far side is seen.
        {"starting on the surface", sphere, {0, 0, -1.0005}, {0, 0, 1}, 1, 2.0005, 0},
        {"through the plane", plane, {0, 0, 0}, {0, 1, 0}, 1, 3, 0},
        {"slanted through the plane", plane, {0, 0, 0}, {1, 1, 0}, 1, 3 * std::sqrt(2.0), 0},
        {"parallel to the plane", plane, {0, 0, 0}, {1, 0, 0}, 0, 0, 0},
        {"plane beyond 1e7", plane, {0, 3 - 2e7, 0}, {0, 1, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool primary : {false, true}) {
            // A primary ray uses the constant term cached for its origin.
            const auto quadric = c.make();
            Ray ray = make_ray(c.origin, c.direction);
            ray.primary = primary;
            // The cached term holds for this one origin, so it has to be computed from the ray's
            // own start and before the intersection call.
            if (primary) quadric->cache_camera_terms(c.origin);
            Istack& stack = open_istack();
            // The return value says whether anything was hit; the number of hits is read from the
            // stack.
            EXPECT_EQ(quadric->all_intersections(ray, stack), c.hits ? 1 : 0);
            // Fatal on a mismatch, as the lines below index entries that exist only if the count
            // is right.
            ASSERT_EQ(stack.top, static_cast<unsigned>(c.hits));
            if (c.hits >= 1) {
                EXPECT_NEAR(stack.entries[0].depth, c.depth1, 1e-12);
            }
            if (c.hits == 2) {
                EXPECT_NEAR(stack.entries[1].depth, c.depth2, 1e-12);
            }
            for (unsigned i = 0; i < stack.top; i++) EXPECT_EQ(stack.entries[i].normal_valid, 0);
            close_istack(stack);
        }
    }
    // Nine rows run as primary and as other rays make 18 tests, and the five rows with hits make
    // 10 successes. A new row changes these totals.
    EXPECT_EQ(Statistics.Quadric_Tests, 18);
    EXPECT_EQ(Statistics.Quadric_Tests_Succeeded, 10);
}

TEST_F(QuadricTest, InsideIsBelowTheToleranceAndInversionNegatesThePolynomial)
{
    struct Case {
        Vector point;
        int inside, inside_inverted;  // polynomial p: p < 0.001, and -p < 0.001
    };
    const Case cases[] = {
        {{0, 0, 0}, 1, 0},       // p = -1
        {{0, 0, 1.0004}, 1, 1},  // p = 0.0008: the band counts on both sides
        {{0, 0, 1.001}, 0, 1},   // p = 0.002001
        {{0, 2, 0}, 0, 1},       // p = 3
    };
    auto sphere = unit_sphere();
    for (const Case& c : cases) EXPECT_EQ(sphere->inside(c.point), c.inside);
    // Flips the sign of the ten coefficients in place, so the centre goes from p = -1 to 1 and
    // leaves the inside. The loop over the plain sphere must therefore come first.
    sphere->invert();
    expect_coefficients(*sphere, {-1, -1, -1}, {0, 0, 0}, {0, 0, 0}, 1);
    for (const Case& c : cases) EXPECT_EQ(sphere->inside(c.point), c.inside_inverted);
}

TEST_F(QuadricTest, NormalIsTheUnitGradientAndXWhereItVanishes)
{
    struct Case {
        const char* name;
        std::unique_ptr<Quadric> quadric;
        Vector point, normal;
    };
    // The gradient (2, 0, -2) has length 2 * sqrt(2), so its unit form has components of size
    // sqrt(0.5), about 0.7071.
    const double h = std::sqrt(0.5);
    Case cases[] = {
        {"sphere", unit_sphere(), {0, 0, 1}, {0, 0, 1}},
        {"cone side", cone(), {1, 0, 1}, {h, 0, -h}},  // gradient (2, 0, -2)
        {"cone apex", cone(), {0, 0, 0}, {1, 0, 0}},   // gradient 0
        {"all zero", make_quadric({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0), {3, -2, 1}, {1, 0, 0}},
        // x y - 1 = 0 at (1, 1, 0): gradient (y, x, 0).
        {"hyperbolic cylinder", make_quadric({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, -1), {1, 1, 0}, {h, h, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector n;
        c.quadric->normal(n, c.point);
        EXPECT_NEAR(n.x, c.normal.x, 1e-15);
        EXPECT_NEAR(n.y, c.normal.y, 1e-15);
        EXPECT_NEAR(n.z, c.normal.z, 1e-15);
    }
    auto inverted = unit_sphere();
    inverted->invert();
    Vector n;
    inverted->normal(n, Vector{0, 1, 0});
    // The negated polynomial has the gradient (0, -2, 0) here, so the normal turns inwards.
    EXPECT_EQ(n.y, -1.0);
}

TEST_F(QuadricTest, AllZeroCoefficientsAreNeverHitAndInsideEverywhere)
{
    const auto nothing = make_quadric({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0);
    EXPECT_EQ(nothing->has_square_terms, 0);
    const Vector directions[] = {{0, 0, 1}, {1, 2, 3}, {-1, 0, 0}};
    for (const Vector& d : directions) {
        Istack& stack = open_istack();
        // Along any ray the equation reads 0 = 0, with no slope to divide by; that has to count as
        // a miss.
        EXPECT_EQ(nothing->all_intersections(make_ray({1, 1, 1}, d), stack), 0);
        EXPECT_EQ(stack.top, 0u);
        close_istack(stack);
    }
    // p is 0 everywhere, which is below the tolerance 0.001.
    EXPECT_EQ(nothing->inside(Vector{1e6, -5, 3}), 1);
}

TEST_F(QuadricTest, TransformationsRewriteTheCoefficients)
{
    {
        SCOPED_TRACE("translate <1, 0, 0>: (x - 1)^2 + y^2 + z^2 - 1");
        auto q = unit_sphere();
        q->translate(Vector{1, 0, 0});
        // Expanding gives x^2 - 2x + 1 - 1, so the constant ends at 0.
        expect_coefficients(*q, {1, 1, 1}, {0, 0, 0}, {-2, 0, 0}, 0);
    }
    {
        SCOPED_TRACE("scale <2, 1, 1>: x^2 / 4 + y^2 + z^2 - 1");
        auto q = unit_sphere();
        q->scale(Vector{2, 1, 1});
        expect_coefficients(*q, {0.25, 1, 1}, {0, 0, 0}, {0, 0, 0}, -1);
    }
    {
        SCOPED_TRACE("rotate <90, 0, 0>: the cylinder x^2 + y^2 - 1 turns onto y");
        auto q = make_quadric({1, 1, 0}, {0, 0, 0}, {0, 0, 0}, -1);
        q->rotate(Vector{90, 0, 0});
        expect_coefficients(*q, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}, -1);
    }
    {
        SCOPED_TRACE("rotate <0, 0, 45>: x^2 - 1 becomes (x + y)^2 / 2 - 1");
        auto q = make_quadric({1, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1);
        q->rotate(Vector{0, 0, 45});
        // The square expands to x^2 / 2 + x y + y^2 / 2. A turn the other way would give -1 for
        // the mixed term, so the sign pins the direction of rotation.
        expect_coefficients(*q, {0.5, 0.5, 0}, {1, 0, 0}, {0, 0, 0}, -1);
    }
    {
        // The general transform moves the surface's points with it: a point of the
        // sphere taken through T lies on the new surface, with the normal taken through T.
        SCOPED_TRACE("transform");
        Transform t;
        Transform step;
        // The factor -1 mirrors y, so the test also covers a transform that reverses handedness.
        compute_scaling_transform(t, Vector{2, -1, 0.5});
        compute_rotation_transform(step, Vector{30, -20, 70});
        compose_transforms(t, step);
        compute_translation_transform(step, Vector{3, -1, 2});
        // Steps are appended in order: scale, rotate, then translate.
        compose_transforms(t, step);
        auto q = unit_sphere();
        q->transform(t);
        EXPECT_EQ(q->has_square_terms, 1);
        const Vector on_sphere = normalize(Vector{1, 2, -2});
        Vector moved;
        transform_point(moved, on_sphere, t);
        EXPECT_EQ(q->inside(moved), 1);
        Vector expected_normal;
        transform_normal(expected_normal, on_sphere, t);
        // Carrying a normal through a transform with uneven scaling need not keep its length,
        // while the quadric returns a unit normal.
        expected_normal = normalize(expected_normal);
        Vector n;
        q->normal(n, moved);
        EXPECT_NEAR(length(n - expected_normal), 0.0, 1e-12);
        // One percent outwards gives p = 1.01^2 - 1 = 0.0201, clear of the 0.001 band; one percent
        // inwards gives about -0.0199.
        transform_point(moved, on_sphere * 1.01, t);
        EXPECT_EQ(q->inside(moved), 0);
        transform_point(moved, on_sphere * 0.99, t);
        EXPECT_EQ(q->inside(moved), 1);
    }
}

TEST_F(QuadricTest, CopyKeepsTheCoefficientsAndTheLinearFlag)
{
    auto plane = make_quadric({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, -3);
    EXPECT_EQ(plane->has_square_terms, 0);
    // Replacing y by y - 2 turns y - 3 into y - 5. Moving before copying shows that the copy takes
    // the current coefficients, not those first given.
    plane->translate(Vector{0, 2, 0});
    const auto copied = plane->copy();
    const auto& q = static_cast<const Quadric&>(*copied);
    expect_coefficients(q, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, -5);
    EXPECT_EQ(q.has_square_terms, 0);
}

}  // namespace
}  // namespace zorvex
