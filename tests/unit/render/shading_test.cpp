#include "render/shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "render/shading_state.h"
#include "scene/finish_object.h"
#include "scene/object_statements.h"
#include "texture/normal_pattern.h"
#include "unit/control/stream_capture.h"
#include "unit/render/shading_test_support.h"

namespace zorvex {
namespace {

// The camera ray of most tests here: from the origin along +z, meeting the unit sphere
// about (0, 0, 5) at (0, 0, 4), where the normal is (0, 0, -1).
const Ray VIEW = make_ray({0, 0, 0}, {0, 0, 1});
const Colour PIGMENT{0.8, 0.4, 0.2, 0.0};
const Colour WHITE{1, 1, 1, 0};

// cos 45 degrees, and cos^2 22.5 degrees = (1 + cos 45) / 2.
constexpr double COS45 = 0.70710678118654752;
constexpr double COS2_22_5 = 0.85355339059327376;

const Finish LAMBERT{.ambient = 0, .diffuse = 1};
// brilliance 2, phong_size 2 and roughness 0.5 (exponent 2): every term is a square.
const Finish SHINY{.ambient = 0,
                   .diffuse = 1,
                   .brilliance = 2,
                   .specular = 1,
                   .inverse_roughness = 2,
                   .phong = 1,
                   .phong_size = 2};
const Finish SHINY_METAL = [] {
    Finish metal = SHINY;
    metal.metallic = 1;
    return metal;
}();
const Finish AMBIENT_ONLY{.ambient = 1, .diffuse = 0};

using Lighting = Shading_Test;

TEST_F(Lighting, TermsOfOneLightAtTheNearPoint)
{
    struct Light_Case {
        const char* what;
        Vector location;
        Colour colour;
        int type;
        const Finish& finish;
        double red, green, blue;
    };
    const Light_Case cases[] = {
        {"Lambert at normal incidence: pigment x light",
         {0, 0, 0},
         WHITE,
         POINT_LIGHT,
         LAMBERT,
         0.8,
         0.4,
         0.2},
        {"a coloured light", {0, 0, 0}, {0.5, 1, 2, 0}, POINT_LIGHT, LAMBERT, 0.4, 0.4, 0.4},
        {"default finish, light at 45 degrees",
         {0, 4, 0},
         WHITE,
         POINT_LIGHT,
         Finish{},
         0.8 * (0.1 + 0.6 * COS45),
         0.4 * (0.1 + 0.6 * COS45),
         0.2 * (0.1 + 0.6 * COS45)},
        // Diffuse cos^2 45 = 0.5; phong about the mirror direction (0, 0, -1), 45 degrees
        // from the light: 0.5; specular about the halfway vector, 22.5 degrees off the normal.
        {"brilliance, phong and specular",
         {0, 4, 0},
         WHITE,
         POINT_LIGHT,
         SHINY,
         0.8 * 0.5 + 0.5 + COS2_22_5,
         0.4 * 0.5 + 0.5 + COS2_22_5,
         0.2 * 0.5 + 0.5 + COS2_22_5},
        {"metallic highlights take the pigment colour",
         {0, 4, 0},
         WHITE,
         POINT_LIGHT,
         SHINY_METAL,
         0.8 * (1 + COS2_22_5),
         0.4 * (1 + COS2_22_5),
         0.2 * (1 + COS2_22_5)},
        {"a light behind the surface: ambient only",
         {0, 0, 10},
         WHITE,
         POINT_LIGHT,
         Finish{},
         0.08,
         0.04,
         0.02},
        {"a light inside the object: ambient only",
         {0, 0, 5},
         WHITE,
         POINT_LIGHT,
         Finish{},
         0.08,
         0.04,
         0.02},
        {"a light at the lit point: ambient only", {0, 0, 4}, WHITE, POINT_LIGHT, Finish{}, 0.08, 0.04, 0.02},
        // points_at stays at its default (0, 0, 1): the spotlight at (0, 0, 1) points at itself.
        {"a spotlight of no direction: ambient only",
         {0, 0, 1},
         WHITE,
         SPOT_LIGHT,
         Finish{},
         0.08,
         0.04,
         0.02},
    };
    for (const Light_Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        add_sphere({0, 0, 5}, 1, solid_texture(PIGMENT, c.finish));
        add_light(c.location, c.colour).light_type = c.type;
        expect_rgb(trace(VIEW), c.red, c.green, c.blue);
    }
}

TEST_F(Lighting, AmbientOnlyFinishMakesNoShadowTests)
{
    add_sphere({0, 0, 5}, 1, solid_texture(PIGMENT, AMBIENT_ONLY));
    add_light({0, 0, 0});
    expect_rgb(trace(VIEW), 0.8, 0.4, 0.2);
    EXPECT_EQ(Statistics.Shadow_Ray_Tests, 0);
}

TEST_F(Lighting, CrandTakesTheRandomNumbersThatFollowNoiseSetUp)
{
    Finish grainy = LAMBERT;
    grainy.crand = 0.5;
    add_sphere({0, 0, 5}, 1, solid_texture(PIGMENT, grainy));
    add_light({0, 0, 0});
    // The generator's next values after init_noise, by its formula.
    std::uint32_t state = Noise.Random_After_Init.state;
    auto next = [&state] {
        state = state * 22695477u + 1u;
        return static_cast<double>((state >> 16) & 0x7FFF);
    };
    const double first = 1.0 - next() / 32767.0 * 0.5;
    const double second = 1.0 - next() / 32767.0 * 0.5;
    expect_rgb(trace(VIEW), 0.8 * first, 0.4 * first, 0.2 * first, "first hit");
    expect_rgb(retrace(VIEW), 0.8 * second, 0.4 * second, 0.2 * second, "second hit");
    expect_rgb(trace(VIEW), 0.8 * first, 0.4 * first, 0.2 * first, "a new render starts over");
}

TEST_F(Lighting, TwoHundredLightsAddUp)
{
    add_sphere({0, 0, 5}, 1, solid_texture(PIGMENT, LAMBERT));
    for (int i = 0; i < 200; ++i) add_light({0, 0, -0.01 * i}, {0.005, 0.005, 0.005, 0});
    expect_rgb(trace(VIEW), 0.8, 0.4, 0.2);
    EXPECT_EQ(Shading.lights.size(), 200u);
}

TEST_F(Lighting, ANormalPatternOnAPlainFirstTextureLightsBothSides)
{
    // The plane z = 4 faces the camera; the light is behind it, at cos 6 / sqrt 45 from
    // its normal.
    const double cosine = 6.0 / std::sqrt(45.0);
    for (bool with_pattern : {false, true}) {
        SCOPED_TRACE(with_pattern ? "normal pattern" : "no normal pattern");
        SetUp();
        auto texture = solid_texture(PIGMENT);
        if (with_pattern) {
            texture->normal_pattern = create_normal_pattern();
            texture->normal_pattern->pattern_type = BUMPY1_NORMAL;  // leaves the normal as it is
        }
        Plane& plane = add_plane({0, 0, -1}, 4, texture);
        finish_object(plane, nullptr);
        EXPECT_EQ((plane.type_flags & BOTH_SIDES_LIT_FLAG) != 0, with_pattern);
        add_light({0, 3, 10});
        const double lit = with_pattern ? 0.1 + 0.6 * cosine : 0.1;
        expect_rgb(trace(VIEW), 0.8 * lit, 0.4 * lit, 0.2 * lit);
    }
}

TEST_F(Lighting, OddFinishValuesGiveFiniteColours)
{
    // The light lies in the plane z = 4, so it falls at exactly 90 degrees to the normal:
    // a cosine of 0 raised to a negative exponent must not become infinite (times an
    // opacity of 0 it would be no number at all).
    const Colour clear{1, 1, 1, 1};
    struct Case {
        const char* what;
        Colour pigment;
        Finish finish;
    };
    const Case cases[] = {
        {"negative brilliance", clear, Finish{.brilliance = -1}},
        {"negative phong_size", clear, Finish{.phong = 1, .phong_size = -2}},
        {"an ior of 0", clear, Finish{.ior = 0, .refraction = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        add_plane({0, 0, -1}, 4, solid_texture(c.pigment, c.finish));
        add_light({0, 5, 4});
        const Colour colour = trace(VIEW);
        EXPECT_TRUE(std::isfinite(colour.red) && std::isfinite(colour.green) && std::isfinite(colour.blue))
            << colour.red << " " << colour.green << " " << colour.blue;
    }
}

struct Layer {
    Colour pigment;
    Colour quick;
    Finish finish;
};

// A texture list, top layer first.
std::shared_ptr<Texture> layered_texture(const std::vector<Layer>& layers)
{
    std::shared_ptr<Texture> top;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        auto texture = solid_texture(layer->pigment, layer->finish);
        texture->pigment->quick_colour = layer->quick;
        texture->next_layer = top;
        top = texture;
    }
    return top;
}

using Layers = Shading_Test;

TEST_F(Layers, FilterLayersAndQualityFlags)
{
    const Colour backdrop{0.2, 0.4, 0.8, 0};
    const Colour clear{1, 0.5, 0.25, 1};
    const Finish glossy{.phong = 1};
    const int all = Options_Record{}.Quality_Flags;
    struct Case {
        const char* what;
        int flags;
        std::vector<Layer> layers;
        double red, green, blue;
    };
    const Case cases[] = {
        // No ambient and no diffuse light where the pigment lets everything through; the
        // backdrop comes through both surfaces of the sphere, tinted at each.
        {"a pigment of filter 1", all, {{clear, clear, Finish{}}}, 0.2, 0.1, 0.05},
        // Phong is not weakened by the opacity: 1 at the near surface; at the far one the
        // light arrives tinted by the near one (clear) and adds clear again, and the
        // backdrop passes: far = clear + clear x backdrop, near = 1 + clear x far.
        {"phong on a pigment of filter 1", all, {{clear, clear, glossy}}, 2.2, 1.35, 1.1125},
        {"a second layer shows where the first filters",
         all,
         {{{1, 0, 0, 0.5}, {}, AMBIENT_ONLY}, {{0, 1, 0, 0}, {}, AMBIENT_ONLY}},
         0.5,
         0.5,
         0.0},
        {"an opaque first layer hides the second",
         all,
         {{{1, 0, 0, 0}, {}, AMBIENT_ONLY}, {{0, 1, 0, 0}, {}, AMBIENT_ONLY}},
         1.0,
         0.0,
         0.0},
        // Both layers show the top layer's quick colour: 0.5 of it, then 0.5 x 0.5 more.
        {"quick colour of the top layer for every layer",
         QUALITY_QUICK_COLOUR,
         {{{0.9, 0.9, 0.9, 0}, {0.2, 0.4, 0.6, 0.5}, AMBIENT_ONLY},
          {{0, 1, 0, 0}, {1, 0, 0, 0}, AMBIENT_ONLY}},
         0.15,
         0.3,
         0.45},
        {"no lighting: the top pigment and nothing through it",
         QUALITY_NO_LIGHTING | QUALITY_TRANSMIT,
         {{{0.3, 0.6, 0.9, 0.7}, {}, Finish{}}, {{0, 1, 0, 0}, {}, Finish{}}},
         0.3,
         0.6,
         0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        settings.quality_flags = c.flags;
        Frame.Backdrop_Colour = backdrop;
        add_sphere({0, 0, 5}, 1, layered_texture(c.layers));
        add_light({0, 0, 0});
        expect_rgb(trace(VIEW), c.red, c.green, c.blue);
    }
}

TEST_F(Layers, FogBlendsByDepthOnlyForAPositiveDistance)
{
    const double k = 0.36787944117144233;  // exp(-1): the hit lies at depth 4
    const Colour fog{0, 0.5, 1, 0};
    struct Case {
        const char* what;
        int flags;
        double distance;
        double red, green, blue;
    };
    const Case cases[] = {
        {"at the fog distance", Options_Record{}.Quality_Flags, 4.0, 0.8 * k, 0.4 * k + 0.5 * (1 - k),
         0.2 * k + (1 - k)},
        {"also without lighting", QUALITY_NO_LIGHTING, 4.0, 0.8 * k, 0.4 * k + 0.5 * (1 - k),
         0.2 * k + (1 - k)},
        {"no fog at distance 0", Options_Record{}.Quality_Flags, 0.0, 0.8, 0.4, 0.2},
        {"no fog at a negative distance", Options_Record{}.Quality_Flags, -4.0, 0.8, 0.4, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        settings.quality_flags = c.flags;
        Frame.Fog_Distance = c.distance;
        Frame.Fog_Colour = fog;
        add_sphere({0, 0, 5}, 1, solid_texture(PIGMENT, AMBIENT_ONLY));
        expect_rgb(trace(VIEW), c.red, c.green, c.blue);
    }
}

TEST_F(Layers, AnUnknownTextureKindEndsTheRun)
{
    Stream_Capture err(Streams.Error);
    auto texture = create_plain_texture();
    texture->texture_type = 7;
    add_sphere({0, 0, 5}, 1, texture);
    try {
        trace(VIEW);
        ADD_FAILURE() << "the run went on";
    } catch (const Program_Exit& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(err.text(), "Bad texture type: 7\n");
}

TEST_F(Layers, TilesAreResolvedAtThePoint)
{
    // The hit (0, 0, 4) lies in the cell whose coordinate sum is even: tile2.
    auto tiles = create_tiles_texture();
    tiles->tile1 = solid_texture({0, 0, 1, 0}, AMBIENT_ONLY);
    tiles->tile2 = solid_texture({0, 1, 0, 0}, AMBIENT_ONLY);
    add_sphere({0, 0, 5}, 1, tiles);
    expect_rgb(trace(VIEW), 0, 1, 0);
    // Through (-0.5, 0, 4.x) the cell sum is odd: tile1.
    expect_rgb(retrace(make_ray({-0.5, 0, 0}, {0, 0, 1})), 0, 0, 1);
}

}  // namespace
}  // namespace zorvex
