// Bicubic patches rendered by the program: a flat patch against its two triangles,
// type 0 against type 1, no slits between pieces of different depths, the report's line
// and a node tree too large for the memory.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

constexpr int WIDTH = 80;
constexpr int HEIGHT = 60;

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Renders the scene text at width x height (WIDTH x HEIGHT unless given); answers the
// image's bytes and keeps the run's output.
std::string render(const std::string& scene, Run_Result& result, int width = WIDTH, int height = HEIGHT)
{
    Scratch_Dir dir;
    dir.write("scene.zorv", scene);
    result = run_zorvex(dir, {"+Iscene.zorv", "+W" + std::to_string(width), "+H" + std::to_string(height),
                              "+Oimage.tga", "-V"});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string image = dir.read("image.tga");
    EXPECT_EQ(image.size(), 18u + static_cast<std::size_t>(width) * height * 3);
    return image;
}

// The report line of the patch tests, or "" when there is none.
std::string bezier_line(const std::string& out)
{
    const std::size_t at = out.find("Bezier Patch");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// The fixtures' background colour as a Targa pixel: blue 76, green 51, red 25.
const char* const BACKGROUND = "\x4c\x33\x19";

// How many pixels of the image are not the background's.
int object_pixels(const std::string& image)
{
    int count = 0;
    for (std::size_t i = 18; i + 2 < image.size(); i += 3) {
        if (image.compare(i, 3, BACKGROUND) != 0) count++;
    }
    return count;
}

TEST(Patch_Scenes, AFlatPatchLooksLikeTheTwoTrianglesThroughItsCorners)
{
    Run_Result patch_run, triangles_run;
    const std::string patch = render(read_file(fixture("patches/flat_patch.zorv")), patch_run);
    const std::string triangles = render(read_file(fixture("patches/flat_triangles.zorv")), triangles_run);
    EXPECT_GT(object_pixels(patch), WIDTH * HEIGHT / 20);  // the quad covers a good part
    EXPECT_TRUE(patch == triangles);
}

TEST(Patch_Scenes, TypesZeroAndOneMakeTheSamePictureAndCounts)
{
    const std::string type_0 = read_file(fixture("patches/curved_patch.zorv"));
    std::string type_1 = type_0;
    type_1.replace(type_1.find("type 0"), 6, "type 1");
    Run_Result run_0, run_1;
    const std::string image_0 = render(type_0, run_0);
    const std::string image_1 = render(type_1, run_1);
    EXPECT_GT(object_pixels(image_0), WIDTH * HEIGHT / 20);
    EXPECT_TRUE(image_0 == image_1);
    EXPECT_NE(bezier_line(run_0.out), "");
    EXPECT_EQ(bezier_line(run_0.out), bezier_line(run_1.out));
}

// How many pixels show the background in image where they do not in silhouette.
int pixels_seen_through(const std::string& image, const std::string& silhouette)
{
    int count = 0;
    for (std::size_t i = 18; i + 2 < image.size() && i + 2 < silhouette.size(); i += 3) {
        if (image.compare(i, 3, BACKGROUND) == 0 && silhouette.compare(i, 3, BACKGROUND) != 0) count++;
    }
    return count;
}

TEST(Patch_Scenes, PiecesOfDifferentDepthsLeaveNoSlitBetweenThem)
{
    // With a flatness above 0 the pieces of the creased patch stop at different depths; a
    // coarse piece's straight side then used to miss its finer neighbour's vertices and
    // let the background through a dozen slits. The patch's borders are straight, so
    // every flatness draws the silhouette of flatness 0.
    const std::string scene = read_file(fixture("patches/creased_patch.zorv"));
    for (const char* type : {"type 0", "type 1"}) {
        const auto at_flatness = [&](const std::string& flatness) {
            std::string text = scene;
            text.replace(text.find("type 1 flatness 0.05"), 20, std::string(type) + " flatness " + flatness);
            Run_Result run;
            return render(text, run, 320, 240);
        };
        const std::string silhouette = at_flatness("0");
        EXPECT_GT(object_pixels(silhouette), 320 * 240 / 4);
        for (const char* flatness : {"0.01", "0.05", "0.3", "1"}) {
            SCOPED_TRACE(std::string(type) + " flatness " + flatness);
            EXPECT_EQ(pixels_seen_through(at_flatness(flatness), silhouette), 0);
        }
    }
}

TEST(Patch_Scenes, EachCameraRayIsOneTestOfThePatch)
{
    // 4 x 3 pixels and no light: twelve tests, each a hit.
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(dir, {"+I" + fixture("patches/one_piece.zorv"), "+W4", "+H3", "-F"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "  Bezier Patch         12          12      100.00")) << result.out;
}

// The sanitizers reserve more address space than the limit allows, so this run is made
// only in builds without them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(Patch_Scenes, ATreeTooLargeForTheMemoryIsReportedAtItsStatement)
{
    // 10 x 10 steps: about 210 MB of nodes and leaves, against a limit of 96 MB.
    Scratch_Dir dir;
    std::string scene = read_file(fixture("patches/one_piece.zorv"));
    scene.replace(scene.find("flatness 0.5 u_steps 2 v_steps 2"), 32, "flatness 0 u_steps 10 v_steps 10");
    dir.write("big.zorv", scene);
    const Run_Result result = run_zorvex_with_memory_limit(dir, {"+Ibig.zorv", "-F"}, 96ul << 20);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(
        contains(result.err, "\nError in file big.zorv line 7\nOut of memory.  Cannot allocate bezier "))
        << result.err;
}
#endif

}  // namespace
}  // namespace zorvex_e2e
