#include "texture/image_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "unit/texture/console_capture.h"
#include "unit/texture/test_pictures.h"

namespace zorvex {
namespace {

// A 100 x 100 picture with the given map type; the mapping reads only its size.
std::shared_ptr<Picture> hundred_square(int map_type)
{
    auto picture = true_colour_picture(100, 100, [](int, int) { return Test_Rgb{0, 0, 0}; });
    picture->map_type = map_type;
    return picture;
}

// red = 100 x column, green = 100 x row on a 3 x 3 picture, so that red x 255 and
// green x 255 read back where a sample came from.
std::shared_ptr<Picture> three_square()
{
    return true_colour_picture(3, 3, [](int column, int row) {
        return Test_Rgb{static_cast<std::uint8_t>(100 * column), static_cast<std::uint8_t>(100 * row), 0};
    });
}

// Worked by hand from the mappings: u and v in pixels after the shift of 0.001, the
// flip of v to count rows from the top and the single wrap.
TEST(MapToPicture, WorkedPositions)
{
    struct Case {
        const char* name;
        int map_type;
        Vector point;
        double u, v;
    };
    const Case cases[] = {
        {"planar: column 25, row 24", PLANAR_MAP, {0.25, 0.75, 0.3}, 25.001, 24.999},
        {"planar repeats every unit", PLANAR_MAP, {1.25, 2.75, 0}, 25.001, 24.999},
        {"planar negative x maps like 0.75", PLANAR_MAP, {-0.25, 0.75, 0}, 75.001, 24.999},
        {"another map type maps as planar", 3, {0.25, 0.75, 0}, 25.001, 24.999},
        // the pole: r = 0 gives u = 0, v = height, which the flip and wrap take to the
        // bottom row
        {"spherical pole", SPHERICAL_MAP, {0, 1, 0}, 0.001, 99.999},
        {"spherical equator on +x", SPHERICAL_MAP, {1, 0, 0}, 0.001, 49.999},
        {"spherical +z: a quarter round", SPHERICAL_MAP, {0, 0, 2}, 25.001, 49.999},
        {"spherical -z: three quarters", SPHERICAL_MAP, {0, 0, -2}, 75.001, 49.999},
        {"spherical -x: half round", SPHERICAL_MAP, {-1, 0, 0}, 50.001, 49.999},
        {"cylindrical: a quarter round, a quarter up", CYLINDRICAL_MAP, {0, 0.25, 1}, 25.001, 74.999},
        {"cylindrical repeats up the axis", CYLINDRICAL_MAP, {0, 1.25, 1}, 25.001, 74.999},
        // torus rows with the major radius (gradient.x) 2
        {"torus outer equator", TORUS_MAP, {3, 0, 0}, 0.001, 49.999},
        {"torus top of the tube: phi = 2 pi - pi/2", TORUS_MAP, {2, 1, 0}, 0.001, 24.999},
        {"torus bottom of the tube: phi = pi/2", TORUS_MAP, {2, -1, 0}, 0.001, 74.999},
        {"torus inner equator: phi = 0", TORUS_MAP, {1, 0, 0}, 0.001, 99.999},
        {"torus a quarter round", TORUS_MAP, {0, 0, 3}, 25.001, 49.999},
    };
    for (const Case& c : cases) {
        auto picture = hundred_square(c.map_type);
        picture->gradient.x = c.map_type == TORUS_MAP ? 2.0 : 1.0;
        const auto position = map_to_picture(c.point, *picture);
        ASSERT_TRUE(position.has_value()) << c.name;
        EXPECT_NEAR(position->u, c.u, 1e-9) << c.name;
        EXPECT_NEAR(position->v, c.v, 1e-9) << c.name;
    }
}

TEST(MapToPicture, PlanarAxesFollowTheGradient)
{
    auto picture = hundred_square(PLANAR_MAP);
    // z along the rows (positive), y down them (negative); x chosen by no component.
    picture->gradient = {0, -1, 1};
    auto position = map_to_picture({0.9, 0.75, 0.25}, *picture);
    ASSERT_TRUE(position.has_value());
    EXPECT_NEAR(position->u, 25.001, 1e-9);
    EXPECT_NEAR(position->v, 24.999, 1e-9);
    // An axis no component chooses leaves its coordinate at 0: v = 100 - 0.001.
    picture->gradient = {1, 0, 0};
    position = map_to_picture({0.25, 0.75, 0}, *picture);
    ASSERT_TRUE(position.has_value());
    EXPECT_NEAR(position->u, 25.001, 1e-9);
    EXPECT_NEAR(position->v, 99.999, 1e-9);
}

TEST(MapToPicture, PointsThatGetNoPosition)
{
    struct Case {
        const char* name;
        int map_type;
        bool once;
        Vector point;
    };
    const Case cases[] = {
        {"planar once beyond 1", PLANAR_MAP, true, {1.5, 0.5, 0}},
        {"planar once below 0", PLANAR_MAP, true, {0.5, -0.01, 0}},
        {"spherical centre", SPHERICAL_MAP, false, {0, 0, 0}},
        {"cylindrical axis", CYLINDRICAL_MAP, false, {0, 0.5, 0}},
        {"cylindrical once above 1", CYLINDRICAL_MAP, true, {1, 1.5, 0}},
        {"torus axis", TORUS_MAP, false, {0, 0.5, 0}},
        {"torus centre circle of the tube", TORUS_MAP, false, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        auto picture = hundred_square(c.map_type);
        picture->once = c.once ? 1 : 0;
        picture->gradient.x = c.map_type == TORUS_MAP ? 2.0 : 1.0;
        EXPECT_FALSE(map_to_picture(c.point, *picture).has_value()) << c.name;
    }
    // Within 0..1 a once picture maps as usual.
    auto once = hundred_square(PLANAR_MAP);
    once->once = 1;
    EXPECT_TRUE(map_to_picture({1.0, 0.0, 5}, *once).has_value());
}

// Every map type and interpolation at points as far out as patterns let them be, as
// close to the centre as doubles go and just below 0: a position on the picture or none,
// and a finite colour read there.
TEST(MapToPicture, WildPointsStayOnThePicture)
{
    const Vector points[] = {{1e17, -1e17, 3},    {1e-160, 1e-160, 0}, {-1e-300, 5, 1e-300},
                             {-1e-17, -1e-17, 0}, {2, 1e-170, 1e-170}, {-0.0, -1e-17, 0}};
    for (int map_type : {PLANAR_MAP, SPHERICAL_MAP, CYLINDRICAL_MAP, TORUS_MAP}) {
        for (int interpolation :
             {NO_INTERPOLATION, BILINEAR_INTERPOLATION, NORMALISED_DISTANCE_INTERPOLATION}) {
            auto picture = three_square();
            picture->map_type = map_type;
            picture->interpolation = interpolation;
            for (const Vector& p : points) {
                const auto position = map_to_picture(p, *picture);
                if (!position) continue;
                const std::string what = "map type " + std::to_string(map_type) + " interpolation " +
                                         std::to_string(interpolation) + " at " + std::to_string(p.x);
                EXPECT_TRUE(position->u >= 0.0 && position->u <= 3.0) << what << " u " << position->u;
                EXPECT_TRUE(position->v >= 0.0 && position->v <= 3.0) << what << " v " << position->v;
                Surface_Colour colour;
                sample_picture(*picture, position->u, position->v, colour);
                EXPECT_TRUE(std::isfinite(colour.red) && std::isfinite(colour.green)) << what;
            }
        }
    }
}

TEST(SamplePicture, NearestPixelWithTheEdgesClamped)
{
    auto picture = three_square();
    struct Case {
        const char* name;
        double u, v;
        int column, row;
    };
    const Case cases[] = {
        {"inside", 1.7, 2.2, 1, 2},
        {"a tiny negative plus the size is the size: last column", -1e-17, 0.5, 2, 0},
        {"last row the same way", 0.5, -1e-17, 0, 2},
        {"wrapped once from beyond", 3.5, 4.1, 0, 1},
    };
    for (const Case& c : cases) {
        Surface_Colour colour{{0.5, 0.5, 0.5, 0.25}};
        EXPECT_EQ(sample_picture(*picture, c.u, c.v, colour), -1) << c.name;
        EXPECT_NEAR(colour.red, 0.5 + 100.0 * c.column / 255.0, 1e-15) << c.name;
        EXPECT_NEAR(colour.green, 0.5 + 100.0 * c.row / 255.0, 1e-15) << c.name;
        EXPECT_EQ(colour.filter, 0.25) << c.name << ": true colour leaves the filter";
    }

    // The worked position reads column 25 of row 24, counted from the top.
    auto hundred = true_colour_picture(100, 100, [](int column, int row) {
        return Test_Rgb{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 0};
    });
    const auto position = map_to_picture({0.25, 0.75, 0}, *hundred);
    ASSERT_TRUE(position.has_value());
    Surface_Colour colour;
    sample_picture(*hundred, position->u, position->v, colour);
    EXPECT_NEAR(colour.red * 255.0, 25.0, 1e-12);
    EXPECT_NEAR(colour.green * 255.0, 24.0, 1e-12);
}

TEST(SamplePicture, PaletteEntriesGiveColourFilterAndIndex)
{
    auto picture = palette_picture(3, 3, 9, [](int column, int row) { return column + 3 * row; });
    picture->palette[5].filter = 510;  // filter 2: the 16-bit field holds more than 255
    Surface_Colour colour;
    EXPECT_EQ(sample_picture(*picture, 2.5, 1.5, colour), 5);
    EXPECT_NEAR(colour.red, 5 / 255.0, 1e-15);
    EXPECT_NEAR(colour.green, 10 / 255.0, 1e-15);
    EXPECT_NEAR(colour.blue, 15 / 255.0, 1e-15);
    EXPECT_NEAR(colour.filter, 2.0, 1e-15);
}

TEST(SamplePicture, Interpolation)
{
    struct Case {
        const char* name;
        int interpolation;
        double u, v;
        double red, green;  // x 255
        int index;          // of the same samples in a palette picture of index column + 3 row
    };
    const Case cases[] = {
        // At a whole position the pixel one row up in picture order, (1, 0), carries it all.
        {"bilinear at a pixel corner", BILINEAR_INTERPOLATION, 1.0, 1.0, 100, 0, 1},
        // at the centre of the square of four pixels: their mean
        {"bilinear midway", BILINEAR_INTERPOLATION, 1.5, 1.5, 150, 50, 3},
        // 0.125 (2, 1) + 0.375 (1, 1) + 0.125 (2, 0) + 0.375 (1, 0)
        {"bilinear between pixels", BILINEAR_INTERPOLATION, 1.25, 1.5, 125, 50, 3},
        // iu + 1 = 3 wraps to column 0 and iv - 1 = -1 to row 2
        {"bilinear across the wrap", BILINEAR_INTERPOLATION, 2.5, 0.25, 100, 150, 6},
        {"distance at a pixel corner", NORMALISED_DISTANCE_INTERPOLATION, 1.0, 1.0, 100, 0, 1},
        // all four at the same distance: their mean
        {"distance midway", NORMALISED_DISTANCE_INTERPOLATION, 1.5, 1.5, 150, 50, 3},
        // weights 16, 16/9, 16/17 and 16/25 for (1, 0), (2, 0), (1, 1), (2, 1)
        {"distance near a corner", NORMALISED_DISTANCE_INTERPOLATION, 1.25, 1.0, 112.48919619706136,
         8.167675021607606, 1},
        // any value but 2 and 4 means none: the nearest pixel
        {"interpolate 3 reads the nearest", 3, 1.25, 1.5, 100, 100, 4},
    };
    for (const Case& c : cases) {
        auto picture = three_square();
        picture->interpolation = c.interpolation;
        Surface_Colour colour;
        const int index = sample_picture(*picture, c.u, c.v, colour);
        EXPECT_NEAR(colour.red * 255.0, c.red, 1e-9) << c.name;
        EXPECT_NEAR(colour.green * 255.0, c.green, 1e-9) << c.name;
        // Interpolated true colour: indices of -1 give -1 + 0.5, truncated to 0.
        EXPECT_EQ(index, c.interpolation == 3 ? -1 : 0) << c.name;

        auto palette = palette_picture(3, 3, 9, [](int column, int row) { return column + 3 * row; });
        palette->interpolation = c.interpolation;
        Surface_Colour palette_colour;
        EXPECT_EQ(sample_picture(*palette, c.u, c.v, palette_colour), c.index) << c.name;
    }
}

TEST(SamplePicture, PngAlphaIsATransmitInterpolatedWithTheColours)
{
    auto picture = true_colour_picture(2, 1, [](int, int) { return Test_Rgb{255, 255, 255}; });
    picture->transmit_rows = {{0, 255}};
    picture->interpolation = BILINEAR_INTERPOLATION;
    Surface_Colour colour;
    sample_picture(*picture, 0.25, 0.0, colour);
    EXPECT_NEAR(colour.transmit, 0.25, 1e-15);
    EXPECT_EQ(colour.filter, 0.0);
    picture->interpolation = NO_INTERPOLATION;
    colour = Surface_Colour{};
    sample_picture(*picture, 1.5, 0.5, colour);
    EXPECT_EQ(colour.transmit, 1.0);
}

// A palette entry's filter acts on the opaque part of the pixel only.
TEST(SamplePicture, PaletteFilterActsOnTheOpaquePart)
{
    auto palette = palette_picture(1, 1, 1, [](int, int) { return 0; });
    palette->palette[0].filter = 255;
    palette->palette[0].transmit = 51;  // alpha 204
    Surface_Colour colour;
    sample_picture(*palette, 0.5, 0.5, colour);
    EXPECT_NEAR(colour.transmit, 0.2, 1e-15);
    EXPECT_NEAR(colour.filter, 0.8, 1e-15);
}

TEST(MapToPicture, DebugLines)
{
    auto picture = hundred_square(PLANAR_MAP);
    const std::string text = debug_console_text([&] {
        const auto position = map_to_picture({0.25, 0.75, 0}, *picture);
        Surface_Colour colour;
        sample_picture(*picture, position->u, position->v, colour);
    });
    EXPECT_EQ(text,
              "\nmap 0.25 0.75 0 xcoor 25.001 ycoor 24.999 ih 100 iw 100\n"
              "\n no_interpolation index -1 xc 25 yc 24 \n");
}

}  // namespace
}  // namespace zorvex
