/*
 * Small ILBM files are built in memory and read through the shared fixture as IFF_FILE, then
 * sizes, palette and pixels are compared with hand-worked values. iff_plane_rows cuts pixel values
 * into bit planes, iff_chunk wraps them, and ilbm adds the outer FORM where one is wanted.
 * Pictures with a palette are compared by index, while the hold-and-modify and 24-plane pictures
 * must come back without one and are compared by colour.
 */
#include "imagefile/iff_reader.h"

#include <gtest/gtest.h>

#include "unit/imagefile/iff_files.h"

namespace zorvex {
namespace {

using Iff_Reader_Test = Picture_Files;

Bytes ilbm(const Bytes& chunks)
{
    // The type ILBM is part of the contents, so the FORM length is 4 more than that of the chunks.
    Bytes form;
    form.text("ILBM").append(chunks);
    return iff_chunk("FORM", form);
}

TEST_F(Iff_Reader_Test, FourPlanesWithColourMapArePalettePicture)
{
    Bytes chunks = iff_bmhd(3, 2, 4, 0);
    chunks.append(iff_cmap(16)).append(iff_chunk("ANNO", Bytes{}.text("note")));
    // Three pixels pad to two bytes per plane, so a row takes 8 bytes. Value 9 is 1001 in binary:
    // pixel 2 sets bit 0x20 in planes 0 and 3.
    Bytes body = iff_plane_rows({15, 0, 9}, 4);
    body.append(iff_plane_rows({1, 2, 4}, 4));
    chunks.append(iff_chunk("BODY", body));
    Picture picture;
    const Read_Outcome outcome = read(picture, IFF_FILE, ilbm(chunks));
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(picture.pixel_width, 3);
    EXPECT_EQ(picture.pixel_height, 2);
    EXPECT_EQ(pixel_indices(picture), (std::vector<int>{15, 0, 9, 1, 2, 4}));
    ASSERT_EQ(picture.colour_count, 16);
    EXPECT_EQ(picture.palette[15].red, 15);
    EXPECT_EQ(picture.palette[15].green, 30);
    EXPECT_EQ(picture.palette[15].blue, 45);
}

TEST_F(Iff_Reader_Test, ByteRunLiteralRunAndSkipPackets)
{
    // 16 pixels, one plane: each plane row is two bytes.
    Bytes chunks = iff_bmhd(16, 3, 1, 1);
    chunks.append(iff_cmap(2));
    Bytes body;
    body({0xFE, 0x07});        // a run: 0xFE repeats 0x07 three times, cut at the row's two bytes
    body({0x01, 0x0F, 0xF0});  // a literal of two bytes
    body({0x80, 0xFF, 0xAA});  // 0x80 is skipped, then a run of two
    chunks.append(iff_chunk("BODY", body));
    Picture picture;
    const Read_Outcome outcome = read(picture, IFF_FILE, ilbm(chunks));
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    // 0x07 is 00000111 with the leftmost pixel in the top bit. If the run's third 0x07 spilled
    // into the next row, the later rows would shift by 8 pixels.
    const std::vector<int> row_07 = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1};
    const std::vector<int> row_0f_f0 = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    const std::vector<int> row_aa = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    std::vector<int> expected = row_07;
    expected.insert(expected.end(), row_0f_f0.begin(), row_0f_f0.end());
    expected.insert(expected.end(), row_aa.begin(), row_aa.end());
    EXPECT_EQ(pixel_indices(picture), expected);
}

TEST_F(Iff_Reader_Test, HoldAndModifyChangesOneComponentOfTheHeldColour)
{
    Bytes chunks = iff_bmhd(4, 2, 6, 0);
    chunks.append(iff_chunk("CAMG", Bytes{}.be32(0x800))).append(iff_cmap(16));
    // Row 0: base colour 3, red 5, blue 10, green 15. Row 1 starts from the last colour
    // of row 0: red 15, then base colour 1, blue 0, green 0.
    Bytes body = iff_plane_rows({0x03, 0x25, 0x1A, 0x3F}, 6);
    body.append(iff_plane_rows({0x2F, 0x01, 0x10, 0x30}, 6));
    chunks.append(iff_chunk("BODY", body));
    Picture picture;
    const Read_Outcome outcome = read(picture, IFF_FILE, ilbm(chunks));
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(picture.colour_count, 0);
    EXPECT_TRUE(picture.palette.empty());
    // The top two of the six bits choose the action and the low four are scaled by 17: 0x25 is 10
    // 0101, red 5 * 17 = 85, and 0x1A is 01 1010, blue 170.
    EXPECT_EQ(pixel_colours(picture), (std::vector<Rgb>{{3, 6, 9},
                                                        {85, 6, 9},
                                                        {85, 6, 170},
                                                        {85, 255, 170},
                                                        {255, 255, 170},
                                                        {1, 2, 3},
                                                        {1, 2, 0},
                                                        {1, 0, 0}}));
}

TEST_F(Iff_Reader_Test, TwentyFourPlanesAreTrueColourAndTheirColourMapIsNotUsed)
{
    // Chunks need not start with FORM.
    Bytes chunks = iff_cmap(4);
    // Bits 0 to 7 of a value go to planes 0 to 7 and are expected back as blue, so 0x123456 gives
    // red 0x12, green 0x34 and blue 0x56.
    chunks.append(iff_bmhd(2, 1, 24, 0)).append(iff_chunk("BODY", iff_plane_rows({0x123456, 0xFF0080}, 24)));
    Picture picture;
    const Read_Outcome outcome = read(picture, IFF_FILE, chunks);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(picture.colour_count, 0);
    EXPECT_TRUE(picture.palette.empty());
    EXPECT_EQ(pixel_colours(picture), (std::vector<Rgb>{{0x12, 0x34, 0x56}, {0xFF, 0x00, 0x80}}));
}

}  // namespace
}  // namespace zorvex
