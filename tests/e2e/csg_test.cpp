// CSG scenes run through the program: lights inside a union, the warnings on the output
// stream, and a union of 100,000 spheres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

constexpr int WIDTH = 80;
constexpr int HEIGHT = 60;

TEST(Csg_Scenes, ALightInsideAUnionLightsTheScene)
{
    // The centre pixel's ray meets the sphere where its normal points back at the light:
    // pigment (0.9, 0.5, 0.3) x cos 0, stored as floor(255 x value) = 229, 127, 76. The
    // union is dissolved with +MB and kept whole with -MB; the light counts either way.
    for (const char* slabs : {"+MB", "-MB"}) {
        SCOPED_TRACE(slabs);
        Scratch_Dir dir;
        const Run_Result result =
            run_zorvex(dir, {"+I" + fixture("csg/light_in_union.zorv"), "+W" + std::to_string(WIDTH),
                             "+H" + std::to_string(HEIGHT), "+Oimage.tga", slabs});
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string image = dir.read("image.tga");
        ASSERT_EQ(image.size(), 18u + WIDTH * HEIGHT * 3);
        // The row whose ray has no vertical component; blue, green, red.
        const std::size_t centre = 18 + ((HEIGHT / 2 - 1) * WIDTH + WIDTH / 2) * 3;
        EXPECT_EQ(static_cast<unsigned char>(image[centre]), 76);
        EXPECT_EQ(static_cast<unsigned char>(image[centre + 1]), 127);
        EXPECT_EQ(static_cast<unsigned char>(image[centre + 2]), 229);
    }
}

TEST(Csg_Scenes, WarningsGoToTheOutputStreamAndTheSceneRenders)
{
    struct Case {
        const char* fixture;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"composite.zorv", 2, "Use union instead of composite"},
        {"lone_child.zorv", 4, "Should have at least 2 objects in csg"},
        {"patch_in_intersection.zorv", 4, "Patch objects not allowed in intersection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Scratch_Dir dir;
        const std::string path = fixture(std::string("csg/") + c.fixture);
        const Run_Result result = run_zorvex(dir, {"+I" + path, "+W4", "+H3", "-F"});
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string warning =
            "\nWarning in file " + path + " line " + std::to_string(c.line) + "\n" + c.message;
        EXPECT_TRUE(contains(result.out, warning)) << result.out;
    }
}

// Reasonable memory for 100,000 spheres is a quarter of a gigabyte of address space. The
// sanitizers reserve more address space than any such limit allows, so there the run is
// made without one.
Run_Result run_in_limited_memory(const Scratch_Dir& dir, const std::vector<std::string>& args)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return run_zorvex(dir, args);
#else
    return run_zorvex_with_memory_limit(dir, args, 256ul << 20);
#endif
}

TEST(Csg_Scenes, AUnionOfAHundredThousandSpheres)
{
    std::string scene = "union {\n";
    for (int i = 0; i < 100000; i++) {
        scene += "sphere { <" + std::to_string(i % 100 - 50) + ", " + std::to_string(i / 100 % 100 - 50) +
                 ", " + std::to_string(100 + i / 10000) + ">, 0.4 }\n";
    }
    scene += "}\nlight_source { <0, 0, 0> colour red 1 green 1 blue 1 }\n";
    for (const char* slabs : {"+MB", "-MB"}) {
        SCOPED_TRACE(slabs);
        Scratch_Dir dir;
        dir.write("many.zorv", scene);
        const Run_Result result = run_in_limited_memory(dir, {"+Imany.zorv", "+W8", "+H6", "-F", slabs});
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(contains(result.out, "  Sphere   ")) << result.out;
    }
}

}  // namespace
}  // namespace zorvex_e2e
