// Closed solids lit from outside stay dark inside: at a point by an edge or a rim the
// light ray leaves through the neighbouring face nearer than the 0.001 the shadow
// searches skip, and used to reach the point through it (single lit pixels along the
// inner edges of a box, a dotted line along a cylinder's cap rim, speckles along the
// edges of a glass merge seen from inside).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/kept_pictures.h"
#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

const char* const LIGHT = "light_source { <1, 9, 0.5> colour rgb <1, 1, 1> }\n";

std::string render(const std::string& scene)
{
    Scratch_Dir dir;
    dir.write("scene.zorv", scene);
    const Run_Result result = run_zorvex(dir, {"+Iscene.zorv", "+W400", "+H300", "-A", "-D", "+Oimage.tga"});
    EXPECT_EQ(result.status, 0) << result.err;
    return dir.read("image.tga");
}

TEST(InnerEdges, AClosedOpaqueSolidSeenFromInsideIsLitByNoLightOutside)
{
    const std::string solids[] = {
        "cylinder { <0, -2, 0>, <0, 2, 0>, 2.5 pigment { colour rgb <0.8, 0.8, 0.7> } }\n"
        "camera { location <0.3, -1.2, -1.5> look_at <0, 1.5, 1> }\n",
        "box { <-3, -2, -3>, <3, 2, 3> pigment { colour rgb <0.8, 0.8, 0.7> } rotate <0, 20, 0> }\n"
        "camera { location <0.3, -1.2, -1.5> look_at <1, 1, 2> }\n",
    };
    for (const std::string& solid : solids) {
        SCOPED_TRACE(solid);
        // Only the ambient light shows: the picture is the one without the light.
        const Pixel_Difference difference = compare_pixels(render(solid + LIGHT), render(solid));
        ASSERT_EQ(difference.pixels, 400 * 300);
        EXPECT_EQ(difference.beyond_one_level, 0);
    }
}

// A glass merge of two boxes around the camera, at the size: the light reaches its inner
// faces through one glass face, so the picture is that of the same scene 1000 times as
// large, where 0.001 is no more than rounding.
std::string glass_merge_at(double size)
{
    const auto at = [size](double x, double y, double z) {
        char text[120];
        std::snprintf(text, sizeof text, "<%.17g, %.17g, %.17g>", x * size, y * size, z * size);
        return std::string(text);
    };
    return "camera { location " + at(-0.8, -0.3, -1.6) + " look_at " + at(1, 0.8, 1) + " }\n" +
           "background { colour rgb <0.2, 0.3, 0.5> }\n" + "light_source { " + at(1, 9, 0.5) +
           " colour rgb <1, 1, 1> }\n" + "merge { box { " + at(-2, -1, -2) + ", " + at(2, 1.5, 2) + " }\n" +
           "    box { " + at(-1, -1.6, -0.5) + ", " + at(3, 0.8, 0.5) + " rotate <0, 25, 0> }\n" +
           "    pigment { colour rgbf <0.9, 1, 0.9, 0.6> } finish { ambient 0.1 diffuse 0.7 } }\n";
}

TEST(InnerEdges, TheInnerEdgesOfAGlassMergeAreLitThroughItsGlass)
{
    const Pixel_Difference difference =
        compare_pixels(render(glass_merge_at(1.0)), render(glass_merge_at(1000.0)));
    ASSERT_EQ(difference.pixels, 400 * 300);
    EXPECT_EQ(difference.beyond_one_level, 0);
}

}  // namespace
}  // namespace zorvex_e2e
