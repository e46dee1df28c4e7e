#include "geometry/polynomial_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

class PolySurfaceTest : public Shape_Test {};

// A poly of the order whose only non-zero coefficients are the given (index, value).
std::unique_ptr<Poly> make_poly(int order, const std::vector<std::pair<int, double>>& terms)
{
    auto poly = std::make_unique<Poly>(order);
    for (const auto& [index, value] : terms) poly->coefficients[index] = value;
    return poly;
}

// x^2 + y^2 + z^2 - 1 in the order-2 term order.
std::unique_ptr<Poly> unit_sphere()
{
    return make_poly(2, {{0, 1}, {4, 1}, {7, 1}, {9, -1}});
}

std::vector<double> sorted_depths(const Object& shape, const Ray& ray)
{
    std::vector<double> depths = pushed_depths(shape, ray);
    std::sort(depths.begin(), depths.end());
    return depths;
}

TEST(PolySurface, CoefficientCountsAndTheOrderTwoTermOrder)
{
    EXPECT_EQ(poly_term_count(2), 10);
    EXPECT_EQ(poly_term_count(3), 20);
    EXPECT_EQ(poly_term_count(4), 35);
    EXPECT_EQ(poly_term_count(6), 84);
    EXPECT_EQ(poly_term_count(15), 816);

    // x^2, xy, xz, x, y^2, yz, y, z^2, z, 1 at (2, 3, 5).
    const double monomials[10] = {4, 6, 10, 2, 9, 15, 3, 25, 5, 1};
    for (int index = 0; index < 10; index++) {
        SCOPED_TRACE(index);
        EXPECT_EQ(make_poly(2, {{index, 1}})->value_at({2, 3, 5}), monomials[index]);
    }
}

TEST(PolySurface, TorusCoefficientsAndExtent)
{
    // R = 2, r = 0.5: -2(R^2 + r^2) = -8.5, 2(R^2 - r^2) = 7.5, (R^2 - r^2)^2 = 14.0625, at
    // the indices of x^4, x^2y^2, x^2z^2, x^2, y^4, y^2z^2, y^2, z^4, z^2, 1.
    const auto torus = make_torus(2, 0.5);
    std::vector<double> expected(35, 0.0);
    expected[0] = 1;
    expected[4] = 2;
    expected[7] = 2;
    expected[9] = -8.5;
    expected[20] = 1;
    expected[23] = 2;
    expected[25] = 7.5;
    expected[30] = 1;
    expected[32] = -8.5;
    expected[34] = 14.0625;
    EXPECT_EQ(torus->coefficients, expected);
    EXPECT_EQ(torus->order, 4);
    EXPECT_EQ(torus->type_flags, STURM_OK_FLAG);

    struct Case {
        double major, minor;
        Vector low, size;
    };
    const Case cases[] = {
        {2, 0.5, {-2.5, -2, -2.5}, {5, 4, 5}},
        // A spindle torus reaches r above and below its plane.
        {1, 2, {-3, -2, -3}, {6, 4, 6}},
    };
    for (const Case& c : cases) {
        const auto t = make_torus(c.major, c.minor);
        EXPECT_EQ(t->extent_low.x, c.low.x);
        EXPECT_EQ(t->extent_low.y, c.low.y);
        EXPECT_EQ(t->extent_low.z, c.low.z);
        EXPECT_EQ(t->extent_size.x, c.size.x);
        EXPECT_EQ(t->extent_size.y, c.size.y);
        EXPECT_EQ(t->extent_size.z, c.size.z);
    }
}

TEST_F(PolySurfaceTest, TorusHitsAcrossTheTubeAndMissesThroughTheHole)
{
    for (int sturm : {0, 1}) {
        SCOPED_TRACE(sturm);
        auto torus = make_torus(2, 0.5);
        torus->sturm = sturm;
        // Across both sides of the tube at x = -2.5, -1.5, 1.5 and 2.5.
        expect_depths(sorted_depths(*torus, make_ray({-5, 0, 0}, {1, 0, 0})), {2.5, 3.5, 6.5, 7.5});
        // Down the axis, through the hole.
        expect_depths(sorted_depths(*torus, make_ray({0, 5, 0}, {0, -1, 0})), {});
        // Starting on the outer surface: the root 0 is not a hit.
        expect_depths(sorted_depths(*torus, make_ray({-2.5, 0, 0}, {1, 0, 0})), {1, 4, 5});
        // Turned about x and moved: the axis is z through (1, 1, 0).
        rotate_object(torus.get(), {90, 0, 0});
        translate_object(torus.get(), {1, 1, 0});
        expect_depths(sorted_depths(*torus, make_ray({1, 1, -5}, {0, 0, 1})), {});
        expect_depths(sorted_depths(*torus, make_ray({1, -4, 0}, {0, 1, 0})), {2.5, 3.5, 6.5, 7.5});
        EXPECT_NEAR(torus->extent_low.z, -2, 1e-12);
        EXPECT_NEAR(torus->extent_size.y, 5, 1e-12);
    }
    EXPECT_EQ(Statistics.Poly_Tests, 10);
    EXPECT_EQ(Statistics.Poly_Tests_Succeeded, 6);
}

TEST_F(PolySurfaceTest, RootsAlongTheRayAtEachDegree)
{
    struct Case {
        const char* name;
        std::unique_ptr<Poly> poly;
        int sturm;
        Vector origin, direction;
        std::vector<double> depths;
    };
    std::vector<Case> cases;
    cases.push_back({"plane rule: x - 2", make_poly(1, {{0, 1}, {3, -2}}), 0, {0, 0, 0}, {1, 0, 0}, {2}});
    cases.push_back({"plane rule, parallel", make_poly(1, {{0, 1}, {3, -2}}), 0, {0, 0, 0}, {0, 1, 0}, {}});
    cases.push_back({"quadric rule: the unit sphere", unit_sphere(), 0, {0, 0, -5}, {0, 0, 1}, {4, 6}});
    // a = 1, b = -10, c = 25: the double root 5 is pushed once.
    cases.push_back({"quadric rule, grazing", unit_sphere(), 0, {-5, 1, 0}, {1, 0, 0}, {5}});
    // x^2 + y^2 - 1 as an order-4 poly: along the ray it is of degree 2.
    cases.push_back({"order 4 solved at degree 2",
                     make_poly(4, {{9, 1}, {25, 1}, {34, -1}}),
                     0,
                     {-5, 0, 0},
                     {1, 0, 0},
                     {4, 6}});
    // x - 2 as an order-3 poly: degree 1 has no closed-form roots, but Sturm finds 7.
    cases.push_back(
        {"degree 1 without sturm", make_poly(3, {{9, 1}, {19, -2}}), 0, {-5, 0, 0}, {1, 0, 0}, {}});
    cases.push_back({"degree 1 with sturm", make_poly(3, {{9, 1}, {19, -2}}), 1, {-5, 0, 0}, {1, 0, 0}, {7}});
    // x^2 + y^2 - 1 (order 4) along the z axis inside it: no power of t is left.
    cases.push_back({"degree 0", make_poly(4, {{9, 1}, {25, 1}, {34, -1}}), 1, {0, 0, 0}, {0, 0, 1}, {}});
    cases.push_back({"all zero", make_poly(4, {}), 0, {0, 0, 0}, {0, 0, 1}, {}});
    // x^3 - 8e21: the closed form finds the root 2e7 beyond the Sturm solver's range.
    cases.push_back(
        {"closed form beyond 1e7", make_poly(3, {{0, 1}, {19, -8e21}}), 0, {0, 0, 0}, {1, 0, 0}, {2e7}});
    cases.push_back({"Sturm beyond 1e7", make_poly(3, {{0, 1}, {19, -8e21}}), 1, {0, 0, 0}, {1, 0, 0}, {}});
    // x^15 - 1 from (-1, 0, 0): (t - 1)^15 = 1 at t = 2, with the binomials of 15.
    cases.push_back({"order 15", make_poly(15, {{0, 1}, {815, -1}}), 0, {-1, 0, 0}, {1, 0, 0}, {2}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.poly->sturm = c.sturm;
        const std::vector<double> depths = sorted_depths(*c.poly, make_ray(c.origin, c.direction));
        ASSERT_EQ(depths.size(), c.depths.size());
        for (std::size_t i = 0; i < depths.size(); i++)
            EXPECT_NEAR(depths[i], c.depths[i], 1e-8 * c.depths[i]);
    }
}

TEST_F(PolySurfaceTest, TransformedSphereHitsInsideAndNormals)
{
    auto sphere = unit_sphere();
    scale_object(sphere.get(), {2, 2, 2});
    translate_object(sphere.get(), {0, 0, 10});
    // World depths, not object-space ones.
    expect_depths(sorted_depths(*sphere, make_ray({0, 0, 0}, {0, 0, 1})), {8, 12});
    EXPECT_EQ(sphere->inside({0, 1.9, 10}), 1);
    EXPECT_EQ(sphere->inside({0, 2.1, 10}), 0);
    Vector n;
    sphere->normal(n, {0, 2, 10});
    EXPECT_NEAR(n.y, 1.0, 1e-12);

    // Inversion exchanges inside and outside but keeps the coefficients and the normal.
    const std::vector<double> coefficients = sphere->coefficients;
    invert_object(sphere.get());
    EXPECT_EQ(sphere->coefficients, coefficients);
    EXPECT_EQ(sphere->inside({0, 1.9, 10}), 0);
    EXPECT_EQ(sphere->inside({0, 2.1, 10}), 1);
    sphere->normal(n, {0, 2, 10});
    EXPECT_NEAR(n.y, 1.0, 1e-12);

    const auto copy = sphere->copy();
    const auto& copied = dynamic_cast<const Poly&>(*copy);
    EXPECT_EQ(copied.coefficients, coefficients);
    EXPECT_EQ(copied.inverted, 1);
    expect_depths(sorted_depths(copied, make_ray({0, 0, 0}, {0, 0, 1})), {8, 12});
}

TEST_F(PolySurfaceTest, HugeCoefficientsGiveNoNaN)
{
    // 1e300 (x^2 + y^2 + z^2 - 1) at orders 2, 4 and 6, with and without sturm.
    const std::vector<std::unique_ptr<Poly>> polys = [] {
        std::vector<std::unique_ptr<Poly>> result;
        result.push_back(make_poly(2, {{0, 1e300}, {4, 1e300}, {7, 1e300}, {9, -1e300}}));
        result.push_back(make_poly(4, {{9, 1e300}, {25, 1e300}, {32, 1e300}, {34, -1e300}, {0, 1e300}}));
        result.push_back(make_poly(6, {{0, 1e300}, {83, -1e300}}));
        return result;
    }();
    for (const auto& poly : polys) {
        for (int sturm : {0, 1}) {
            poly->sturm = sturm;
            for (const Vector& origin : {Vector{0, 0, -5}, Vector{0.3, 0.2, -1e5}, Vector{0, 0, 0}}) {
                Istack& stack = open_istack();
                poly->all_intersections(make_ray(origin, {0.01, 0.02, 1}), stack);
                for (unsigned i = 0; i < stack.top; i++) {
                    EXPECT_TRUE(std::isfinite(stack.entries[i].depth));
                    Vector n;
                    poly->normal(n, stack.entries[i].point);
                    EXPECT_NEAR(length(n), 1.0, 1e-9);
                }
                close_istack(stack);
            }
        }
    }
}

}  // namespace
}  // namespace zorvex
