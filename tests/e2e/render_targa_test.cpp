/*
 * Runs the zorvex program on small scenes and checks the Targa files it writes, together with its
 * exit status and messages. Plain background images are compared byte for byte with an expected
 * header and pixel run built here, while the sphere image is sampled at single pixels. The
 * continuation test takes an uninterrupted render as its reference and cuts a copy short to
 * imitate a stopped run. Each case works in its own scratch directory, so no output carries over
 * to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

const std::string BACKGROUND_SCENE = "+I" + fixture("render/background.zorv");
const std::string SPHERE_SCENE = "+I" + fixture("render/sphere.zorv");

// Sizes are stored low byte first, so a width of 300 gives 44 in byte 12 and 1 in byte 13. Bytes
// not set here must be zero in the written file too.
std::string targa_header(int y_origin, int width, int height)
{
    std::string header(18, '\0');
    header[2] = 2;
    header[10] = static_cast<char>(y_origin & 0xFF);
    header[11] = static_cast<char>(y_origin >> 8);
    header[12] = static_cast<char>(width & 0xFF);
    header[13] = static_cast<char>(width >> 8);
    header[14] = static_cast<char>(height & 0xFF);
    header[15] = static_cast<char>(height >> 8);
    header[16] = 24;
    // Bit 5 marks the top row as the first one stored.
    header[17] = 0x20;
    return header;
}

std::string red_pixels(int count)
{
    std::string pixels;
    // The explicit length 3 is needed: the literal starts with a null byte, so without it the
    // string would be empty.
    for (int i = 0; i < count; ++i) pixels += std::string("\0\0\xFF", 3);
    return pixels;
}

TEST(Render_Targa, BackgroundImageBytes)
{
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string expected;
    };
    // With +SR3 the header keeps the full height 4 and a zero-based origin of 2, but only rows 3
    // and 4 follow, 2 x 4 = 8 pixels.
    const Case cases[] = {
        {"whole image, default name", {"+W4", "+H3"}, targa_header(0, 4, 3) + red_pixels(12)},
        {"start row 3 is the y origin", {"+W4", "+H4", "+SR3"}, targa_header(2, 4, 4) + red_pixels(8)},
        {"with a buffer", {"+W5", "+H2", "+B1"}, targa_header(0, 5, 2) + red_pixels(10)},
        {"antialiased", {"+W3", "+H3", "+A0.0"}, targa_header(0, 3, 3) + red_pixels(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Dir dir;
        std::vector<std::string> args = c.options;
        args.push_back(BACKGROUND_SCENE);
        Run_Result result = run_zorvex(dir, args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(dir.read("data.tga"), c.expected);
    }
}

TEST(Render_Targa, SphereCoversTheCentreOfTheImage)
{
    Scratch_Dir dir;
    Run_Result result = run_zorvex(dir, {"+W40", "+H30", "+Oball.tga", SPHERE_SCENE});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string image = dir.read("ball.tga");
    ASSERT_EQ(image.size(), 18u + 40 * 30 * 3);
    // The size check above keeps this index in range: pixel (39, 29) reads byte 3617, the last of
    // 3618.
    auto red_at = [&](int x, int y) { return static_cast<unsigned char>(image[18 + (y * 40 + x) * 3 + 2]); };
    // The sphere (radius 1 at distance 5) spans about a fifth of the screen's height
    // each way from the centre; a hit shows black until surfaces are lit.
    EXPECT_EQ(red_at(20, 14), 0);
    EXPECT_EQ(red_at(17, 14), 0);
    EXPECT_EQ(red_at(20, 17), 0);
    EXPECT_EQ(red_at(0, 0), 255);
    EXPECT_EQ(red_at(39, 29), 255);
    EXPECT_EQ(red_at(27, 14), 255);
    // A fifth of 30 rows is 6, so row 7, seven above row 14, misses the sphere, while row 17 hits
    // it.
    EXPECT_EQ(red_at(20, 7), 255);
}

TEST(Render_Targa, ContinuedRenderEqualsUninterruptedOne)
{
    struct Case {
        const char* what;
        std::string start_row;
        std::size_t kept;  // bytes of the uninterrupted file left for the continued run
        const char* message;
    };
    // One row is 24 bytes, so the second case keeps 18 + 72 + 7 = 97 bytes: three whole rows and a
    // torn fourth.
    const std::size_t row = 8 * 3;
    const Case cases[] = {
        {"stopped between rows", "+SR1", 18 + 2 * row, ""},
        {"killed inside a row", "+SR1", 18 + 3 * row + 7, "Error reading aborted data file\n"},
        {"begun at row 3, killed inside its second row", "+SR3", 18 + row + 1,
         "Error reading aborted data file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Dir dir;
        ASSERT_EQ(run_zorvex(dir, {"+W8", "+H6", c.start_row, "+Ofull.tga", SPHERE_SCENE}).status, 0);
        const std::string complete = dir.read("full.tga");
        dir.write("part.tga", complete.substr(0, c.kept));
        // The file's header decides the size, whatever +W and +H say.
        Run_Result result =
            run_zorvex(dir, {"+W100", "+H100", c.start_row, "+C", "+Opart.tga", SPHERE_SCENE});
        EXPECT_EQ(result.status, 0) << result.err;
        // Equality also demands that a torn row is replaced, not left in place with new rows after
        // it.
        EXPECT_EQ(dir.read("part.tga"), complete);
        // An empty message needs its own branch, since searching for an empty string succeeds on
        // any text.
        if (*c.message)
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        else
            EXPECT_EQ(result.err.find("Error"), std::string::npos) << result.err;
    }
}

TEST(Render_Targa, WriteErrorEndsTheRunWithStatusOne)
{
    Scratch_Dir dir;
    // On Linux /dev/full opens normally but fails each write for lack of space, so the error
    // arises while writing, not on opening.
    Run_Result result = run_zorvex(dir, {"+W4", "+H3", "+O/dev/full", BACKGROUND_SCENE});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Error writing output file\n"), std::string::npos) << result.err;
}

TEST(Render_Targa, ThresholdZeroSupersamplesEveryPixel)
{
    Scratch_Dir dir;
    // 4 x 3 with the extra row above: 16 traced pixels, each supersampled once.
    Run_Result result = run_zorvex(dir, {"+W4", "+H3", "+A0.0", "-F", BACKGROUND_SCENE});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(" # Pixels Supersampled :          16"), std::string::npos) << result.out;
    EXPECT_FALSE(dir.exists("data.tga"));
}

}  // namespace
}  // namespace zorvex_e2e
