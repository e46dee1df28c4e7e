// Curved surfaces modelled large: a torus, the tangle quartic and a blob of two
// components, written at 1, 10, 100 and 1000 times their size with the camera, the light
// and the floor moved with them, draw the picture of the scene at unit size, with and
// without sturm. The shapes are written at the size (not enlarged with scale), so the
// rays meet coefficients and distances of that size.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/kept_pictures.h"
#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string vector_of(double x, double y, double z, double size)
{
    return "<" + number(x * size) + ", " + number(y * size) + ", " + number(z * size) + ">";
}

// The 35 coefficients of x^4 - 5a^2 x^2 + y^4 - 5a^2 y^2 + z^4 - 5a^2 z^2 + 11.8a^4: the
// tangle of the unit equation enlarged a times.
std::string tangle_coefficients(double a)
{
    std::string text;
    for (int i = 4; i >= 0; i--) {
        for (int j = 4 - i; j >= 0; j--) {
            for (int k = 4 - i - j; k >= 0; k--) {
                const bool fourth = i == 4 || j == 4 || k == 4;
                const bool square = (i == 2 && j == 0 && k == 0) || (i == 0 && j == 2 && k == 0) ||
                                    (i == 0 && j == 0 && k == 2);
                double c = 0.0;
                if (fourth) c = 1.0;
                if (square) c = -5.0 * a * a;
                if (i == 0 && j == 0 && k == 0) c = 11.8 * a * a * a * a;
                text += (text.empty() ? "" : ", ") + number(c);
            }
        }
    }
    return text;
}

// The scene of one shape at the size, seen from about 6.7 sizes away, on a checkered
// floor whose far part reaches many thousand sizes away.
std::string scene_at(const std::string& shape, double size, bool sturm)
{
    const std::string modifier = sturm ? " sturm" : "";
    std::string text = "camera { location " + vector_of(0, 2.5, -6.2, size) + " look_at <0, 0, 0> }\n" +
                       "background { colour rgb <0.3, 0.4, 0.6> }\n" + "light_source { " +
                       vector_of(-5, 8, -4, size) + " colour rgb <1, 1, 1> }\n" + "plane { y, " +
                       number(-1.2 * size) +
                       " pigment { checker colour rgb <0.9, 0.9, 0.85> colour rgb <0.3, 0.3, 0.35> scale " +
                       number(size) + " } }\n";
    if (shape == "torus") {
        text += "torus { " + number(0.8 * size) + ", " + number(0.3 * size) + modifier +
                " pigment { colour rgb <0.9, 0.35, 0.2> } finish { phong 0.6 } rotate <-30, 0, 10> }\n";
    } else if (shape == "tangle") {
        text += "quartic { <" + tangle_coefficients(0.42 * size) + ">" + modifier +
                " pigment { colour rgb <0.3, 0.8, 0.4> } finish { phong 0.4 } rotate <20, 30, 0> }\n";
    } else {
        text += "blob { threshold 0.5 component 1, " + number(size) + ", " + vector_of(-0.45, 0, 0, size) +
                " component 1, " + number(size) + ", " + vector_of(0.45, 0, 0, size) + modifier +
                " pigment { colour rgb <1, 0.3, 0.2> } finish { phong 0.5 } }\n";
    }
    return text;
}

std::string render(const std::string& scene)
{
    Scratch_Dir dir;
    dir.write("scene.zorv", scene);
    const Run_Result result = run_zorvex(dir, {"+Iscene.zorv", "+W80", "+H60", "-D", "+Oimage.tga"});
    EXPECT_EQ(result.status, 0) << result.err;
    return dir.read("image.tga");
}

TEST(ScaledScenes, LargeCurvedSurfacesDrawTheUnitSizePicture)
{
    for (const char* shape : {"torus", "tangle", "blob"}) {
        for (const bool sturm : {false, true}) {
            const std::string unit = render(scene_at(shape, 1.0, sturm));
            for (const double size : {10.0, 100.0, 1000.0}) {
                SCOPED_TRACE(std::string(shape) + (sturm ? " sturm" : "") + " at " + number(size));
                const Pixel_Difference difference =
                    compare_pixels(render(scene_at(shape, size, sturm)), unit);
                ASSERT_EQ(difference.pixels, 80 * 60);
                // Within one level on 99.9% of the pixels.
                EXPECT_LE(difference.beyond_one_level * 1000, difference.pixels)
                    << difference.beyond_one_level;
            }
        }
    }
}

}  // namespace
}  // namespace zorvex_e2e
