#include "geometry/blob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/report_streams.h"
#include "base/statistics.h"
#include "geometry/istack.h"
#include "unit/control/stream_capture.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

// sqrt(1 - sqrt(0.5)): where (1 - d^2)^2 = 0.5, the surface of a component of strength
// 1 and radius 1 at threshold 0.5.
constexpr double FIELD_RADIUS = 0.5411961001461969;

class BlobTest : public Shape_Test {};

// A blob of the components (list order) at the threshold; any warning is kept in
// `warnings`.
std::unique_ptr<Blob> blob_of(double threshold, const std::vector<Blob_Component_Values>& components,
                              std::string* warnings = nullptr)
{
    Stream_Capture err(Streams.Error);
    auto blob = make_blob(threshold, components, 0);
    if (warnings) *warnings = err.text();
    return blob;
}

std::vector<double> sorted_depths(const Object& shape, const Ray& ray)
{
    std::vector<double> depths = pushed_depths(shape, ray);
    std::sort(depths.begin(), depths.end());
    return depths;
}

void expect_normal(const Object& shape, const Vector& point, const Vector& expected)
{
    Vector n;
    shape.normal(n, point);
    EXPECT_NEAR(n.x, expected.x, 1e-9);
    EXPECT_NEAR(n.y, expected.y, 1e-9);
    EXPECT_NEAR(n.z, expected.z, 1e-9);
}

TEST_F(BlobTest, OneComponentIsASphereOfTheFieldRadius)
{
    struct Case {
        const char* name;
        double strength, radius, threshold;
        Vector center, origin, direction;
        std::vector<double> depths;  // increasing
    };
    // Radius r sqrt(1 - sqrt(threshold / strength)): 3 sqrt(1 - sqrt(0.125)) for the second.
    const double wide = 2.4120571064260763;
    const Case cases[] = {
        {"through", 1, 1, 0.5, {0, 0, 0}, {0, 0, -5}, {0, 0, 1}, {5 - FIELD_RADIUS, 5 + FIELD_RADIUS}},
        {"from the centre", 1, 1, 0.5, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {FIELD_RADIUS}},
        {"off centre", 2, 3, 0.25, {1, 2, 3}, {1, -8, 3}, {0, 1, 0}, {10 - wide, 10 + wide}},
        // Inside the component's sphere but outside the surface: the ray enters at depth 0.
        {"from the field's edge",
         1,
         1,
         0.5,
         {0, 0, 0},
         {0.8, 0, 0},
         {-1, 0, 0},
         {0.8 - FIELD_RADIUS, 0.8 + FIELD_RADIUS}},
        {"beside", 1, 1, 0.5, {0, 0, 0}, {0, 0.6, -5}, {0, 0, 1}, {}},
        // Tangent to the component's sphere: h = 0 < 1e-5, nothing is solved.
        {"grazing the component", 1, 1, 0.5, {0, 0, 0}, {0, 1, -5}, {0, 0, 1}, {}},
        {"behind", 1, 1, 0.5, {0, 0, 0}, {0, 0, 5}, {0, 0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto blob = blob_of(c.threshold, {{c.strength, c.radius, c.center}});
        for (bool sturm : {false, true}) {
            blob->sturm = sturm;
            expect_depths(sorted_depths(*blob, make_ray(c.origin, c.direction)), c.depths);
        }
    }
    EXPECT_EQ(Statistics.Blob_Tests, 14);
    EXPECT_EQ(Statistics.Blob_Tests_Succeeded, 8);
}

TEST_F(BlobTest, OverlappingComponentsMergeAndSeparateOnesDoNot)
{
    const Ray along_x = make_ray({-5, 0, 0}, {1, 0, 0});
    // At the origin each adds (1 - 0.25)^2 = 0.5625: the neck is solid, and the outer
    // surfaces lie where the other component does not reach.
    const auto merged = blob_of(0.5, {{1, 1, {0.5, 0, 0}}, {1, 1, {-0.5, 0, 0}}});
    expect_depths(sorted_depths(*merged, along_x), {4.5 - FIELD_RADIUS, 5.5 + FIELD_RADIUS});
    EXPECT_EQ(merged->inside({0, 0, 0}), 1);
    EXPECT_NEAR(merged->density({0, 0, 0}), 1.125, 1e-15);

    // Spheres apart: two stretches, and between them nothing is active or solved.
    const auto apart = blob_of(0.5, {{1, 1, {3, 0, 0}}, {1, 1, {-3, 0, 0}}});
    expect_depths(sorted_depths(*apart, along_x),
                  {2 - FIELD_RADIUS, 2 + FIELD_RADIUS, 8 - FIELD_RADIUS, 8 + FIELD_RADIUS});
    EXPECT_EQ(apart->inside({0, 0, 0}), 0);
}

TEST_F(BlobTest, ANegativeStrengthCarvesACavity)
{
    // (1 - d^2/4)^2 - (1 - 4 d^2)^2 = 0.5 inside the small component: with u = d^2,
    // 15.9375 u^2 - 7.5 u + 0.5 = 0, u = (7.5 - sqrt(24.375)) / 31.875.
    const double cavity = 0.2835569914271273;
    const double outer = 2 * FIELD_RADIUS;
    const auto blob = blob_of(0.5, {{-1, 0.5, {0, 0, 0}}, {1, 2, {0, 0, 0}}});
    expect_depths(sorted_depths(*blob, make_ray({-5, 0, 0}, {1, 0, 0})),
                  {5 - outer, 5 - cavity, 5 + cavity, 5 + outer});
    expect_depths(sorted_depths(*blob, make_ray({0, 0, 0}, {0, 0, 1})), {cavity, outer});
    EXPECT_EQ(blob->inside({0, 0, 0}), 0);
    EXPECT_EQ(blob->inside({0, 0.5, 0}), 1);
    // The cavity's wall faces into the cavity.
    expect_normal(*blob, {0, cavity, 0}, {0, -1, 0});
    expect_normal(*blob, {0, outer, 0}, {0, 1, 0});
}

TEST_F(BlobTest, TheNormalIsTheNegativeGradientOfTheDensity)
{
    // Strength 1, radius 1: the negative gradient of one component is 4 (1 - d^2) (p - c).
    const auto blob = blob_of(0.5, {{1, 1, {0.5, 0, 0}}, {1, 1, {-0.5, 0, 0}}});
    expect_normal(*blob, {-0.5 - FIELD_RADIUS, 0, 0}, {-1, 0, 0});
    expect_normal(*blob, {0, 0.5, 0}, {0, 1, 0});
    // At (0.25, 0.5, 0): 0.1875 (0.75, 0.5, 0) + 0.6875 (-0.25, 0.5, 0) = (-0.03125, 0.4375, 0).
    expect_normal(*blob, {0.25, 0.5, 0}, {-0.07124704998790965, 0.9974586998307351, 0});
    // Outside every component the gradient vanishes.
    expect_normal(*blob, {0, 5, 0}, {1, 0, 0});
}

TEST_F(BlobTest, InsideHonoursInversionAndTransformsMoveEverything)
{
    auto blob = blob_of(0.5, {{1, 1, {0, 0, 0}}});
    EXPECT_EQ(blob->inside({0, 0, 0}), 1);
    EXPECT_EQ(blob->inside({0, 0.6, 0}), 0);
    blob->invert();
    EXPECT_EQ(blob->inside({0, 0, 0}), 0);
    EXPECT_EQ(blob->inside({0, 0.6, 0}), 1);
    blob->invert();

    // Stretched twice along x, then moved: the world distances are reported.
    blob->scale({2, 1, 1});
    blob->translate({0, 0, 3});
    expect_depths(sorted_depths(*blob, make_ray({-10, 0, 3}, {1, 0, 0})),
                  {10 - 2 * FIELD_RADIUS, 10 + 2 * FIELD_RADIUS});
    expect_normal(*blob, {2 * FIELD_RADIUS, 0, 3}, {1, 0, 0});
    expect_normal(*blob, {0, FIELD_RADIUS, 3}, {0, 1, 0});
    EXPECT_EQ(blob->inside({1.0, 0, 3}), 1);
    EXPECT_NEAR(blob->extent_low.x, -2, 1e-12);
    EXPECT_NEAR(blob->extent_size.x, 4, 1e-12);
    EXPECT_NEAR(blob->extent_low.z, 2, 1e-12);

    // A copy keeps the transform and the components.
    const auto copy = blob->copy();
    blob.reset();
    expect_depths(sorted_depths(*copy, make_ray({0, 0, -10}, {0, 0, 1})),
                  {13 - FIELD_RADIUS, 13 + FIELD_RADIUS});
}

TEST_F(BlobTest, DegenerateComponentsAreWarnedAndUnusableOnesAreInert)
{
    const Vector centre{0, 0, 0};
    std::string warnings;
    // Radius 0; radius 1e-80, whose fourth power underflows to 0; strength 1e300 at
    // radius 1e-5, whose strength / radius^4 overflows; radius 1e300, whose square
    // overflows; strength 0 (warned, but an ordinary component).
    const auto blob = blob_of(0.5,
                              {{1, 0, {0, 0, 0.5}},
                               {1, 1e-80, centre},
                               {1e300, 1e-5, centre},
                               {1, 1e300, centre},
                               {0, 1, {0, 0, 1}},
                               {1, 1, centre}},
                              &warnings);
    std::string expected;
    for (int i = 0; i < 5; i++) expected += "Degenerate blob element\n";
    EXPECT_EQ(warnings, expected);
    ASSERT_EQ(blob->components.size(), 6u);
    for (std::size_t i = 0; i < 4; i++) EXPECT_TRUE(blob->components[i].inert) << i;
    EXPECT_FALSE(blob->components[4].inert);

    // The blob is the one live component of strength 1, and its box reaches z = 2.
    expect_depths(sorted_depths(*blob, make_ray({0, 0, -5}, {0, 0, 1})),
                  {5 - FIELD_RADIUS, 5 + FIELD_RADIUS});
    EXPECT_EQ(blob->density(centre), 1.0);
    expect_normal(*blob, {0, 0, -FIELD_RADIUS}, {0, 0, -1});
    EXPECT_EQ(blob->extent_low.x, -1.0);
    EXPECT_EQ(blob->extent_low.z, -1.0);
    EXPECT_EQ(blob->extent_size.z, 3.0);

    // A negative radius is warned and acts as its size, in the field and in the box.
    const auto negative = blob_of(0.5, {{1, -1, centre}}, &warnings);
    EXPECT_EQ(warnings, "Degenerate blob element\n");
    EXPECT_EQ(negative->extent_low.y, -1.0);
    EXPECT_EQ(negative->extent_size.y, 2.0);
    expect_depths(sorted_depths(*negative, make_ray({0, 0, -5}, {0, 0, 1})),
                  {5 - FIELD_RADIUS, 5 + FIELD_RADIUS});

    // With nothing live the blob is never hit and its box is empty.
    const auto none = blob_of(0.5, {{1, 0, centre}}, &warnings);
    EXPECT_TRUE(pushed_depths(*none, make_ray({0, 0, -5}, {0, 0, 1})).empty());
    EXPECT_EQ(none->extent_size.x, 0.0);
}

TEST_F(BlobTest, HitsArePushedOnlyWhereTheClipsAllow)
{
    auto blob = blob_of(0.5, {{1, 1, {0, 0, 0}}});
    // Clipped by the blob's own shape moved along +z: only the far side survives.
    auto clip = blob_of(0.5, {{1, 1, {0, 0, 0}}});
    clip->translate({0, 0, 0.5});
    blob->own_lists().clipped_by = std::make_shared<Object_List>();
    blob->own_lists().clipped_by->push_back(std::move(clip));
    expect_depths(pushed_depths(*blob, make_ray({0, 0, -5}, {0, 0, 1})), {5 + FIELD_RADIUS});
    EXPECT_EQ(Statistics.Clips_Tests, 2);
}

}  // namespace
}  // namespace zorvex
