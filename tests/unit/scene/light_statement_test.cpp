// The light_source statement, read from small scene texts.
#include "scene/light_statement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "render/frame.h"
#include "render/light_source.h"
#include "scene/parser.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

// Parses the scene; the light is the scene's only object.
Parse_Result parse_light(const std::string& text, const Light_Source*& light)
{
    // Cleared first so that a failed parse cannot leave a caller holding the light of an earlier
    // one; several tests below pass the same pointer to more than one parse.
    light = nullptr;
    Parse_Result result = run_on_text(text, [] { parse_scene(); });
    // The light stays null in three cases: the parse stopped with an error, the frame holds some
    // other number of objects than one, or its one object is of another type, where dynamic_cast
    // gives null. Frame.Objects keeps ownership, so the pointer is good only while the frame holds
    // that object.
    if (result.status == 0 && Frame.Objects.size() == 1) {
        light = dynamic_cast<const Light_Source*>(Frame.Objects.front().get());
    }
    return result;
}

// Expected value for spotlight angles, which scenes give in degrees and the light stores as
// cosines: 30 gives about 0.866 and 45 about 0.707, so the wider angle has the smaller cosine.
double cosine_of_degrees(double angle)
{
    return std::cos(angle * std::numbers::pi / 180.0);
}

TEST(LightStatement, PointLight)
{
    const Light_Source* light = nullptr;
    Parse_Result result = parse_light("light_source { <1,2,3> colour rgb <1,0.5,2> }\n", light);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(light, nullptr);
    EXPECT_DOUBLE_EQ(light->location.z, 3.0);
    EXPECT_DOUBLE_EQ(light->colour.green, 0.5);
    EXPECT_DOUBLE_EQ(light->colour.blue, 2.0);  // not clamped
    EXPECT_EQ(light->light_type, POINT_LIGHT);
    EXPECT_EQ(light->looks_like_object, nullptr);
    // The light is in two lists at once: Frame.Objects owns it and Frame.Light_Sources holds a
    // plain pointer, so the addresses must match.
    ASSERT_EQ(Frame.Light_Sources.size(), 1u);
    EXPECT_EQ(Frame.Light_Sources.front(), light);
}

TEST(LightStatement, Spotlight)
{
    const Light_Source* light = nullptr;
    Parse_Result result = parse_light(
        "light_source { <0,10,0> colour red 1 spotlight point_at <0,0,1> radius 30 falloff 45 tightness 5 "
        "}\n",
        light);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->light_type, SPOT_LIGHT);
    EXPECT_DOUBLE_EQ(light->points_at.z, 1.0);
    EXPECT_DOUBLE_EQ(light->radius_cosine, cosine_of_degrees(30));
    EXPECT_DOUBLE_EQ(light->falloff_cosine, cosine_of_degrees(45));
    EXPECT_DOUBLE_EQ(light->tightness, 5.0);

    // Each spotlight item is refused in a plain light, and before spotlight.
    for (const char* item : {"radius 30", "falloff 30", "tightness 3", "point_at <1,1,1>"}) {
        // The word goes after the item despite the variable's name: "radius 30 }" has no spotlight
        // at all, while "radius 30 spotlight }" has it too late. Both must stop at the item, which
        // shows that items are judged as they are read, not when the statement ends.
        for (const char* before : {"", "spotlight "}) {
            std::string text =
                std::string("light_source { <0,0,0> colour red 1 ") + item + " " + before + "}\n";
            result = parse_light(text, light);
            EXPECT_EQ(result.status, 1) << text;
            EXPECT_EQ(result.err, error_header(1) + "Spotlight param illegal in standard light source")
                << text;
        }
    }
}

TEST(LightStatement, AreaLight)
{
    const Light_Source* light = nullptr;
    Parse_Result result = parse_light(
        "light_source { <0,0,0> colour red 1 area_light <2,0,0> <0,0,4> 3 4.9 adaptive 1.5 jitter track }\n",
        light);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->area_light, 1);
    EXPECT_DOUBLE_EQ(light->axis1.x, 2.0);
    EXPECT_DOUBLE_EQ(light->axis2.z, 4.0);
    EXPECT_EQ(light->area_size1, 3);
    EXPECT_EQ(light->area_size2, 4);  // truncated
    EXPECT_EQ(light->adaptive_level, 1);
    EXPECT_EQ(light->jitter, 1);
    EXPECT_EQ(light->track, 1);

    // Commas are optional; counts below one become one.
    result = parse_light("light_source { <0,0,0> colour red 1 area_light <2,0,0>, <0,0,4>, 0, -3 }\n", light);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(light, nullptr);
    // 0 and -3 are both raised to 1, so neither side of the light's grid can be empty or negative.
    EXPECT_EQ(light->area_size1, 1);
    EXPECT_EQ(light->area_size2, 1);

    // 1e30 does not fit an int, and C++ leaves such a conversion undefined, so the value has to be
    // refused before it is converted.
    result = parse_light("light_source { <0,0,0> colour red 1 adaptive 1e30 }\n", light);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(1) + "Integer value out of range");
}

TEST(LightStatement, LooksLikeAndTransformations)
{
    const Light_Source* light = nullptr;
    // The sphere's low corner starts at <-1,-1,-1>. Its own translate makes it <-1,0,-1>, the
    // light's location <0,0,-1>, and the light's translate <0,0,4>, the corner expected below.
    Parse_Result result = parse_light(
        "light_source { <1,0,0> colour red 1 looks_like { sphere { <0,0,0>, 1 } translate <0,1,0> }\n"
        "  translate <0,0,5> }\n",
        light);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->looks_like_object, nullptr);
    const Object& shown = *light->looks_like_object;
    // Placed at the light, then moved by its own modifiers and with the light.
    EXPECT_DOUBLE_EQ(shown.extent_low.x, 0.0);
    EXPECT_DOUBLE_EQ(shown.extent_low.y, 0.0);
    EXPECT_DOUBLE_EQ(shown.extent_low.z, 4.0);
    EXPECT_DOUBLE_EQ(light->location.z, 5.0);
    EXPECT_EQ(shown.no_shadow, 1);
    EXPECT_EQ(light->no_shadow, 1);
    EXPECT_EQ(light->type_flags & PATCH_FLAG, 0u);

    struct Case {
        const char* items;
        std::string message;
    };
    // Messages are compared whole, so the final newline that some have and others lack matters, as
    // does the double space before "sphere".
    const Case cases[] = {
        {"looks_like { sphere { <0,0,0>, 1 } } looks_like { sphere { <0,0,0>, 1 } }",
         "Only one looks_like allowed per light_source"},
        {"looks_like { }", "object expected but } found instead.\n"},
        {"looks_like sphere", "Missing { after looks_like,  sphere found instead.\n"},
    };
    for (const Case& c : cases) {
        result = parse_light(std::string("light_source { <0,0,0> colour red 1 ") + c.items + " }\n", light);
        EXPECT_EQ(result.status, 1) << c.items;
        EXPECT_EQ(result.err, error_header(1) + c.message) << c.items;
    }
}

TEST(LightStatement, ColourKeywordIsRequired)
{
    const Light_Source* light = nullptr;
    // The scene word may be spelt colour, but the message names it as color.
    Parse_Result result = parse_light("light_source { <0,0,0> red 1 }\n", light);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(1) + "color expected but red found instead.\n");

    // A lone float is not widened to a vector for the location.
    result = parse_light("light_source { 5 colour red 1 }\n", light);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(1) + "Vector expected but float only expression found");
}

TEST(LightStatement, DeclaredLightIsCopiedWithAWarning)
{
    const Light_Source* light = nullptr;
    Parse_Result result = parse_light(
        "#declare L = light_source { <0,0,0> colour red 1 }\nlight_source { L translate <0,0,2> }\n", light);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(light, nullptr);
    EXPECT_DOUBLE_EQ(light->location.z, 2.0);
    // The tokenizer ends the progress dots with a newline at the end of the file.
    EXPECT_EQ(result.err, warning_header(2) + "Found object identifier that should be in object statement\n");
}

}  // namespace
}  // namespace zorvex
