// Boxes, discs, cones and cylinders rendered by the program as a user would run it: the
// statistics lines of their tests, pictures whose covered pixels are worked out from the
// camera, and the examples of the scene-language guide.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

constexpr int WIDTH = 80;
constexpr int HEIGHT = 60;

TEST(Solids, EachShapeCountsItsTests)
{
    Scratch_Dir dir;
    const Run_Result result =
        run_zorvex(dir, {"+I" + fixture("solids/around_camera.zorv"), "+W4", "+H3", "-F"});
    EXPECT_EQ(result.status, 0) << result.err;
    // 4 x 3 pixels: 12 camera rays, each meeting every shape once.
    for (const char* line : {"  Box                  12          12      100.00",
                             "  Cone\\Cyl.            12          12      100.00",
                             "  Disc                 12          12      100.00"})
        EXPECT_TRUE(contains(result.out, line)) << line << "\n" << result.out;
}

// Renders the fixture at WIDTH x HEIGHT and counts its white pixels where `covered`
// says the shape is seen and the black ones elsewhere. The default camera's ray of pixel
// (x, y) runs along (dx, dy, 1) with dx = 1.33 (x - W/2) / W, dy = (H - 1 - y - H/2) / H.
// The scenes keep every pixel's ray clear of the shapes' edges.
void expect_coverage(const std::string& scene, const std::function<bool(double dx, double dy)>& covered)
{
    Scratch_Dir dir;
    const Run_Result result =
        run_zorvex(dir, {"+I" + fixture("solids/" + scene), "+W" + std::to_string(WIDTH),
                         "+H" + std::to_string(HEIGHT), "+Oimage.tga"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string image = dir.read("image.tga");
    ASSERT_EQ(image.size(), 18u + WIDTH * HEIGHT * 3);
    int seen = 0;
    int wrong = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const double dx = (x - WIDTH / 2.0) / WIDTH * 1.33;
            const double dy = (HEIGHT - 1 - y - HEIGHT / 2.0) / HEIGHT;
            const int expected = covered(dx, dy) ? 255 : 0;
            seen += expected != 0;
            for (int channel = 0; channel < 3; channel++)
                if (static_cast<unsigned char>(image[18 + (y * WIDTH + x) * 3 + channel]) != expected) {
                    ++wrong;
                    break;
                }
        }
    }
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, WIDTH * HEIGHT);
    EXPECT_EQ(wrong, 0);
}

TEST(Solids, TheDiscsHoleShowsTheBackground)
{
    // The ray meets the plane z = 5 at distance 5 sqrt(dx^2 + dy^2) from the centre.
    expect_coverage("ring.zorv", [](double dx, double dy) {
        const double distance_squared = 25 * (dx * dx + dy * dy);
        return distance_squared >= 1.1 * 1.1 && distance_squared <= 2.1 * 2.1;
    });
}

TEST(Solids, AnOpenTubeSeenFromInside)
{
    // The ray leaves the tube of radius 1 at z = 1 / sqrt(dx^2 + dy^2): on its wall
    // before the open end at z = 9.5, else through the end.
    expect_coverage("open_tube.zorv",
                    [](double dx, double dy) { return 9.5 * 9.5 * (dx * dx + dy * dy) >= 1; });
}

TEST(Solids, TheGuidesExamplesRender)
{
    const std::string guide = scene_language_guide();
    for (const char* subsection : {"bicubic_patch", "box", "disc", "cone", "cylinder", "torus", "poly",
                                   "cubic", "quartic", "sturm", "blob"}) {
        SCOPED_TRACE(subsection);
        const std::vector<std::string> examples = guide_examples(guide, subsection);
        ASSERT_FALSE(examples.empty());
        for (const std::string& example : examples) {
            Scratch_Dir dir;
            dir.write("example.zorv", "light_source { <5, 10, -5> colour red 1 green 1 blue 1 }\n" + example);
            const Run_Result result = run_zorvex(dir, {"+Iexample.zorv", "+W16", "+H12", "-F"});
            EXPECT_EQ(result.status, 0) << example << result.err;
            EXPECT_FALSE(contains(result.err, "Warning")) << example << result.err;
        }
    }
}

}  // namespace
}  // namespace zorvex_e2e
