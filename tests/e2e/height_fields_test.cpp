// Height fields rendered by the program as a user would run it: terrain from pictures
// the tests write, compared with a golden image, and the guide's example.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

constexpr int TERRAIN_SIZE = 64;
constexpr int WIDTH = 80;
constexpr int HEIGHT = 60;

// A dome (60000 at the centre, 4434 at the corners) with a checkerboard of 8 x 8 vertex
// squares raised by 3000: slopes, flat tops and cliffs.
int terrain_height(int x, int z)
{
    const int dx = 2 * x - 63;
    const int dz = 2 * z - 63;
    return 60000 - 7 * (dx * dx + dz * dz) + ((x / 8 + z / 8) % 2) * 3000;
}

// An uncompressed true-colour Targa, bottom row first: red the high byte of the
// height, green the low byte. Grid row z is picture row 63 - z counted from the top,
// so the bottom row (written first) is z = 0.
std::string terrain_targa()
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = TERRAIN_SIZE;
    bytes[14] = TERRAIN_SIZE;
    bytes[16] = 24;
    for (int z = 0; z < TERRAIN_SIZE; z++) {
        for (int x = 0; x < TERRAIN_SIZE; x++) {
            const int h = terrain_height(x, z);
            bytes += '\0';                        // blue
            bytes += static_cast<char>(h & 255);  // green
            bytes += static_cast<char>(h >> 8);   // red
        }
    }
    return bytes;
}

// A size x size 16-bit grey PNG whose sample at column x of picture row p (top row
// first) is sample(x, p).
void write_grey_png(const std::string& path, int size, const std::function<int(int x, int p)>& sample)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, size, size, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(2 * static_cast<std::size_t>(size));
    for (int p = 0; p < size; p++) {
        for (int x = 0; x < size; x++) {
            const int h = sample(x, p);
            row[2 * x] = static_cast<png_byte>(h >> 8);
            row[2 * x + 1] = static_cast<png_byte>(h & 255);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// The terrain's heights as a 16-bit grey PNG.
void write_terrain_png(const std::string& path)
{
    write_grey_png(path, TERRAIN_SIZE, [](int x, int p) { return terrain_height(x, TERRAIN_SIZE - 1 - p); });
}

// Two copies of the terrain side by side, seen from above the near edge and lit from
// the right: flat triangles on the left, smooth normals on the right.
std::string terrain_scene(const std::string& picture)
{
    const std::string field = "height_field { " + picture + " ";
    return "camera { location <0, 2.4, -0.8> look_at <0, 0.4, 0.45> }\n" + field +
           "translate <-1.05, 0, 0>\n"
           "    pigment { colour red 0.9 green 0.8 blue 0.6 } finish { ambient 0.15 diffuse 0.9 } }\n" +
           field +
           "smooth translate <0.05, 0, 0>\n"
           "    pigment { colour red 0.9 green 0.8 blue 0.6 } finish { ambient 0.15 diffuse 0.9 } }\n"
           "light_source { <4, 2, -2> colour red 1 green 1 blue 1 }\n";
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The largest difference of one channel of one pixel between two images of the same size.
int largest_difference(const std::string& a, const std::string& b)
{
    int largest = 0;
    for (std::size_t i = 18; i < a.size(); i++)
        largest =
            std::max(largest, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
    return largest;
}

TEST(Height_Fields, TerrainFromATargaAndA16BitPngMatchesTheGoldenImage)
{
    const std::string golden = read_file(fixture("heightfields/terrain.tga"));
    ASSERT_EQ(golden.size(), 18u + WIDTH * HEIGHT * 3);
    for (const char* picture : {"tga \"terrain.tga\"", "png \"terrain.png\""}) {
        SCOPED_TRACE(picture);
        Scratch_Dir dir;
        dir.write("terrain.tga", terrain_targa());
        write_terrain_png(dir.file("terrain.png"));
        dir.write("terrain.zorv", terrain_scene(picture));
        const Run_Result result = run_zorvex(dir, {"+Iterrain.zorv", "+W" + std::to_string(WIDTH),
                                                   "+H" + std::to_string(HEIGHT), "+Oimage.tga"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string image = dir.read("image.tga");
        ASSERT_EQ(image.size(), golden.size());
        EXPECT_LE(largest_difference(image, golden), 1);
        EXPECT_TRUE(contains(result.out, "  Height Fld ")) << result.out;
    }
}

TEST(Height_Fields, TheGuidesExampleRenders)
{
    const std::vector<std::string> examples =
        guide_examples(read_file(std::string(ZORVEX_SOURCE_DIR) + "/docs/scene-language.md"), "height_field");
    ASSERT_FALSE(examples.empty());
    for (const std::string& example : examples) {
        Scratch_Dir dir;
        dir.write("example.zorv", example);
        // The example reads its picture from scenes/pictures.
        const Run_Result result = run_zorvex(
            dir, {"+Iexample.zorv", "+W16", "+H12", "-F", "+L" + std::string(ZORVEX_SOURCE_DIR) + "/scenes"});
        EXPECT_EQ(result.status, 0) << example << result.err;
        EXPECT_FALSE(contains(result.err, "Warning")) << example << result.err;
    }
}

// The sanitizers reserve more address space than any such limit allows, so this run is
// made only in builds without them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(Height_Fields, RunningOutOfMemoryForTheGridStopsTheRun)
{
    // 8192 x 8192 pixels: the picture as read takes 320 MB (colour rows and samples),
    // the heights another 128 MB, more than 400 MB of address space allow.
    Scratch_Dir dir;
    write_grey_png(dir.file("big.png"), 8192, [](int, int) { return 32768; });
    dir.write("big.zorv", "height_field { png \"big.png\" }\n");
    const Run_Result result =
        run_zorvex_with_memory_limit(dir, {"+Ibig.zorv", "-F", "+W1", "+H1"}, 400ul << 20);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, "Parsing...Cannot allocate memory for height field\n")) << result.err;
}
#endif

}  // namespace
}  // namespace zorvex_e2e
