// Whole runs with the bounding hierarchy: when it is built and used, that it changes no
// pixel, and its queue limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

// The first count of the report's "  Sphere" line (the sphere intersection tests), or -1.
long sphere_tests(const std::string& report)
{
    const std::size_t at = report.find("  Sphere ");
    long tests = -1;
    if (at != std::string::npos) std::sscanf(report.c_str() + at, "  Sphere %ld", &tests);
    return tests;
}

TEST(Bounding_Slabs, BuiltUnlessSwitchedOffAndUsedFromTheThresholdOn)
{
    // Five spheres make eight references. Without the hierarchy each of the 8 x 6 camera
    // rays tests all five spheres (240 tests). With it the four behind the camera lie in
    // boxes no ray enters, and the box of the sphere ahead, |x|, |y| <= 1 for z from 4 to
    // 6, is entered only by the rays along (1.33 dx, dy, 1) with |1.33 dx| and |dy| at
    // most 1/4: dx = (x - 4) / 8 and dy = (2 - y) / 6 allow three columns and three rows,
    // nine sphere tests.
    struct Case {
        const char* option;
        bool preprocessed;
        bool used;
    };
    const Case cases[] = {
        {"+MB8", true, true},  {"+MB9", true, false},  {"+MB", true, false},  // the default threshold of 25
        {"-MB", false, false}, {"-MB8", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Scratch_Dir dir;
        const Run_Result result =
            run_zorvex(dir, {"+I" + fixture("slabs/five_spheres.zorv"), "+W8", "+H6", "-F", c.option});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(contains(result.err, "Parsing...\nPreprocessing...\n"), c.preprocessed) << result.err;
        EXPECT_EQ(contains(result.err, "Preprocessing"), c.preprocessed) << result.err;
        const long tests = sphere_tests(result.out);
        EXPECT_EQ(tests, c.used ? 9 : 240) << result.out;
    }
}

// A lattice of spheres and ellipsoids, some turned, some mirrors, over a reflecting
// floor and before a wall, lit by two lights, one shown as a sphere. Lattice
// points lie 2 apart and no radius reaches 0.8, so no two surfaces touch; numbers come
// from a fixed linear congruential sequence.
std::string lattice_scene(int side_x, int side_y, int side_z)
{
    unsigned state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return ((state >> 16) & 0x7FFF) / 32768.0;
    };
    std::string scene =
        "camera { location <1, 9, -24> look_at <0, 4, 2> }\n"
        "background { colour rgb <0.1, 0.15, 0.3> }\n"
        "light_source { <-20, 30, -20> colour rgb <1, 1, 1> }\n"
        "light_source { <14, 14, -9> colour rgb <0.5, 0.5, 0.45>\n"
        "  looks_like { sphere { <0, 0, 0>, 0.5 texture { pigment { colour rgb <1, 1, 0.8> } finish { "
        "ambient 1 } } } } }\n"
        "plane { y, -1 texture { pigment { colour rgb <0.8, 0.8, 0.75> } finish { reflection 0.25 } } }\n"
        "plane { z, 40 texture { pigment { colour rgb <0.5, 0.6, 0.5> } } }\n";
    char line[400];
    for (int i = 0; i < side_x; ++i)
        for (int j = 0; j < side_y; ++j)
            for (int k = 0; k < side_z; ++k) {
                const double radius = 0.3 + 0.45 * next();
                const double red = next(), green = next(), blue = next();
                const bool mirror = next() < 0.2;
                const bool squashed = next() < 0.3;
                std::snprintf(
                    line, sizeof line,
                    "sphere { <0, 0, 0>, %.4f %s rotate <%.1f, %.1f, 0> translate <%d, %d.5, %d>\n"
                    "  texture { pigment { colour rgb <%.3f, %.3f, %.3f> } finish { phong 0.6 %s } } }\n",
                    radius, squashed ? "scale <1, 0.6, 1>" : "", 360 * next(), 360 * next(), 2 * i - side_x,
                    2 * j, 2 * k - side_z, red, green, blue, mirror ? "reflection 0.4" : "");
                scene += line;
            }
    return scene;
}

TEST(Bounding_Slabs, TheHierarchyChangesNoPixel)
{
    Scratch_Dir dir;
    dir.write("lattice.zorv", lattice_scene(7, 6, 7));  // 294 spheres
    for (const char* option : {"+MB", "-MB"}) {
        SCOPED_TRACE(option);
        const Run_Result result = run_zorvex(
            dir, {"+Ilattice.zorv", "+W160", "+H120", std::string("+O") + option + ".tga", option});
        EXPECT_EQ(result.status, 0) << result.err;
    }
    const std::string with = dir.read("+MB.tga");
    EXPECT_EQ(with.size(), 18u + 160 * 120 * 3);
    EXPECT_TRUE(with == dir.read("-MB.tga")) << "the images differ";
}

TEST(Bounding_Slabs, AQueueOverflowEndsTheRunWithTheFileClosed)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(
        dir, {"+I" + fixture("bad_input/camera_inside_spheres.zorv"), "+W4", "+H3", "+Oaround.tga"});
    EXPECT_EQ(result.status, 1);
    const std::string ending = "Preprocessing...\nPriority queue overflow";
    ASSERT_GE(result.err.size(), ending.size()) << result.err;
    EXPECT_EQ(result.err.substr(result.err.size() - ending.size()), ending) << result.err;
    EXPECT_EQ(dir.read("around.tga").size(), 18u);  // the header: no row was finished
}

}  // namespace
}  // namespace zorvex_e2e
