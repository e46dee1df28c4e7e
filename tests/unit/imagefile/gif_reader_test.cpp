#include "imagefile/gif_reader.h"

#include <gtest/gtest.h>

#include "base/error_location.h"
#include "unit/imagefile/gif_files.h"

namespace zorvex {
namespace {

using Gif_Reader_Test = Picture_Files;

TEST_F(Gif_Reader_Test, TwoByTwoWithClearCodeAndCodeWidthStep)
{
    // No clear code first: codes 1 and 2 (3 bits) fill slots 6 and 7, so the clear code
    // comes in 4 bits; after it codes 3, 1 and the end code are 3 bits again.
    // Bits: 001 010 0010(4) 110 100 101, least significant first: 0x11 0x2D 0x05.
    Gif_Image image;
    image.data = {0x11, 0x2D, 0x05};
    Picture picture;
    const Read_Outcome outcome = read(picture, GIF_FILE, gif_file(image));
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(picture.pixel_width, 2);
    EXPECT_EQ(picture.pixel_height, 2);
    EXPECT_EQ(picture.width, 2.0);
    EXPECT_EQ(picture.height, 2.0);
    EXPECT_EQ(pixel_indices(picture), (std::vector<int>{1, 2, 3, 1}));
    ASSERT_EQ(picture.colour_count, 4);
    ASSERT_EQ(picture.palette.size(), 4u);
    EXPECT_EQ(picture.palette[3].red, 30);
    EXPECT_EQ(picture.palette[3].green, 31);
    EXPECT_EQ(picture.palette[3].blue, 32);
    EXPECT_EQ(picture.palette[3].filter, 0);
}

TEST_F(Gif_Reader_Test, CodeOfTheSlotBeingFilledRepeatsThePreviousString)
{
    // Clear, 1, 6 (not yet in the table: "1 1"), 2, then the end code in 4 bits.
    Gif_Image image;
    image.width = 4;
    image.height = 1;
    image.data = {0x8C, 0x55};
    Picture picture;
    const Read_Outcome outcome = read(picture, GIF_FILE, gif_file(image));
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(pixel_indices(picture), (std::vector<int>{1, 1, 1, 2}));
}

TEST_F(Gif_Reader_Test, ExtensionsAreSkippedAndPotFilesReadAlike)
{
    Gif_Image image;
    image.data = {0x11, 0x2D, 0x05};
    Bytes bytes = gif_file(image);
    // A graphic control extension and a comment between the colour table and the image.
    const Bytes extensions = Bytes{}({0x21, 0xF9, 4, 1, 0, 0, 3, 0, 0x21, 0xFE, 2, 'h', 'i', 0});
    bytes.data.insert(bytes.data.begin() + 13 + 12, extensions.data.begin(), extensions.data.end());
    Picture picture;
    const Read_Outcome outcome = read(picture, POT_FILE, bytes);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(pixel_indices(picture), (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(Gif_Reader_Test, PictureWiderThanTheOldLineBuffer)
{
    // Clear, 1, then the codes 6, 7, 8, ... each naming the slot being filled: strings of
    // 1, 2, 3, ... pixels of index 1, which fill 3000 pixels after 77 codes. The width
    // steps from 3 bits once slot 8 is reached, and so on; the 3 pixels beyond the
    // picture's single row are dropped.
    std::vector<std::pair<int, int>> codes = {{4, 3}, {1, 3}};
    int width = 3;
    for (int slot = 6; slot < 6 + 76; ++slot) {
        codes.push_back({slot, width});
        if (slot + 1 >= (1 << width)) ++width;
    }
    codes.push_back({5, width});
    Gif_Image image;
    image.width = 3000;
    image.height = 1;
    image.data = pack_codes(codes);
    Picture picture;
    const Read_Outcome outcome = read(picture, GIF_FILE, gif_file(image));
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(pixel_indices(picture), std::vector<int>(3000, 1));
}

TEST_F(Gif_Reader_Test, InterlacedImageIsRefusedAtTheStatement)
{
    Error_Location.Print_Header = [] { std::fputs("[statement]", Streams.Error); };
    Gif_Image image;
    image.image_flags = 0x40;
    image.data = {0x11, 0x2D, 0x05};
    Picture picture;
    const Read_Outcome outcome = read(picture, GIF_FILE, gif_file(image));
    Error_Location.Print_Header = nullptr;
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.error, "[statement]Error!  Can't deal with interlaced GIF files.");
}

TEST_F(Gif_Reader_Test, SignatureShape)
{
    struct Case {
        const char* signature;
        int status;
    };
    const Case cases[] = {{"GIF87a", 0}, {"GIF89a", 0}, {"GIF8xa", 1}, {"GIF89{", 1}, {"GIX89a", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        Gif_Image image;
        image.data = {0x11, 0x2D, 0x05};
        Bytes bytes = gif_file(image);
        std::copy_n(c.signature, 6, bytes.data.begin());
        Picture picture;
        const Read_Outcome outcome = read(picture, GIF_FILE, bytes);
        EXPECT_EQ(outcome.status, c.status);
        if (c.status) {
            EXPECT_EQ(outcome.error, "Invalid GIF file format: " + path("picture") + "\n");
        }
    }
}

}  // namespace
}  // namespace zorvex
