// The parse driver and the scene statements other than declare, camera and light_source:
// braces, fog, background, limits, version and default, read from small scene texts.
#include "scene/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error_location.h"
#include "render/frame.h"
#include "render/light_source.h"
#include "texture/textures.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

// Short scene texts run through parse_scene, and the tests then read the exit status, the captured
// error and output streams, and the global Frame that the parse filled. run_on_text resets Options
// and the declared values before a run but leaves Frame alone, so Frame still holds the latest
// parse when a test inspects it. The next parse replaces those contents, so checks on Frame must
// come before it.
const std::string SPHERE = "sphere { <0,0,0>, 1 }\n";

// The version is set in the second function because run_on_text resets Options first; a version
// set before the call would be lost.
Parse_Result parse(const std::string& text, double version = 2.0)
{
    return run_on_text(
        text, [] { parse_scene(); }, [=] { Options.Language_Version = version; });
}

TEST(ParseScene, ObjectsAndLightSources)
{
    Parse_Result result = parse("camera { location <0,0,-5> }\nlight_source { <0,9,0> colour red 1 }\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Frame.Objects.size(), 1u);  // a light is an object
    EXPECT_EQ(Frame.Light_Sources.size(), 1u);
    // Parsing released its own state; the frame keeps its copies.
    EXPECT_EQ(Parser.Default_Texture, nullptr);
    EXPECT_EQ(Parser.Default_Camera, nullptr);
    ASSERT_NE(Frame.Camera, nullptr);
    EXPECT_DOUBLE_EQ(Frame.Camera->Location.z, -5.0);

    result = parse("camera { location <0,0,-5> }\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "\n" + error_header(2) + "No objects in scene");

    // A second parse starts from an empty frame.
    result = parse(SPHERE + SPHERE);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Frame.Objects.size(), 2u);
    EXPECT_TRUE(Frame.Light_Sources.empty());
    // This text has no camera statement, so 0 shows that the -5 of the first parse did not carry
    // over.
    EXPECT_DOUBLE_EQ(Frame.Camera->Location.z, 0.0);
}

// Objects that end without a texture share one copy of the default texture, unless it
// refracts (the containing stack tells refracting textures apart by identity) or its
// post-processing reports something (each object reports it); a default statement
// between two objects gives the later one the new default.
TEST(ParseScene, ObjectsShareTheDefaultTextureUnlessItRefracts)
{
    struct Case {
        std::string text;
        bool shared;
        std::string out;
    };
    const std::string red = "default { pigment { colour red 1 } }\n";
    const std::string untyped_warning = "\nWarning in file test.zorv line 1\nNo pigment type given";
    const Case cases[] = {
        {red + SPHERE + SPHERE, true, ""},
        {"default { pigment { colour red 1 } finish { refraction 1 ior 1.5 } }\n" + SPHERE + SPHERE, false,
         ""},
        {red + SPHERE + "default { pigment { colour green 1 } }\n" + SPHERE, false, ""},
        {"sphere { <0,0,0>, 1 } sphere { <0,0,0>, 1 }\n", false, untyped_warning + untyped_warning},
    };
    for (const Case& c : cases) {
        const Parse_Result result = parse(c.text);
        ASSERT_EQ(result.status, 0) << c.text << result.err;
        EXPECT_EQ(result.out, c.out) << c.text;
        ASSERT_EQ(Frame.Objects.size(), 2u);
        // The frame holds the objects last first.
        const Texture* first = Frame.Objects.front()->texture.get();
        const Texture* second = Frame.Objects.back()->texture.get();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first == second, c.shared) << c.text;
    }
    // The later default reached only the later object.
    parse(red + SPHERE + "default { pigment { colour green 1 } }\n" + SPHERE);
    EXPECT_EQ(Frame.Objects.front()->texture->pigment->colour->green, 0.0);
    EXPECT_EQ(Frame.Objects.back()->texture->pigment->colour->green, 1.0);
}

// Objects that take a declared texture unchanged share one copy of it; a change to an
// object's list (inside the texture statement, by a later modifier, or by a CSG parent
// moving its children) gives that object its own copy and leaves the shared one as
// declared. A refracting texture is never shared.
TEST(ParseScene, ObjectsShareAnUnchangedDeclaredTexture)
{
    struct Case {
        std::string second;  // the second object's modifiers
        bool shared;
    };
    const std::string declared = "#declare T = texture { pigment { checker colour red 1 colour blue 1 } }\n";
    const std::string first = "sphere { <0,0,0>, 1 texture { T } }\n";
    const Case cases[] = {
        {"texture { T }", true},
        {"texture { T } translate <1,0,0>", false},
        {"texture { T translate <1,0,0> }", false},
        {"texture { T } pigment { checker colour red 1 colour green 1 }", false},
        {"texture { pigment { colour red 1 } } texture { T }", false},
    };
    for (const Case& c : cases) {
        const std::string text = declared + first + "sphere { <0,0,0>, 1 " + c.second + " }\n";
        const Parse_Result result = parse(text);
        ASSERT_EQ(result.status, 0) << text << result.err;
        ASSERT_EQ(Frame.Objects.size(), 2u);
        // The frame holds the objects last first.
        const Texture* first_texture = Frame.Objects.front()->texture.get();
        EXPECT_EQ(first_texture == Frame.Objects.back()->texture.get(), c.shared) << text;
        // The first object's list is the declared one, whatever the second did to its own.
        EXPECT_EQ(first_texture->pigment->transform, nullptr) << text;
        EXPECT_EQ(first_texture->pigment->colour_map->entries.back().colour.blue, 1.0) << text;
    }

    // A copy given up for the shared one serves the next object; when that object
    // changes it, it stays that object's own and the objects after it share again.
    Parse_Result result =
        parse(declared + first + "sphere { <0,0,0>, 1 texture { T } translate <1,0,0> }\n" + first + first);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Frame.Objects.size(), 4u);
    const Texture* moved = Frame.Objects[1]->texture.get();
    EXPECT_NE(moved->pigment->transform, nullptr);
    for (const std::size_t i : {0u, 2u, 3u}) {
        EXPECT_EQ(Frame.Objects[i]->texture.get(), Frame.Objects[0]->texture.get()) << i;
        EXPECT_NE(Frame.Objects[i]->texture.get(), moved) << i;
    }
    EXPECT_EQ(Frame.Objects[0]->texture->pigment->transform, nullptr);

    // Lists named in turn, and a name declared again, each have a shared copy of their own.
    result = parse(
        "#declare A = texture { pigment { colour red 1 } }\n"
        "#declare B = texture { pigment { colour green 1 } }\n"
        "sphere { <0,0,0>, 1 texture { A } }\n"
        "sphere { <0,0,0>, 1 texture { B } }\n"
        "sphere { <0,0,0>, 1 texture { A } }\n"
        "#declare A = texture { pigment { colour blue 1 } }\n"
        "sphere { <0,0,0>, 1 texture { A } }\n"
        "sphere { <0,0,0>, 1 texture { A } }\n");
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Frame.Objects.size(), 5u);
    const auto texture_of = [](std::size_t i) { return Frame.Objects[i]->texture.get(); };
    EXPECT_EQ(texture_of(0), texture_of(2));
    EXPECT_NE(texture_of(0), texture_of(1));
    EXPECT_EQ(texture_of(1)->pigment->colour->green, 1.0);
    EXPECT_EQ(texture_of(3), texture_of(4));
    EXPECT_NE(texture_of(3), texture_of(0));
    EXPECT_EQ(texture_of(3)->pigment->colour->blue, 1.0);
    EXPECT_EQ(texture_of(0)->pigment->colour->red, 1.0);

    result = parse(
        "#declare T = texture { pigment { colour red 1 } finish { refraction 1 } }\n"
        "sphere { <0,0,0>, 1 texture { T } }\n"
        "sphere { <0,0,0>, 1 texture { T } }\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(Frame.Objects.front()->texture, Frame.Objects.back()->texture);

    // A CSG parent's move reaches its children's lists after their statements ended.
    result = parse(declared + "intersection { " + first + first + "translate <1,0,0> }\n" + first);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Frame.Objects.size(), 2u);
    const Texture* shared = Frame.Objects.back()->texture.get();
    EXPECT_EQ(shared->pigment->transform, nullptr);
    for (const auto& child : *Frame.Objects.front()->children()) {
        EXPECT_NE(child->texture.get(), shared);
        EXPECT_NE(child->texture->pigment->transform, nullptr);
    }
}

// Readers below the parser (a picture file's faults) report under the header of the
// statement being read.
TEST(ParseScene, InstallsTheLocationHeaderForReadersBelow)
{
    // Cleared first, so that a header in the output proves that the run itself installed the hook.
    Error_Location.Print_Header = nullptr;
    const Parse_Result result = run_on_text("\n\nsphere { <0,0,0>, 1 }\n", [] {
        parse_scene();
        located_error("%s", "Bad picture\n");
    });
    EXPECT_EQ(result.status, 1);
    // After the parse the current token is the end of the file, on line 4.
    const std::string expected = error_header(4) + "Bad picture\n";
    // On a shorter text the unsigned subtraction below would wrap round and substr would throw
    // std::out_of_range.
    ASSERT_GE(result.err.size(), expected.size());
    EXPECT_EQ(result.err.substr(result.err.size() - expected.size()), expected);
}

TEST(ParseScene, StatementErrors)
{
    struct Case {
        std::string text;
        std::string err;
    };
    const Case cases[] = {
        {"sphere { <0,0,0>, 1\n",
         "\n" + error_header(2) + "No matching } in sphere, End of File found instead.\n"},
        {"fog distance 3 }\n", error_header(1) + "Missing { after fog,  distance found instead.\n"},
        {"foo\n",
         error_header(1) + "object or directive expected but undeclared identifier 'foo' found instead.\n"},
        {"}\n", error_header(1) + "object or directive expected but } found instead.\n"},
        {"background { rgb <1,1,1> }\n", error_header(1) + "color expected but rgb found instead.\n"},
        {"fog { distance 3 sphere }\n", error_header(1) + "No matching } in fog, sphere found instead.\n"},
        {"max_intersections 1e300\n" + SPHERE, error_header(2) + "max_intersections value out of range"},
    };
    for (const Case& c : cases) {
        Parse_Result result = parse(c.text);
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.err, c.err) << c.text;
    }
}

// The sphere's own brace counts as one level, so depth - 1 wrappers are written: 199 gives 198
// object blocks around one sphere.
std::string nested_objects(int depth)
{
    std::string text;
    for (int i = 1; i < depth; i++) text += "object {\n";
    text += SPHERE;
    for (int i = 1; i < depth; i++) text += "}\n";
    return text;
}

TEST(ParseScene, BracesNestUpTo199Deep)
{
    Parse_Result result = parse(nested_objects(199));
    EXPECT_EQ(result.status, 0) << result.err.substr(0, 200);
    EXPECT_EQ(Frame.Objects.size(), 1u);

    result = parse(nested_objects(200));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(200) + "Too many nested braces");
}

TEST(ParseScene, FogAndBackground)
{
    struct Case {
        const char* text;
        double version;
        double distance;
        std::string out;
    };
    // From 1.5 on the sphere's default pigment, which has no pattern, is warned about.
    const std::string untyped = warning_header(3) + "No pigment type given";
    const Case cases[] = {
        {"fog { 100 colour rgb <1,1,1> }\n", 2.0, 100.0,
         warning_header(1) + "Should use distance keyword." + untyped},
        {"fog { 100 colour rgb <1,1,1> }\n", 1.0, 100.0, ""},
        {"fog { colour rgb <1,1,1> distance 2*20 }\n", 2.0, 40.0, untyped},
    };
    for (const Case& c : cases) {
        Parse_Result result =
            parse(std::string(c.text) + "background { colour red 0.5 filter 1 }\n" + SPHERE, c.version);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out) << c.text;
        EXPECT_DOUBLE_EQ(Frame.Fog_Distance, c.distance) << c.text;
        EXPECT_DOUBLE_EQ(Frame.Fog_Colour.green, 1.0) << c.text;
        EXPECT_DOUBLE_EQ(Frame.Backdrop_Colour.red, 0.5) << c.text;
        EXPECT_DOUBLE_EQ(Frame.Backdrop_Colour.filter, 1.0) << c.text;
    }
}

TEST(ParseScene, Limits)
{
    struct Case {
        const char* value;
        int max_intersections;
    };
    // Fewer than two entries would leave no room for a hit.
    const Case cases[] = {{"64", 64}, {"7.9", 7}, {"2", 2}, {"1", 2}, {"0", 2}, {"-5", 2}, {"-1e300", 2}};
    // The fraction is dropped and the result is at least 2: 7.9 gives 7, 1 gives 2. Converting
    // -1e300 straight to int would be undefined, so the lower bound has to be applied before the
    // conversion.
    for (const Case& c : cases) {
        Parse_Result result =
            parse(std::string("max_intersections ") + c.value + "\nmax_trace_level 3.5\n" + SPHERE);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(Frame.Max_Intersections, c.max_intersections) << c.value;
        EXPECT_DOUBLE_EQ(Frame.Max_Trace_Level, 3.5);
    }
    // Keeps the limits set here from reaching tests that run later in the same process.
    Frame = Frame_Record{};
}

TEST(ParseScene, VersionGovernsTheRestOfTheParse)
{
    // From 1.0 on, 1+2 is a factor followed by a stray "+2".
    Parse_Result result = parse("version 1.0\nmax_trace_level 1+2\n" + SPHERE);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(2) + "object or directive expected but + found instead.\n");

    result = parse("version 1.0\nversion 1.5\nmax_trace_level 1+2\nfog { 1 }\n" + SPHERE, 1.0);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_DOUBLE_EQ(Frame.Max_Trace_Level, 3.0);
    EXPECT_EQ(result.out, warning_header(4) + "Should use distance keyword." + warning_header(5) +
                              "No pigment type given");
    Frame = Frame_Record{};
}

TEST(ParseScene, DefaultCameraAffectsOnlyLaterDeclaredCameras)
{
    Parse_Result result =
        run_on_text("default { camera { location <0,0,-9> } }\n#declare C = camera { }\n" + SPHERE,
                    [] { parse_scene(); });
    EXPECT_EQ(result.status, 0) << result.err;
    // No camera statement follows the default, so the frame's own camera must stay at 0 and not
    // take the -9.
    EXPECT_DOUBLE_EQ(Frame.Camera->Location.z, 0.0);
    EXPECT_EQ(Parser.Not_In_Default, 1);

    // Here C is declared after the default and starts from its -9; the empty braces add nothing,
    // and camera { C } brings that value into the frame.
    result =
        parse("default { camera { location <0,0,-9> } }\n#declare C = camera { }\ncamera { C }\n" + SPHERE);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_DOUBLE_EQ(Frame.Camera->Location.z, -9.0);
}

}  // namespace
}  // namespace zorvex
