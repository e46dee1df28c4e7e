// Scenes of each scene-statement family run by the program as a user would run it: exit
// status, messages and the statistics lines; and the statements' errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

Run_Result render(const Scratch_Dir& dir, const std::string& scene)
{
    return run_zorvex(dir, {"+I" + scene, "+W4", "+H3", "-F"});
}

// Statistics lines of the report (inside its frame) for 4 x 3 camera rays: the label in
// 13 columns, tests and successes in 10 columns each and the percentage with two
// decimals, two spaces apart.
const std::string SPHERE_ALL = "  Sphere               12          12      100.00";
const std::string SPHERE_NONE = "  Sphere               12           0        0.00";
const std::string PLANE_ALL = "  Plane                12          12      100.00";

TEST(SceneStatementScenes, EachFamilyParsesAndRenders)
{
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // statistics lines that must appear
        std::string warning;             // the scene warnings on stdout, "" for none
    };
    const std::string settings = fixture("scenes/settings.zorv");
    // The objects of these scenes keep the default pigment, which has no pattern: from
    // version 1.5 on that is warned about at the end of the object's statement.
    auto untyped = [](const char* name, int line) {
        return "\nWarning in file " + fixture(std::string("scenes/") + name) + " line " +
               std::to_string(line) + "\nNo pigment type given";
    };
    const Case cases[] = {
        // Without look_at the camera looks past the sphere; with it, every ray hits.
        {"camera_look_at.zorv", {SPHERE_ALL}, untyped("camera_look_at.zorv", 6)},
        {"camera_away.zorv", {SPHERE_NONE}, untyped("camera_away.zorv", 5)},
        {"declare.zorv", {SPHERE_ALL}, untyped("declare.zorv", 12)},
        {"settings.zorv",
         {SPHERE_ALL},
         "\nWarning in file " + settings + " line 5\nShould use distance keyword."},
        {"old_version.zorv", {SPHERE_ALL, PLANE_ALL}, ""},
        // The looks_like sphere is what the rays meet.
        {"lights.zorv", {"  Sphere "}, untyped("lights.zorv", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Scratch_Dir dir;
        Run_Result result = render(dir, fixture(std::string("scenes/") + c.fixture));
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 0) << result.err;
        for (const std::string& line : c.lines) {
            EXPECT_TRUE(contains(result.out, line)) << line << "\n" << result.out;
        }
        if (c.warning.empty()) {
            EXPECT_FALSE(contains(result.out, "Warning")) << result.out;
        } else {
            EXPECT_TRUE(contains(result.out, c.warning)) << result.out;
        }
        EXPECT_FALSE(contains(result.err, "Error")) << result.err;
    }
}

std::string repeated(const std::string& part, int count)
{
    std::string text;
    for (int i = 0; i < count; i++) text += part;
    return text;
}

TEST(SceneStatementScenes, ErrorsStopWithTheirMessage)
{
    const std::string sphere = "sphere { <0,0,0>, 1 }\n";
    std::string colour_map = "#declare M = colour_map {\n";
    for (int i = 0; i < 40; i++) colour_map += "[" + std::to_string(i) + " colour red 1]\n";
    struct Case {
        std::string text;
        std::string message;  // from the error header on
    };
    const Case cases[] = {
        {"camera { location <0,0,-5> }\n", "line 2\nNo objects in scene"},
        {"#declare A = 1\n#declare A = <1,2,3>\n" + sphere,
         "line 3\nAttempted to redefine float identifier as vector identifier"},
        {"#declare A = A\n" + sphere,
         "line 1\nobject expected but undeclared identifier 'A' found instead.\n"},
        {"camera { location <0,1,0> look_at <0,1,0> }\n" + sphere,
         "line 1\nCamera look_at point is the same as its location"},
        {"camera { look_at <0,9,0> }\n" + sphere,
         "line 1\nCamera look_at direction is parallel to the sky vector"},
        {"light_source { <0,0,0> colour red 1 radius 30 }\n" + sphere,
         "line 1\nSpotlight param illegal in standard light source"},
        {colour_map + "}\n" + sphere, "line 41\nColour_Map too long"},
        {"max_trace_level " + repeated("(", 5000) + "1" + repeated(")", 5000) + "\n" + sphere,
         "line 1\nExpression nested too deeply"},
        {"camera { location " + repeated("-", 5000) + "x }\n" + sphere,
         "line 1\nExpression nested too deeply"},
        {repeated("object {\n", 199) + sphere + repeated("}\n", 199), "line 200\nToo many nested braces"},
        {"max_intersections 1e20\n" + sphere, "line 2\nmax_intersections value out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        Scratch_Dir dir;
        dir.write("bad.zorv", c.text);
        Run_Result result = render(dir, "bad.zorv");
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1);
        const std::string expected = "\nError in file bad.zorv " + c.message;
        ASSERT_GE(result.err.size(), expected.size()) << result.err;
        // The message ends the error stream: nothing is rendered after it.
        EXPECT_EQ(result.err.substr(result.err.size() - expected.size()), expected) << result.err;
    }
}

}  // namespace
}  // namespace zorvex_e2e
