#include "geometry/cone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

class ConeTest : public Shape_Test {};

// cylinder { apex, base, radius [open] }, set up.
std::unique_ptr<Cone> cylinder_of(const Vector& apex, const Vector& base, double radius, bool open = false)
{
    auto cylinder = make_cylinder();
    cylinder->apex = apex;
    cylinder->base = base;
    cylinder->apex_radius = cylinder->base_radius = radius;
    cylinder->closed = !open;
    EXPECT_EQ(cylinder->cylinder_setup(), Cone_Setup::READY);
    return cylinder;
}

// cone { apex, apex radius, base, base radius [open] }, set up; the answer of the set-up
// in setup.
std::unique_ptr<Cone> cone_of(const Vector& apex, double apex_radius, const Vector& base, double base_radius,
                              Cone_Setup& setup, bool open = false)
{
    auto cone = std::make_unique<Cone>();
    cone->apex = apex;
    cone->apex_radius = apex_radius;
    cone->base = base;
    cone->base_radius = base_radius;
    cone->closed = !open;
    setup = cone->cone_setup();
    return cone;
}

std::unique_ptr<Cone> cone_of(const Vector& apex, double apex_radius, const Vector& base, double base_radius,
                              bool open = false)
{
    Cone_Setup setup;
    auto cone = cone_of(apex, apex_radius, base, base_radius, setup, open);
    EXPECT_EQ(setup, Cone_Setup::READY);
    return cone;
}

// The cone of radius 1 at z = 1 and radius 3 at z = 3: x^2 + y^2 = z^2 for 1 <= z <= 3,
// given narrow end first so that set-up swaps the ends.
std::unique_ptr<Cone> widening_cone(bool open = false)
{
    return cone_of({0, 0, 1}, 1, {0, 0, 3}, 3, open);
}

void expect_vector(const Vector& actual, const Vector& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

TEST_F(ConeTest, CylinderSideRootsFarFirstThenTheCaps)
{
    // Along y from y = 1 (base) to y = 3 (apex), radius 2.
    struct Case {
        const char* name;
        bool open;
        Vector origin, direction;
        std::vector<double> depths;  // in push order
    };
    const Case cases[] = {
        {"across the side", false, {-5, 2, 0}, {1, 0, 0}, {7, 3}},
        {"across the side, open", true, {-5, 2, 0}, {1, 0, 0}, {7, 3}},
        {"along the axis: the apex cap, then the base cap", false, {0, -5, 0}, {0, 1, 0}, {8, 6}},
        {"along the axis, open", true, {0, -5, 0}, {0, 1, 0}, {}},
        {"in through the side, out through the apex cap",
         false,
         {-4, 1.5, 0},
         {2, 1, 0},
         {std::sqrt(5.0), 1.5 * std::sqrt(5.0)}},
        {"open seen from inside: the far side", true, {0, 2, 0}, {1, 0, 0}, {2}},
        {"open seen from inside: out through the open end", true, {0, 2, 0}, {0, 1, 0}, {}},
        {"closed seen from inside: the cap", false, {0, 2, 0}, {0, 1, 0}, {1}},
        {"above the apex", false, {-5, 3.5, 0}, {1, 0, 0}, {}},
        {"beside the side", false, {-5, 2, 2.5}, {1, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cylinder = cylinder_of({0, 3, 0}, {0, 1, 0}, 2, c.open);
        expect_depths(pushed_depths(*cylinder, make_ray(c.origin, c.direction)), c.depths);
    }
    // The succeeded counter grows by the roots found.
    EXPECT_EQ(Statistics.Cone_Tests, 10);
    EXPECT_EQ(Statistics.Cone_Tests_Succeeded, 10);
}

TEST_F(ConeTest, ConeSideRootsNearFirstThenTheWideCapThenTheNarrowCap)
{
    struct Case {
        const char* name;
        bool open;
        Vector origin, direction;
        std::vector<double> depths;
    };
    const Case cases[] = {
        {"across the side at z = 2", false, {-5, 0, 2}, {1, 0, 0}, {3, 7}},
        {"along the axis: wide cap, narrow cap", false, {0, 0, -5}, {0, 0, 1}, {8, 6}},
        // At x = 1.5 the side is met at z = 1.5; the narrow cap (radius 1) is missed.
        {"parallel to the axis off centre", false, {1.5, 0, -5}, {0, 0, 1}, {6.5, 8}},
        {"open, off centre", true, {1.5, 0, -5}, {0, 0, 1}, {6.5}},
        {"open seen from inside", true, {0, 0, 2}, {0, 0, 1}, {}},
        {"closed seen from inside", false, {0, 0, 2}, {0, 0, 1}, {1}},
        {"across below the narrow end", false, {-5, 0, 0.5}, {1, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_depths(pushed_depths(*widening_cone(c.open), make_ray(c.origin, c.direction)), c.depths);
    }
}

TEST_F(ConeTest, InsideAsIfClosedWithAMargin)
{
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        auto cone = widening_cone(open);
        struct Case {
            Vector point;
            int inside, inside_inverted;
        };
        // Points on the surface are inside both ways: the margin of the plain shape
        // reaches out, that of the inverted shape in.
        const Case cases[] = {
            {{0, 0, 2}, 1, 0},   {{1.9, 0, 2}, 1, 0}, {{2.1, 0, 2}, 0, 1},
            {{0, 0, 0.9}, 0, 1}, {{0, 0, 3}, 1, 1},   {{0, 0, 3.001}, 0, 1},
            {{0, 1, 1}, 1, 1},   {{0, 0, -2}, 0, 1},  // the other nappe
        };
        for (const Case& c : cases) EXPECT_EQ(cone->inside(c.point), c.inside) << c.point.z;
        cone->invert();
        for (const Case& c : cases) EXPECT_EQ(cone->inside(c.point), c.inside_inverted) << c.point.z;

        auto cylinder = cylinder_of({0, 3, 0}, {0, 1, 0}, 2, open);
        EXPECT_EQ(cylinder->inside({1.9, 2, 0}), 1);
        EXPECT_EQ(cylinder->inside({0, 3, 0}), 1);
        EXPECT_EQ(cylinder->inside({0, 3.1, 0}), 0);
        EXPECT_EQ(cylinder->inside({2.1, 2, 0}), 0);
    }
}

TEST_F(ConeTest, NormalsOfTheSideAndTheCaps)
{
    const double half = std::sqrt(0.5);
    const auto cone = widening_cone(true);
    Vector n;
    cone->normal(n, {2, 0, 2});
    expect_vector(n, {half, 0, -half});
    cone->normal(n, {0.5, 0, 3});
    expect_vector(n, {0, 0, 1});
    cone->normal(n, {3, 0, 3});  // the wide rim of an open cone: the cap's normal
    expect_vector(n, {0, 0, 1});
    cone->normal(n, {0.2, 0, 1});
    expect_vector(n, {0, 0, -1});

    const auto cylinder = cylinder_of({0, 3, 0}, {0, 1, 0}, 2);
    cylinder->normal(n, {0, 2, -2});
    expect_vector(n, {0, 0, -1});
    cylinder->normal(n, {0.3, 3, 0});
    expect_vector(n, {0, 1, 0});
    cylinder->normal(n, {0.3, 1, 0});
    expect_vector(n, {0, -1, 0});
}

TEST_F(ConeTest, SetUpOrdersTheEndsAndTurnsEqualRadiiIntoACylinder)
{
    const auto cone = widening_cone();
    EXPECT_EQ(cone->cylinder, 0);
    EXPECT_EQ(cone->apex.z, 3.0);  // the wide end
    EXPECT_EQ(cone->apex_radius, 3.0);
    EXPECT_EQ(cone->base.z, 1.0);
    EXPECT_EQ(cone->base_radius, 1.0);
    EXPECT_NEAR(cone->cap_z, 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(cone->extent_low.x, -3.0, 1e-12);
    EXPECT_NEAR(cone->extent_low.z, 0.0, 1e-12);  // the unit box reaches the cone's point
    EXPECT_NEAR(cone->extent_size.z, 3.0, 1e-12);

    // Radii within 1e-5 in either order make a cylinder of the larger radius between the
    // points as given. Compared after the swap, a slightly wider base would make a cone
    // about 1e6 times as tall as the points are apart.
    struct Radii {
        double apex, base;
    };
    for (const Radii radii : {Radii{2, 2}, Radii{1.000001, 1}, Radii{1, 1.000001}}) {
        SCOPED_TRACE(radii.base);
        const auto nearly = cone_of({0, 0, 0}, radii.apex, {0, 0, 1}, radii.base);
        const double radius = std::fmax(radii.apex, radii.base);
        EXPECT_EQ(nearly->cylinder, 1);
        EXPECT_EQ(nearly->apex.z, 0.0);
        EXPECT_EQ(nearly->apex_radius, radius);
        EXPECT_EQ(nearly->cap_z, 0.0);
        EXPECT_NEAR(nearly->extent_low.z, 0.0, 1e-12);
        EXPECT_NEAR(nearly->extent_size.z, 1.0, 1e-12);
        expect_depths(pushed_depths(*nearly, make_ray({-5, 0, 0.5}, {1, 0, 0})), {5 + radius, 5 - radius});
    }
}

TEST_F(ConeTest, RadiiOfOppositeSignMakeAnHourglassInsideItsExtent)
{
    // Radius 1 at z = 0 and -1 at z = 2: the double cone x^2 + y^2 = (z - 1)^2 for
    // 0 <= z <= 2, its point at z = 1.
    const auto hourglass = cone_of({0, 0, 0}, 1, {0, 0, 2}, -1);
    EXPECT_EQ(hourglass->cap_z, -1.0);
    EXPECT_NEAR(hourglass->extent_low.z, 0.0, 1e-12);
    EXPECT_NEAR(hourglass->extent_size.z, 2.0, 1e-12);
    EXPECT_NEAR(hourglass->extent_size.x, 2.0, 1e-12);
    // Across at z = 1.5 the radius is 0.5. Along z at x = 0.5: both nappes (z = 1.5,
    // then z = 0.5), then the cap at z = 0 and the one at z = 2.
    expect_depths(pushed_depths(*hourglass, make_ray({-5, 0, 1.5}, {1, 0, 0})), {4.5, 5.5});
    expect_depths(pushed_depths(*hourglass, make_ray({0.5, 0, -5}, {0, 0, 1})), {6.5, 5.5, 5, 7});
    EXPECT_EQ(hourglass->inside({0, 0, 1.8}), 1);
    EXPECT_EQ(hourglass->inside({0.5, 0, 1}), 0);
}

TEST_F(ConeTest, SetUpRefusesEndPointsThatCoincide)
{
    auto cylinder = make_cylinder();
    cylinder->apex = {1, 1, 1};
    cylinder->base = {1, 1, 1 + 5e-6};
    EXPECT_EQ(cylinder->cylinder_setup(), Cone_Setup::POINTS_COINCIDE);
    Cone_Setup setup;
    cone_of({1, 1, 1}, 1, {1, 1, 1}, 2, setup);
    EXPECT_EQ(setup, Cone_Setup::POINTS_COINCIDE);
    const auto equal_radii = cone_of({1, 1, 1}, 2, {1, 1, 1}, 2, setup);
    EXPECT_EQ(setup, Cone_Setup::POINTS_COINCIDE);
    EXPECT_EQ(equal_radii->cylinder, 1);  // it had become a cylinder first
}

TEST_F(ConeTest, ZeroRadiusKeepsTheAxisAndIsNeverHit)
{
    struct Case {
        const char* name;
        bool is_cylinder;
        double apex_radius, base_radius;
    };
    // A cylinder of radius 0; a cone of two zero radii (a cylinder of radius 0); a cone
    // whose point lands on its wide end (length 0).
    const Case cases[] = {
        {"cylinder", true, 0, 0}, {"cone of zero radii", false, 0, 0}, {"cone of no length", false, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Cone> shape;
        Cone_Setup setup;
        if (c.is_cylinder) {
            shape = make_cylinder();
            shape->apex = {1, 2, 7};
            shape->base = {1, 2, 3};
            shape->apex_radius = shape->base_radius = 0;
            setup = shape->cylinder_setup();
        } else {
            shape = cone_of({1, 2, 7}, c.apex_radius, {1, 2, 3}, c.base_radius, setup);
        }
        EXPECT_EQ(setup, Cone_Setup::DEGENERATE);
        EXPECT_EQ(shape->degenerate, 1);
        expect_vector(shape->extent_low, {1, 2, 3});
        expect_vector(shape->extent_size, {0, 0, 4});
        expect_depths(pushed_depths(*shape, make_ray({1, 2, 0}, {0, 0, 1})), {});
        expect_depths(pushed_depths(*shape, make_ray({-5, 2, 5}, {1, 0, 0})), {});
        EXPECT_EQ(shape->inside({1, 2, 5}), 0);
        // It still moves with its modifiers.
        shape->translate({1, 0, 0});
        expect_vector(shape->extent_low, {2, 2, 3});
        shape->invert();
        EXPECT_EQ(shape->inside({2, 2, 5}), 1);
        for (int row = 0; row < 4; row++)
            for (int column = 0; column < 4; column++) {
                EXPECT_TRUE(std::isfinite(shape->trans.matrix.m[row][column]));
                EXPECT_TRUE(std::isfinite(shape->trans.inverse.m[row][column]));
            }
    }
}

TEST_F(ConeTest, TransformsComposeOntoTheFrame)
{
    // Turned a quarter about x, the cylinder along y (y = 1 to 3) lies along z.
    auto cylinder = cylinder_of({0, 3, 0}, {0, 1, 0}, 2);
    cylinder->rotate({90, 0, 0});
    expect_depths(pushed_depths(*cylinder, make_ray({0, 0, -5}, {0, 0, 1})), {8, 6});
    EXPECT_NEAR(cylinder->extent_low.z, 1.0, 1e-12);
    EXPECT_NEAR(cylinder->extent_size.x, 4.0, 1e-12);
    EXPECT_NEAR(cylinder->extent_size.z, 2.0, 1e-12);
    cylinder->scale({1, 1, 2});
    expect_depths(pushed_depths(*cylinder, make_ray({0, 0, -5}, {0, 0, 1})), {11, 7});
    cylinder->translate({10, 0, 0});
    expect_depths(pushed_depths(*cylinder, make_ray({0, 0, 4}, {1, 0, 0})), {12, 8});
    Vector n;
    cylinder->normal(n, {8, 0, 4});
    expect_vector(n, {-1, 0, 0});

    // A general transform; camera rays then use the camera point cached for it.
    auto cone = widening_cone();
    Transform t;
    compute_scaling_transform(t, {2, 2, 1});
    cone->transform(t);
    expect_depths(pushed_depths(*cone, make_ray({-10, 0, 2}, {1, 0, 0})), {6, 14});
    cone->cache_camera_terms({-10, 0, 2});
    Ray primary = make_ray({-10, 0, 2}, {1, 0, 0});
    primary.primary = true;
    expect_depths(pushed_depths(*cone, primary), {6, 14});
    const auto copy = cone->copy();
    expect_depths(pushed_depths(*copy, make_ray({-10, 0, 2}, {1, 0, 0})), {6, 14});
}

}  // namespace
}  // namespace zorvex
