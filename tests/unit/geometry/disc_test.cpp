#include "geometry/disc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

class DiscTest : public Shape_Test {};

// The ring in the plane z = 5 facing the origin, between radii 1 and 2.
std::unique_ptr<Disc> facing_ring()
{
    return make_disc({0, 0, 5}, {0, 0, -2}, 2, 1);
}

TEST_F(DiscTest, SceneValuesAreNormalisedAndSquared)
{
    const auto disc = make_disc({0, 0, 5}, {0, 0, -2}, -2, 1);
    EXPECT_EQ(disc->normal_vector.z, -1.0);
    EXPECT_EQ(disc->distance, 5.0);  // -(centre . normal)
    EXPECT_EQ(disc->radius_squared, 4.0);
    EXPECT_EQ(disc->inner_radius_squared, 1.0);
    EXPECT_EQ(disc->fault, Disc_Fault::NONE);
    // A cube of half side |radius| around the centre.
    EXPECT_EQ(disc->extent_low.x, -2.0);
    EXPECT_EQ(disc->extent_low.z, 3.0);
    EXPECT_EQ(disc->extent_size.y, 4.0);

    const Disc fresh;
    EXPECT_EQ(fresh.radius_squared, 1.0);
    EXPECT_EQ(fresh.normal_vector.y, 1.0);
    EXPECT_EQ(fresh.extent_low.y, -1e-5);
    EXPECT_EQ(fresh.extent_size.x, 2.0);
}

TEST_F(DiscTest, HitsBetweenTheHoleAndTheRim)
{
    struct Case {
        const char* name;
        Vector origin, direction;
        std::vector<double> depths;
    };
    const Case cases[] = {
        {"on the ring", {0, 1.5, 0}, {0, 0, 1}, {5}},
        {"through the hole", {0, 0.5, 0}, {0, 0, 1}, {}},
        {"the hole's edge belongs to the ring", {0, 1, 0}, {0, 0, 1}, {5}},
        {"the rim belongs to the ring", {-2, 0, 0}, {0, 0, 1}, {5}},
        {"just past the rim", {0, 2.001, 0}, {0, 0, 1}, {}},
        {"slanted", {0, 0, 0}, {0, 1.5, 5}, {std::sqrt(27.25)}},
        {"from behind: a disc has two sides", {0, 1.5, 10}, {0, 0, -1}, {5}},
        {"pointing away", {0, 1.5, 10}, {0, 0, 1}, {}},
        {"parallel in the plane", {-5, 1.5, 5}, {1, 0, 0}, {}},
        {"nearer than 0.001", {0, 1.5, 4.9995}, {0, 0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_depths(pushed_depths(*facing_ring(), make_ray(c.origin, c.direction)), c.depths);
    }
    EXPECT_EQ(Statistics.Disc_Tests, 10);
    EXPECT_EQ(Statistics.Disc_Tests_Succeeded, 5);
}

TEST_F(DiscTest, InsideIsAwayFromTheNormalAndTheBandIsOutside)
{
    auto disc = facing_ring();  // the normal points to -z: inside is z > 5
    struct Case {
        double z;
        int inside, inside_inverted;
    };
    const Case cases[] = {
        {6, 1, 0},
        {4, 0, 1},
        // Within 1e-5 of the plane on either side: outside both ways.
        {5, 0, 0},
        {5 - 0.5e-5, 0, 0},
        {5 + 0.5e-5, 0, 0},
        {5 + 2e-5, 1, 0},
        {5 - 2e-5, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(disc->inside({0, 0, c.z}), c.inside) << c.z;
    disc->invert();
    for (const Case& c : cases) EXPECT_EQ(disc->inside({0, 0, c.z}), c.inside_inverted) << c.z;
    // Away from the ring the plane still divides space.
    EXPECT_EQ(disc->inside({100, 0, 4}), 1);
}

TEST_F(DiscTest, TransformsMoveThePlaneTheRadiiAndTheNormal)
{
    // Stretched along z the plane moves to z = 10; x and y keep the radii.
    auto disc = facing_ring();
    disc->scale({1, 1, 2});
    expect_depths(pushed_depths(*disc, make_ray({0, 1.5, 0}, {0, 0, 1})), {10});
    expect_depths(pushed_depths(*disc, make_ray({0, 0.5, 0}, {0, 0, 1})), {});
    EXPECT_NEAR(disc->extent_low.z, 6.0, 1e-12);
    EXPECT_NEAR(disc->extent_size.z, 8.0, 1e-12);
    Vector n;
    disc->normal(n, {0, 1.5, 10});
    EXPECT_NEAR(n.z, -1.0, 1e-12);

    // A quarter turn about x takes +y to +z.
    auto floor = make_disc({0, 0, 0}, {0, 1, 0}, 1, 0);
    floor->rotate({90, 0, 0});
    floor->translate({0, 0, 3});
    floor->normal(n, {0, 0, 3});
    EXPECT_NEAR(n.z, 1.0, 1e-12);
    EXPECT_NEAR(length(n), 1.0, 1e-12);
    expect_depths(pushed_depths(*floor, make_ray({0.5, 0, 0}, {0, 0, 1})), {3});
    EXPECT_EQ(floor->inside({0, 0, 2}), 1);
    EXPECT_EQ(floor->inside({0, 0, 4}), 0);

    // Camera rays use the camera point cached in object space.
    floor->cache_camera_terms({0.5, 0, 0});
    Ray primary = make_ray({0.5, 0, 0}, {0, 0, 1});
    primary.primary = true;
    expect_depths(pushed_depths(*floor, primary), {3});
}

TEST_F(DiscTest, ARefusedDiscIsNeverHitAndHasNoInside)
{
    const auto flat = make_disc({0, 0, 5}, {0, 0, 0}, 2, 0);
    EXPECT_EQ(flat->fault, Disc_Fault::ZERO_NORMAL);
    EXPECT_FALSE(std::isnan(flat->distance));
    EXPECT_FALSE(std::isnan(flat->normal_vector.x));
    EXPECT_EQ(flat->extent_size.x, 4.0);
    // A disc with no radius: even a ray exactly through its centre is not a hit.
    auto point = make_disc({0, 0, 5}, {0, 0, -1}, 0, 0);
    EXPECT_EQ(point->fault, Disc_Fault::ZERO_RADIUS);
    for (const Disc* disc : {flat.get(), point.get()}) {
        expect_depths(pushed_depths(*disc, make_ray({0, 0, 0}, {0, 0, 1})), {});
        EXPECT_EQ(disc->inside({0, 0, 6}), 0);
    }
    point->invert();
    EXPECT_EQ(point->inside({0, 0, 6}), 1);
    EXPECT_EQ(static_cast<const Disc&>(*point->copy()).fault, Disc_Fault::ZERO_RADIUS);
}

}  // namespace
}  // namespace zorvex
