#include "render/shadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/frame_slabs.h"
#include "unit/render/shading_test_support.h"

namespace zorvex {
namespace {

// The camera ray from (3, 0, 0) along +z meets the plane z = 10 at (3, 0, 10); the light
// at (-3, 0, 0) lights that point at cos 10 / sqrt 136 from the plane's normal, along a
// shadow ray through (0, 0, 5), where the blockers sit. The camera ray passes them by.
const Ray VIEW = make_ray({3, 0, 0}, {0, 0, 1});
const Vector LIGHT{-3, 0, 0};
const Colour PIGMENT{0.8, 0.4, 0.2, 0.0};
const Colour CLEAR{1, 0.5, 0.25, 1};
const Colour OPAQUE{0.5, 0.5, 0.5, 0};

// Each case runs twice: shadow rays search the object list, then the bounding hierarchy.
class Shadows : public Shading_Test, public testing::WithParamInterface<bool> {
   protected:
    void add_lit_wall() { add_plane({0, 0, -1}, 10, solid_texture(PIGMENT)); }
    // trace, over the hierarchy built from the frame as it is when the test runs with it.
    Colour trace_scene(const Ray& ray)
    {
        if (GetParam()) {
            EXPECT_EQ(build_frame_slabs(1), Slab_Build_Result::BUILT);
        }
        return trace(ray);
    }
};

INSTANTIATE_TEST_SUITE_P(Searches, Shadows, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Hierarchy" : "List";
                         });

TEST_P(Shadows, WhatLiesBetweenThePointAndTheLight)
{
    const double cosine = 10.0 / std::sqrt(136.0);
    const double lit = 0.1 + 0.6 * cosine;
    // A filter sphere tints the light at both of its surfaces.
    const double tint[3] = {1.0, 0.25, 0.0625};
    const int all = Options_Record{}.Quality_Flags;
    struct Case {
        const char* what;
        Colour blocker;
        double refraction;
        double radius;
        Vector centre;
        int no_shadow;
        int flags;
        double red, green, blue;  // times the pigment
    };
    const Case cases[] = {
        {"nothing in between", OPAQUE, 0, 0, {}, 0, all, lit, lit, lit},
        {"an opaque sphere", OPAQUE, 0, 1, {0, 0, 5}, 0, all, 0.1, 0.1, 0.1},
        {"a filter sphere tints the light",
         CLEAR,
         0,
         1,
         {0, 0, 5},
         0,
         all,
         0.1 + 0.6 * cosine * tint[0],
         0.1 + 0.6 * cosine * tint[1],
         0.1 + 0.6 * cosine * tint[2]},
        {"a refracting one also weakens it",
         CLEAR,
         0.5,
         1,
         {0, 0, 5},
         0,
         all,
         0.1 + 0.6 * cosine * tint[0] * 0.25,
         0.1 + 0.6 * cosine * tint[1] * 0.25,
         0.1 + 0.6 * cosine * tint[2] * 0.25},
        {"an object with no_shadow", OPAQUE, 0, 1, {0, 0, 5}, 1, all, lit, lit, lit},
        {"no shadow tests without the quality bit",
         OPAQUE,
         0,
         1,
         {0, 0, 5},
         0,
         all & ~QUALITY_SHADOWS,
         lit,
         lit,
         lit},
        {"a light inside an opaque sphere", OPAQUE, 0, 0.5, LIGHT, 0, all, 0.1, 0.1, 0.1},
        {"a sphere closer than 0.001 to the light", OPAQUE, 0, 0.0005, LIGHT, 0, all, lit, lit, lit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        settings.quality_flags = c.flags;
        add_lit_wall();
        if (c.radius > 0) {
            Finish finish;
            finish.refraction = c.refraction;
            add_sphere(c.centre, c.radius, solid_texture(c.blocker, finish)).no_shadow = c.no_shadow;
        }
        add_light(LIGHT);
        expect_rgb(trace_scene(VIEW), 0.8 * c.red, 0.4 * c.green, 0.2 * c.blue);
    }
}

TEST_P(Shadows, ALightsOwnLooksLikeObjectCastsNoShadow)
{
    add_lit_wall();
    Light_Source& light = add_light(LIGHT);
    light.looks_like_object = make_sphere({0, 0, 5}, 1);
    light.looks_like_object->texture = solid_texture(OPAQUE);
    light.looks_like_object->no_shadow = 1;
    const double lit = 0.1 + 0.6 * 10.0 / std::sqrt(136.0);
    expect_rgb(trace_scene(VIEW), 0.8 * lit, 0.4 * lit, 0.2 * lit);
}

TEST_P(Shadows, TheBlockerBecomesTheShadowCacheAndIsTriedFirst)
{
    add_lit_wall();
    const Sphere& blocker = add_sphere({0, 0, 5}, 1, solid_texture(OPAQUE));
    add_light(LIGHT);
    trace_scene(VIEW);
    EXPECT_EQ(Statistics.Shadow_Rays_Succeeded, 1);  // the sphere's near surface
    EXPECT_EQ(Statistics.Shadow_Cache_Hits, 0);
    EXPECT_EQ(Shading.lights[0].shadow_cache, &blocker);

    const Statistics_Record before = Statistics;
    retrace(VIEW);
    EXPECT_EQ(Statistics.Shadow_Ray_Tests - before.Shadow_Ray_Tests, 1);  // the cache alone
    EXPECT_EQ(Statistics.Shadow_Cache_Hits - before.Shadow_Cache_Hits, 1);
    EXPECT_EQ(Statistics.Shadow_Rays_Succeeded - before.Shadow_Rays_Succeeded, 1);
}

TEST_P(Shadows, ABlockerMetAfterATintKeepsTheOldCache)
{
    // Along the shadow ray (3 - 6s, 0, 10 - 10s): a filter sphere at s = 0.3, first in the
    // object list, then an opaque one at s = 0.7.
    add_lit_wall();
    add_sphere({1.2, 0, 7}, 0.5, solid_texture(CLEAR));
    add_sphere({-1.2, 0, 3}, 0.5, solid_texture(OPAQUE));
    add_light(LIGHT);
    expect_rgb(trace_scene(VIEW), 0.08, 0.04, 0.02);
    EXPECT_EQ(Shading.lights[0].shadow_cache, nullptr);
    EXPECT_EQ(Statistics.Shadow_Rays_Succeeded, 3);  // two tints, then the block

    // Nothing remembered: each test searches the list again.
    retrace(VIEW);
    EXPECT_EQ(Statistics.Shadow_Cache_Hits, 0);
    EXPECT_EQ(Statistics.Shadow_Rays_Succeeded, 6);
}

// An area light 10 above the origin, its axes 4 long in x and y: sample (u, v) of a 5 x 5
// grid lies at (u - 2, v - 2, 10). The point lit is the origin.
class Area_Lights : public Shading_Test {
   protected:
    // Kept out of the object list, so that the wall is the only object a shadow ray is
    // tested against.
    Light_Source& add_area_light(int size1, int size2)
    {
        light_ = create_light_source();
        light_->location = {0, 0, 10};
        EXPECT_TRUE(set_area_light(*light_, {4, 0, 0}, {0, 4, 0}, size1, size2));
        Frame.Light_Sources.push_back(light_.get());
        return *light_;
    }
    // The plane x = -at (normal +x); every shadow ray aimed at x < -at crosses it.
    void add_wall(double at) { add_plane({1, 0, 0}, at, solid_texture(OPAQUE)); }
    Colour sample(const Light_Source& light)
    {
        Colour colour = light.colour;
        block_area_light(0, light, {0, 0, 0}, Shadow_Start{}, colour);
        return colour;
    }
    void TearDown() override
    {
        Shading_Test::TearDown();
        light_.reset();
    }

   private:
    std::unique_ptr<Light_Source> light_;
};

TEST_F(Area_Lights, AdaptiveSubdivisionSamplesWhereTheCornersDiffer)
{
    // With the wall at x = -0.25 the samples u = 0, 1 are dark. Adaptive level 0: the top
    // corners differ, so the four quadrants are sampled; the two on the lit side have
    // equal corners and stop, the two on the dark side split once more into rectangles one
    // cell wide. Samples taken: u = 0..2 for every v (15) and (4, 0), (4, 2), (4, 4).
    // Result: quadrants 1, 1, and 0.25 each on the dark side (0, 0.5, 0, 0.5): 0.625.
    struct Case {
        const char* what;
        int size1, size2, adaptive_level;
        double wall;
        long samples;
        double light;
    };
    const Case cases[] = {
        {"fully lit, adaptive 0: the corners only", 5, 5, 0, 10, 4, 1.0},
        {"half in shadow, adaptive 0", 5, 5, 0, 0.25, 18, 0.625},
        {"half in shadow, default adaptive: every sample", 5, 5, 100, 0.25, 25, 0.625},
        {"2 x 2 is never subdivided", 2, 2, 100, 0.25, 4, 0.5},
        {"1 x 1 samples its location once", 1, 1, 100, 0.25, 1, 1.0},
        {"1 x 3 lies along axis2 through the location", 1, 3, 100, 0.25, 3, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        add_wall(c.wall);
        Light_Source& light = add_area_light(c.size1, c.size2);
        light.adaptive_level = c.adaptive_level;
        init_shading_state(settings);
        // One object in the frame: one shadow-ray test per sample, cached or not.
        const Colour colour = sample(light);
        EXPECT_EQ(Statistics.Shadow_Ray_Tests, c.samples);
        expect_rgb(colour, c.light, c.light, c.light);
    }
}

TEST_F(Area_Lights, JitterDrawsTwoNumbersPerSampleAndRepeats)
{
    add_wall(0.25);
    Light_Source& light = add_area_light(5, 5);
    light.jitter = 1;
    init_shading_state(settings);
    const Colour first = sample(light);
    const std::uint32_t after_first = Shading.random.state;

    // 25 samples, u then v for each: 50 draws of state x 22695477 + 1.
    std::uint32_t expected = Noise.Random_After_Init.state;
    for (int i = 0; i < 50; ++i) expected = expected * 22695477u + 1u;
    EXPECT_EQ(after_first, expected);

    init_shading_state(settings);
    const Colour again = sample(light);
    EXPECT_EQ(again.red, first.red);
    EXPECT_EQ(Shading.random.state, after_first);
}

TEST_F(Area_Lights, WithoutTheQualityBitAnAreaLightIsAPointLight)
{
    settings.quality_flags &= ~QUALITY_AREA_LIGHTS;
    add_sphere({0, 0, 20}, 1, solid_texture(OPAQUE));  // hit by the camera ray below
    add_wall(0.25);
    add_area_light(5, 5);
    trace(make_ray({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(Statistics.Shadow_Ray_Tests, 2);  // one shadow ray, two objects
}

}  // namespace
}  // namespace zorvex
