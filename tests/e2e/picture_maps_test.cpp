// Pictures wrapped onto a surface: image maps, material maps and bump maps rendered
// from Targa files the tests write.
//
// Every scene looks straight at the plane z = 0 from (0.5, 0.5, -1) with a one-unit
// square screen. At 4 x 4 pixels the ray of pixel (x, y) meets the plane at
// (x / 4, (3 - y) / 4): X = 0, 0.25, 0.5, 0.75 across and Y = 0.75, 0.5, 0.25, 0 down. A 2 x 2 picture mapped
// planar onto the unit square puts column (int)(2X + 0.001) and row (int)(2 - 2Y - 0.001) there: each picture
// pixel covers a block of 2 x 2 image pixels, its top row at the top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/png_file.h"
#include "e2e/run_zorvex.h"
#include "unit/imagefile/targa_bytes.h"

namespace zorvex_e2e {
namespace {

using zorvex_test::Rgb_Bytes;

constexpr int SIZE = 4;

const std::string CAMERA =
    "camera { location <0.5, 0.5, -1> direction <0, 0, 1> up <0, 1, 0> right <1, 0, 0> }\n";
const std::string FLAT = "finish { ambient 1 diffuse 0 }";

constexpr Rgb_Bytes RED{255, 0, 0};
constexpr Rgb_Bytes GREEN{0, 255, 0};
constexpr Rgb_Bytes BLUE{0, 0, 255};
constexpr Rgb_Bytes WHITE{255, 255, 255};
constexpr Rgb_Bytes BLACK{0, 0, 0};

// Renders the scene (after the camera) with the picture beside it as map.tga (or the
// name given); the pixels of the image, row by row from the top.
std::vector<Rgb_Bytes> render(const std::string& scene, const std::string& picture,
                              const std::string& picture_name = "map.tga")
{
    Scratch_Dir dir;
    dir.write("scene.zorv", CAMERA + scene);
    dir.write(picture_name, picture);
    const Run_Result result = run_zorvex(
        dir, {"+Iscene.zorv", "+W" + std::to_string(SIZE), "+H" + std::to_string(SIZE), "+Oimage.tga"});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string image = dir.read("image.tga");
    std::vector<Rgb_Bytes> pixels;
    if (image.size() != 18u + SIZE * SIZE * 3) {
        ADD_FAILURE() << "image of " << image.size() << " bytes";
        return pixels;
    }
    for (std::size_t i = 18; i < image.size(); i += 3) {
        pixels.push_back({static_cast<std::uint8_t>(image[i + 2]), static_cast<std::uint8_t>(image[i + 1]),
                          static_cast<std::uint8_t>(image[i])});
    }
    return pixels;
}

void expect_pixels(const std::vector<Rgb_Bytes>& got, const std::vector<Rgb_Bytes>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); i++) {
        EXPECT_TRUE(got[i].red == want[i].red && got[i].green == want[i].green && got[i].blue == want[i].blue)
            << "pixel " << i % SIZE << ", " << i / SIZE << ": " << int(got[i].red) << " " << int(got[i].green)
            << " " << int(got[i].blue);
    }
}

// The picture red | green over blue | white.
const std::string FOUR_COLOURS = zorvex_test::targa_true_colour(2, 2, {RED, GREEN, BLUE, WHITE});

TEST(PictureMaps, ImageMapShowsThePictureTopRowUp)
{
    expect_pixels(render("plane { <0, 0, -1>, 0 pigment { image_map { tga \"map.tga\" } } " + FLAT + " }\n",
                         FOUR_COLOURS),
                  {RED, RED, GREEN, GREEN,  //
                   RED, RED, GREEN, GREEN,  //
                   BLUE, BLUE, WHITE, WHITE, BLUE, BLUE, WHITE, WHITE});
}

// Scaled by 0.6, a once picture covers X and Y below 0.6: X = 0.25 and 0.5 fall in
// its columns 0 and 1 (0.83 and 1.67), Y = 0.5 in its row 0 and 0.25 and 0 in row 1.
// Beyond it the surface is white and fully transparent, showing the black background.
TEST(PictureMaps, OncePictureShowsWhatLiesBehindOutsideIt)
{
    expect_pixels(render("plane { <0, 0, -1>, 0 pigment { image_map { tga \"map.tga\" once } scale 0.6 } " +
                             FLAT + " }\n",
                         FOUR_COLOURS),
                  {BLACK, BLACK, BLACK, BLACK,  //
                   RED, RED, GREEN, BLACK,      //
                   BLUE, BLUE, WHITE, BLACK,    //
                   BLUE, BLUE, WHITE, BLACK});
}

// Palette indices 1, 0 over 3, 4 choose among three textures: 3, the count, the last
// one, and 4 is taken modulo 3.
TEST(PictureMaps, MaterialMapChoosesTexturesByPaletteIndex)
{
    const std::string picture =
        zorvex_test::targa_palette(2, 2, {BLACK, BLACK, BLACK, BLACK, BLACK}, {1, 0, 3, 4});
    auto textured = [](const std::string& colour) {
        return "texture { pigment { colour " + colour + " } " + FLAT + " }\n";
    };
    expect_pixels(render("plane { <0, 0, -1>, 0 texture { material_map { tga \"map.tga\"\n" +
                             textured("red 1") + textured("green 1") + textured("blue 1") + "} } }\n",
                         picture),
                  {GREEN, GREEN, RED, RED,  //
                   GREEN, GREEN, RED, RED,  //
                   BLUE, BLUE, GREEN, GREEN, BLUE, BLUE, GREEN, GREEN});
}

// A 4 x 4 bump map dark in columns 0 and 1, bright in 2 and 3, lit by a far light
// behind the camera: at X = 0, 0.25, 0.5, 0.75 the samples at u, u - 1 and u + 1 (with
// the wrap) read the heights (0, 1, 0), (0, 0, 1), (1, 0, 1) and (1, 1, 0), whose
// slopes tilt the normal to cosines 1/sqrt 3, 1/sqrt 2, 1/sqrt 3, 1/sqrt 2 with the
// light: 255 x cosine is 147.2 and 180.3.
TEST(PictureMaps, BumpMapTiltsTheLighting)
{
    std::vector<Rgb_Bytes> greys;
    for (int i = 0; i < 16; i++) greys.push_back(i % 4 >= 2 ? WHITE : BLACK);
    const std::vector<Rgb_Bytes> pixels = render(
        "plane { <0, 0, -1>, 0 pigment { colour red 1 green 1 blue 1 }\n"
        "  normal { bump_map { tga \"map.tga\" bump_size 1 } } finish { ambient 0 diffuse 1 } }\n"
        "light_source { <0.5, 0.5, -1000000> colour red 1 green 1 blue 1 }\n",
        zorvex_test::targa_true_colour(4, 4, greys));
    const Rgb_Bytes A{147, 147, 147};
    const Rgb_Bytes B{180, 180, 180};
    expect_pixels(pixels, {A, B, A, B, A, B, A, B, A, B, A, B, A, B, A, B});
}

// The guide's examples read the pictures of scenes/pictures through the library path.
// An RGBA PNG: where the picture is transparent (alpha 0) the blue plane behind shows
// through; opaque pixels hide it.
TEST(PictureMaps, PngAlphaLetsWhatLiesBehindThrough)
{
    const std::string rgba = std::string("\xFF\x00\x00\xFF", 4) + std::string("\xFF\xFF\xFF\x00", 4) +
                             std::string("\xFF\xFF\xFF\x00", 4) + std::string("\x00\xFF\x00\xFF", 4);
    expect_pixels(render("plane { <0, 0, -1>, 0 pigment { image_map { png \"map.png\" } } " + FLAT + " }\n" +
                             "plane { <0, 0, -1>, -1 pigment { colour blue 1 } " + FLAT + " }\n",
                         png_rgba(2, 2, rgba), "map.png"),
                  {RED, RED, BLUE, BLUE,  //
                   RED, RED, BLUE, BLUE,  //
                   BLUE, BLUE, GREEN, GREEN, BLUE, BLUE, GREEN, GREEN});
}

// Transparent is transparent whatever the colour bytes say: a plane of black (and green)
// PNG pixels with alpha 0 in front of a red ball shows the ball unchanged, alpha 255 hides
// it, and alpha 128 lets 127/255 of it through with the black pixel's own light (none) on
// top, not tinted by the black.
TEST(PictureMaps, PngAlphaZeroShowsTheBallBehindWhateverTheColourBytes)
{
    const std::string rgba = std::string("\x00\x00\x00\x00", 4) + std::string("\x00\x00\x00\xFF", 4) +
                             std::string("\x00\x00\x00\x80", 4) + std::string("\x00\xFF\x00\x00", 4);
    const std::vector<Rgb_Bytes> pixels =
        render("plane { <0, 0, -1>, 0 pigment { image_map { png \"map.png\" } } " + FLAT + " }\n" +
                   "sphere { <0.5, 0.5, 4>, 3 pigment { colour red 1 } " + FLAT + " }\n" +
                   "light_source { <0.5, 0.5, -10> colour red 1 green 1 blue 1 }\n",
               png_rgba(2, 2, rgba), "map.png");
    ASSERT_EQ(pixels.size(), 16u);
    const Rgb_Bytes half = pixels[8];
    EXPECT_NEAR(half.red, 127, 1);
    EXPECT_EQ(half.green, 0);
    EXPECT_EQ(half.blue, 0);
    expect_pixels(pixels, {RED, RED, BLACK, BLACK,  //
                           RED, RED, BLACK, BLACK,  //
                           half, half, RED, RED,    //
                           half, half, RED, RED});
}

TEST(PictureMaps, TheGuidesExamplesRender)
{
    const std::string guide = scene_language_guide();
    for (const char* subsection : {"image_map", "bump_map", "material_map"}) {
        SCOPED_TRACE(subsection);
        const std::vector<std::string> examples = guide_examples(guide, subsection);
        ASSERT_FALSE(examples.empty());
        for (const std::string& example : examples) {
            Scratch_Dir dir;
            dir.write("example.zorv", example);
            const Run_Result result = run_zorvex(dir, {"+Iexample.zorv", "+W16", "+H12", "-F",
                                                       "+L" + std::string(ZORVEX_SOURCE_DIR) + "/scenes"});
            EXPECT_EQ(result.status, 0) << example << result.err;
            EXPECT_FALSE(contains(result.out + result.err, "Warning")) << example << result.out << result.err;
        }
    }
}

}  // namespace
}  // namespace zorvex_e2e
