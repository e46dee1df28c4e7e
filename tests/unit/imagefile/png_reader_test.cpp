/*
 * Writes small PNG images with known pixels through libpng, reads them back and compares the
 * resulting Picture with values worked out by hand. A case fills a Png_Image, and read_png writes
 * it to picture.png and reads that file at once, so a later call in the same test replaces the
 * file but not a Picture already filled. Palette images must give indices and a palette, grey and
 * colour images pixel colours, alpha transmit rows, and grey images read for a height field sample
 * rows as well.
 */
#include "imagefile/png_reader.h"

#include <gtest/gtest.h>

#include "unit/imagefile/picture_files.h"
#include "unit/imagefile/png_files.h"

namespace zorvex {
namespace {

class Png_Reader_Test : public Picture_Files {
   protected:
    // The outcome comes back unchecked, so the caller must assert its status before looking at the
    // picture.
    Read_Outcome read_png(Picture& picture, const Png_Image& image, bool for_height_field = false) const
    {
        // An ASSERT_ macro returns without a value and would not compile here. A refused write is
        // reported, and the read still runs on whatever the file then holds.
        EXPECT_TRUE(write_png(path("picture.png"), image));
        return read_file(picture, PNG_FILE, path("picture.png"), for_height_field);
    }
};

std::vector<int> row_values(const std::vector<std::vector<std::uint16_t>>& rows)
{
    std::vector<int> values;
    for (const auto& row : rows) values.insert(values.end(), row.begin(), row.end());
    return values;
}

TEST_F(Png_Reader_Test, PaletteImageIsPalettePicture)
{
    // Two bits per index: 3 x 2 pixels 0 1 2 / 3 2 1, packed from the high bits.
    Png_Image image;
    image.width = 3;
    image.colour_type = PNG_COLOR_TYPE_PALETTE;
    image.bit_depth = 2;
    image.palette = {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}, {40, 41, 42}};
    // In the first byte 00 01 10 are the indices 0, 1, 2 and the last 00 pads the row to a whole
    // byte; in the second 11 10 01 are 3, 2, 1.
    image.rows = {{0b00011000}, {0b11100100}};
    Picture picture;
    const Read_Outcome outcome = read_png(picture, image);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(picture.pixel_width, 3);
    EXPECT_EQ(picture.pixel_height, 2);
    EXPECT_EQ(pixel_indices(picture), (std::vector<int>{0, 1, 2, 3, 2, 1}));
    ASSERT_EQ(picture.colour_count, 4);
    ASSERT_EQ(picture.palette.size(), 4u);
    EXPECT_EQ(picture.palette[3].red, 40);
    EXPECT_EQ(picture.palette[3].green, 41);
    EXPECT_EQ(picture.palette[3].blue, 42);
    EXPECT_EQ(picture.palette[3].filter, 0);
    EXPECT_TRUE(picture.transmit_rows.empty());
}

// A transparency chunk gives a palette's first entries their alpha as transmit, and the one
// transparent colour of an RGB image a transmit of 255 where the pixel has that colour.
TEST_F(Png_Reader_Test, TransparencyChunkGivesTransmit)
{
    Png_Image palette;
    palette.colour_type = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    // Two alphas for three entries: transmit is 255 - alpha, so 0 gives 255 and 128 gives 127, and
    // the third entry, past the end of the chunk, stays opaque with transmit 0.
    palette.palette_alpha = {0, 128};
    palette.rows = {{0, 1}, {2, 0}};
    Picture picture;
    Read_Outcome outcome = read_png(picture, palette);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    ASSERT_EQ(picture.palette.size(), 3u);
    EXPECT_EQ(picture.palette[0].transmit, 255);
    EXPECT_EQ(picture.palette[1].transmit, 127);
    EXPECT_EQ(picture.palette[2].transmit, 0);
    EXPECT_EQ(picture.palette[0].filter, 0);

    Png_Image rgb;
    // The fields are index, red, green, blue and gray. The pixel 5, 6, 8 differs from the
    // transparent colour in blue alone and must stay opaque.
    rgb.transparent_colour = png_color_16{0, 5, 6, 7, 0};
    rgb.rows = {{5, 6, 7, 5, 6, 8}, {0, 0, 0, 5, 6, 7}};
    Picture true_colour;
    outcome = read_png(true_colour, rgb);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    std::vector<int> transmits;
    for (const auto& row : true_colour.transmit_rows)
        transmits.insert(transmits.end(), row.begin(), row.end());
    EXPECT_EQ(transmits, (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel_colours(true_colour), (std::vector<Rgb>{{5, 6, 7}, {5, 6, 8}, {0, 0, 0}, {5, 6, 7}}));
}

TEST_F(Png_Reader_Test, GreyAndColourImagesAreTrueColour)
{
    struct Case {
        const char* name;
        int colour_type;
        int bit_depth;
        std::vector<std::vector<png_byte>> rows;  // 2 x 2 pixels
        std::vector<Rgb> expected;
        std::vector<int> transmits;  // empty: no transmit rows
    };
    // The low byte of a 16-bit sample is dropped, not rounded: grey 0x00FF gives 0. Transmit is
    // 255 minus the alpha's high byte, so the alpha bytes 10, 0 give 245.
    const std::vector<Case> cases = {
        {"grey 8",
         PNG_COLOR_TYPE_GRAY,
         8,
         {{0, 100}, {200, 255}},
         {{0, 0, 0}, {100, 100, 100}, {200, 200, 200}, {255, 255, 255}},
         {}},
        {"grey 16 keeps the high byte",
         PNG_COLOR_TYPE_GRAY,
         16,
         {{0x12, 0x34, 0xFF, 0x01}, {0x00, 0xFF, 0x80, 0x00}},
         {{0x12, 0x12, 0x12}, {0xFF, 0xFF, 0xFF}, {0, 0, 0}, {0x80, 0x80, 0x80}},
         {}},
        {"grey 1 bit spreads to 0 and 255",
         PNG_COLOR_TYPE_GRAY,
         1,
         {{0b10000000}, {0b01000000}},
         {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}},
         {}},
        {"RGB 8",
         PNG_COLOR_TYPE_RGB,
         8,
         {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 250, 251, 252}},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 251, 252}},
         {}},
        {"RGB 16 keeps the high bytes",
         PNG_COLOR_TYPE_RGB,
         16,
         {{1, 99, 2, 99, 3, 99, 4, 0, 5, 0, 6, 0}, {7, 255, 8, 255, 9, 255, 10, 1, 11, 1, 12, 1}},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
         {}},
        {"RGBA gives transmit 255 - alpha",
         PNG_COLOR_TYPE_RGB_ALPHA,
         8,
         {{1, 2, 3, 255, 4, 5, 6, 0}, {7, 8, 9, 100, 10, 11, 12, 1}},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
         {0, 255, 155, 254}},
        {"grey and alpha 16",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         16,
         {{9, 0, 0, 0, 8, 0, 255, 255}, {7, 0, 10, 0, 6, 0, 128, 7}},
         {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}},
         {255, 0, 245, 127}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Png_Image image;
        image.colour_type = test.colour_type;
        image.bit_depth = test.bit_depth;
        image.rows = test.rows;
        Picture picture;
        const Read_Outcome outcome = read_png(picture, image);
        ASSERT_EQ(outcome.status, 0) << outcome.error;
        // True colour shows as a colour_count of 0 with no palette; sample_rows stays empty even
        // for 16-bit grey, as this read is not for a height field.
        EXPECT_EQ(picture.colour_count, 0);
        EXPECT_TRUE(picture.palette.empty());
        EXPECT_EQ(pixel_colours(picture), test.expected);
        std::vector<int> transmits;
        for (const auto& row : picture.transmit_rows)
            transmits.insert(transmits.end(), row.begin(), row.end());
        EXPECT_EQ(transmits, test.transmits);
        EXPECT_TRUE(picture.sample_rows.empty());
    }
}

TEST_F(Png_Reader_Test, GreyForAHeightFieldKeepsSixteenBitSamples)
{
    Png_Image image;
    image.colour_type = PNG_COLOR_TYPE_GRAY;
    image.bit_depth = 16;
    image.rows = {{0x12, 0x34, 0xFF, 0x01}, {0x00, 0x00, 0x80, 0x00}};
    Picture picture;
    Read_Outcome outcome = read_png(picture, image, true);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    // Both bytes count here: 0x12, 0x34 join to 0x1234. The colours are still filled beside the
    // samples, from the high byte alone.
    EXPECT_EQ(row_values(picture.sample_rows), (std::vector<int>{0x1234, 0xFF01, 0, 0x8000}));
    EXPECT_EQ(pixel_colours(picture)[1], (Rgb{0xFF, 0xFF, 0xFF}));

    // Size and grey type carry over from above. An 8-bit sample is multiplied by 256, so 255 gives
    // 65280 and not 65535.
    image.bit_depth = 8;
    image.rows = {{0, 1}, {128, 255}};
    Picture eight_bit;
    outcome = read_png(eight_bit, image, true);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(row_values(eight_bit.sample_rows), (std::vector<int>{0, 256, 32768, 65280}));

    // The depth of 8 carries over. The height field flag must add no samples to a colour image.
    image.colour_type = PNG_COLOR_TYPE_RGB;
    image.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    Picture colour;
    outcome = read_png(colour, image, true);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_TRUE(colour.sample_rows.empty());
}

TEST_F(Png_Reader_Test, InterlacedImageReadsLikeAPlainOne)
{
    Png_Image image;
    // Five by five is the smallest size at which all seven Adam7 passes hold pixels: the second
    // pass starts at column 4 and the third at row 4.
    image.width = 5;
    image.height = 5;
    image.interlace = PNG_INTERLACE_ADAM7;
    std::vector<Rgb> expected;
    for (int y = 0; y < 5; ++y) {
        image.rows.emplace_back();
        for (int x = 0; x < 5; ++x) {
            // Red runs from 0 to 44 and differs for each pixel, so a pixel put in the wrong place
            // shows.
            const Rgb c{10 * y + x, 100 + x, 200 - y};
            image.rows.back().insert(image.rows.back().end(),
                                     {static_cast<png_byte>(c.red), static_cast<png_byte>(c.green),
                                      static_cast<png_byte>(c.blue)});
            expected.push_back(c);
        }
    }
    Picture picture;
    const Read_Outcome outcome = read_png(picture, image);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(pixel_colours(picture), expected);
}

}  // namespace
}  // namespace zorvex
