#include <gtest/gtest.h>

#include <string>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

constexpr int WIDTH = 80;
constexpr int HEIGHT = 60;

// The written image's bytes after the 18-byte header: blue, green, red per pixel, top row first.
struct Image {
    std::string bytes;
    int value(int x, int y, int channel) const
    {
        return static_cast<unsigned char>(bytes[18 + (y * WIDTH + x) * 3 + channel]);
    }
};

Image render(const std::string& scene)
{
    Scratch_Dir dir;
    const Run_Result result =
        run_zorvex(dir, {"+I" + fixture("shading/" + scene), "+W" + std::to_string(WIDTH),
                         "+H" + std::to_string(HEIGHT), "+Oimage.tga"});
    EXPECT_EQ(result.status, 0) << result.err;
    Image image{dir.read("image.tga")};
    EXPECT_EQ(image.bytes.size(), 18u + WIDTH * HEIGHT * 3);
    return image;
}

TEST(Render_Shading, LambertValueAtTheCentreOfASphere)
{
    // The centre pixel's ray runs along +z and meets the sphere where its normal points
    // back at the camera. Pigment (0.9, 0.5, 0.3) x cos, stored as floor(255 x value).
    struct Case {
        const char* scene;
        int blue, green, red;
    };
    const Case cases[] = {
        {"lambert_facing.zorv", 76, 127, 229},  // cos 1: 76.5, 127.5, 229.5
        {"lambert_45.zorv", 54, 90, 162},       // cos 45: 54.09, 90.16, 162.28
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const Image image = render(c.scene);
        if (image.bytes.size() != 18u + WIDTH * HEIGHT * 3) continue;
        const int x = WIDTH / 2;
        const int y = HEIGHT / 2 - 1;  // the row whose ray has no vertical component
        EXPECT_EQ(image.value(x, y, 0), c.blue);
        EXPECT_EQ(image.value(x, y, 1), c.green);
        EXPECT_EQ(image.value(x, y, 2), c.red);
    }
}

TEST(Render_Shading, AmbientSilhouetteCoversTheProjectedDisc)
{
    // The default camera: the ray of pixel (x, y) runs along (1.33 dx, dy, 1) with
    // dx = (x - W/2) / W and dy = (H - 1 - y - H/2) / H. It meets the unit sphere at
    // distance 5 when its angle to the axis has tan^2 below 1 / (5^2 - 1).
    int expected = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const double dx = (x - WIDTH / 2.0) / WIDTH * 1.33;
            const double dy = (HEIGHT - 1 - y - HEIGHT / 2.0) / HEIGHT;
            if (dx * dx + dy * dy < 1.0 / 24.0) ++expected;
        }
    }
    const Image image = render("silhouette.zorv");
    ASSERT_EQ(image.bytes.size(), 18u + WIDTH * HEIGHT * 3);
    int white = 0;
    int other = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const int red = image.value(x, y, 2);
            if (red == 255 && image.value(x, y, 0) == 255 && image.value(x, y, 1) == 255)
                ++white;
            else if (red != 0)
                ++other;
        }
    }
    EXPECT_EQ(white, expected);
    EXPECT_EQ(other, 0);
}

TEST(Render_Shading, MirrorsFacingEachOtherAtDeepTraceLevels)
{
    // Every pixel's ray bounces between the two mirrors until the trace level runs out.
    struct Case {
        const char* level;
        const char* warning;
    };
    const Case cases[] = {
        {"1000", ""},
        {"1e9", "\nWarning: max_trace_level 1e+09 is too deep, 1000 levels are traced.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Scratch_Dir dir;
        dir.write("mirrors.zorv", std::string("max_trace_level ") + c.level +
                                      "\n"
                                      "#declare Mirror = texture { pigment { colour rgb <0, 0, 0> }\n"
                                      "    finish { ambient 0 diffuse 0 reflection 1 } }\n"
                                      "plane { <0, 0, 1>, 10 texture { Mirror } }\n"
                                      "plane { <0, 0, 1>, -10 texture { Mirror } }\n");
        const Run_Result result = run_zorvex(dir, {"+Imirrors.zorv", "+W4", "+H3", "+Omirrors.tga"});
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 0) << result.err;
        if (*c.warning) {
            EXPECT_TRUE(contains(result.out, c.warning)) << result.out;
        } else {
            EXPECT_FALSE(contains(result.out, "Warning")) << result.out;
        }
        EXPECT_EQ(dir.read("mirrors.tga").size(), 18u + 4 * 3 * 3);
    }
}

}  // namespace
}  // namespace zorvex_e2e
