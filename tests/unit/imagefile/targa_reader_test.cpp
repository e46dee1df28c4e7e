/*
 * Builds small Targa files byte by byte in memory, has them read into a Picture and compares size,
 * pixels and palette with values written out by hand. targa_header supplies the header, and
 * targa_value and targa_values encode colours for the pixel data or the colour map, so a case is a
 * header with encoded values appended. One table covers the types that store colours or greys, a
 * second the colour-mapped types, and a last test calls decode_targa_pixel directly. Expected
 * pixels are listed from the top row down, whatever order the file uses.
 */
#include "imagefile/targa_reader.h"

#include <gtest/gtest.h>

#include "unit/imagefile/picture_files.h"

namespace zorvex {
namespace {

using Targa_Reader_Test = Picture_Files;

constexpr int BOTTOM_FIRST = 0x00;
constexpr int TOP_FIRST = 0x20;

// Assembles the 18 header bytes in file order: three single bytes, the first map entry and the map
// length as words, the entry size, two origin words, the size, then pixel depth and descriptor.
// The colour map flag follows from map_length, so a length of 0 gives a file without a map. The 2
// by 2 default is the size the tests below check for.
Bytes targa_header(int type, int map_length, int entry_bits, int pixel_bits, int descriptor, int width = 2,
                   int height = 2)
{
    Bytes bytes;
    bytes({0, map_length ? 1 : 0, type}).le16(0).le16(map_length)({entry_bits}).le16(0).le16(0);
    return bytes.le16(width).le16(height)({pixel_bits, descriptor});
}

// A colour as stored in `bits` bits: 8 grey (the red), 16 five bits each of red, green
// and blue below the filter bit, 24 blue, green, red, 32 with alpha after them.
Bytes targa_value(const Rgb& c, int bits, int extra = 0)
{
    Bytes bytes;
    // Depths 15 and 16 share one layout because both take two bytes. The default branch serves 32
    // bits, the one depth where `extra` is stored whole; in 16 bits it shrinks to a single bit,
    // and 8 and 24 bits drop it.
    switch (bits) {
        case 8:
            return bytes({c.red});
        case 15:
        case 16:
            // Dividing by 8 keeps the top five bits of a component: 248 gives 31, so pure red 248
            // becomes 31 << 10, or 0x7C00, and 0xFC00 with the filter bit set.
            return bytes.le16((extra ? 0x8000 : 0) | (c.red / 8) << 10 | (c.green / 8) << 5 | c.blue / 8);
        case 24:
            return bytes({c.blue, c.green, c.red});
        default:
            return bytes({c.blue, c.green, c.red, extra});
    }
}

Bytes targa_values(const std::vector<Rgb>& colours, int bits)
{
    Bytes bytes;
    // The non-zero 77 sets the top bit of 16-bit pixels and the fourth byte of 32-bit ones, so a
    // reader that let them leak into the colours would fail the comparison.
    for (const Rgb& c : colours) bytes.append(targa_value(c, bits, 77));
    return bytes;
}

// The picture every true-colour case stores, rows from the top; multiples of 8 so that
// 16-bit pixels hold them exactly.
const std::vector<Rgb> PICTURE = {{248, 0, 0}, {0, 248, 0}, {0, 0, 248}, {8, 16, 24}};
// The same in the file's order when the first row is the bottom one.
const std::vector<Rgb> BOTTOM_UP = {{0, 0, 248}, {8, 16, 24}, {248, 0, 0}, {0, 248, 0}};

TEST_F(Targa_Reader_Test, TrueColourAndGreyTypesAtEveryDepthAndOrigin)
{
    const Rgb a{1, 2, 3};
    const Rgb b{4, 5, 6};
    const Rgb c{7, 8, 9};
    // Puts a run-length packet header before its values. The high bit marks a run of one repeated
    // value, and the low seven bits hold the count less one: 0x81 is a run of two, 0x83 a run of
    // four, 0x03 four separate values.
    const auto packet = [](int header, const Bytes& values) { return Bytes{}({header}).append(values); };
    struct Case {
        const char* name;
        Bytes file;
        std::vector<Rgb> expected;  // rows from the top
    };
    const std::vector<Case> cases = {
        {"type 2, 24 bits, bottom first",
         targa_header(2, 0, 0, 24, BOTTOM_FIRST).append(targa_values(BOTTOM_UP, 24)), PICTURE},
        {"type 2, 24 bits, top first", targa_header(2, 0, 0, 24, TOP_FIRST).append(targa_values(PICTURE, 24)),
         PICTURE},
        {"type 2, 32 bits: alpha is not kept",
         targa_header(2, 0, 0, 32, TOP_FIRST).append(targa_values(PICTURE, 32)), PICTURE},
        {"type 2, 16 bits", targa_header(2, 0, 0, 16, BOTTOM_FIRST).append(targa_values(BOTTOM_UP, 16)),
         PICTURE},
        {"type 2, 15 bits take two bytes",
         targa_header(2, 0, 0, 15, TOP_FIRST).append(targa_values(PICTURE, 15)), PICTURE},
        {"type 3, 8 bits grey",
         targa_header(3, 0, 0, 8, BOTTOM_FIRST)({30, 40, 10, 20}),
         {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}}},
        // File order c, a, a, b: a run of a crosses the end of the first file row.
        {"type 10, 24 bits, run across a row end",
         targa_header(10, 0, 0, 24, BOTTOM_FIRST)
             .append(packet(0x00, targa_value(c, 24)))
             .append(packet(0x81, targa_value(a, 24)))
             .append(packet(0x00, targa_value(b, 24))),
         {a, b, c, a}},
        {"type 10, 32 bits, one run of four",
         targa_header(10, 0, 0, 32, TOP_FIRST).append(packet(0x83, targa_value(b, 32))),
         {b, b, b, b}},
        {"type 10, 16 bits, raw packet of four",
         targa_header(10, 0, 0, 16, TOP_FIRST).append(packet(0x03, targa_values(PICTURE, 16))), PICTURE},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Picture picture;
        const Read_Outcome outcome = read(picture, TGA_FILE, test.file);
        ASSERT_EQ(outcome.status, 0) << outcome.error;
        EXPECT_EQ(picture.pixel_width, 2);
        EXPECT_EQ(picture.pixel_height, 2);
        // A true-colour or grey picture has no palette, so the count must be 0 and the vector
        // empty, in contrast to the mapped types below.
        EXPECT_EQ(picture.colour_count, 0);
        EXPECT_TRUE(picture.palette.empty());
        EXPECT_EQ(pixel_colours(picture), test.expected);
    }
}

TEST_F(Targa_Reader_Test, ColourMappedTypesKeepTheMapAsPalette)
{
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> expected;  // indices, rows from the top
        Picture_Colour entry_1;
    };
    // Encodes the four PICTURE colours as map entries. The extra value 200 comes back as a filter
    // of 200 from 32-bit entries, as 255 from 16-bit entries, where only one bit is left of it,
    // and as 0 from 24-bit entries, which have no room for it.
    const auto map = [](int bits) {
        Bytes bytes;
        for (const Rgb& c : PICTURE) bytes.append(targa_value(c, bits, 200));
        return bytes;
    };
    // Bottom-first cases list the indices of the lower row first. In the type 9 case the packets
    // expand to 2, 2, 2, 1, so the lower row is 2, 2 and the upper one 2, 1.
    const std::vector<Case> cases = {
        {"type 1, 24-bit entries, top first",
         targa_header(1, 4, 24, 8, TOP_FIRST).append(map(24))({0, 1, 2, 3}),
         {0, 1, 2, 3},
         {0, 248, 0, 0}},
        {"type 1, 16-bit entries with the filter bit, bottom first",
         targa_header(1, 4, 16, 8, BOTTOM_FIRST).append(map(16))({3, 3, 1, 0}),
         {1, 0, 3, 3},
         {0, 248, 0, 255}},
        {"type 1, 32-bit entries give their alpha as filter",
         targa_header(1, 4, 32, 8, TOP_FIRST).append(map(32))({1, 1, 1, 1}),
         {1, 1, 1, 1},
         {0, 248, 0, 200}},
        {"type 9, run and raw packets",
         targa_header(9, 4, 24, 8, BOTTOM_FIRST).append(map(24))({0x82, 2, 0x00, 1}),
         {2, 1, 2, 2},
         {0, 248, 0, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Picture picture;
        const Read_Outcome outcome = read(picture, TGA_FILE, test.file);
        ASSERT_EQ(outcome.status, 0) << outcome.error;
        EXPECT_EQ(pixel_indices(picture), test.expected);
        EXPECT_EQ(picture.colour_count, 4);
        // The palette is filled up to 256 entries although the file gives four; colour_count is
        // what tells how many came from the map. The assertion also guards the access to entry 1.
        ASSERT_EQ(picture.palette.size(), 256u);
        const Picture_Colour& entry = picture.palette[1];
        EXPECT_EQ(entry.red, test.entry_1.red);
        EXPECT_EQ(entry.green, test.entry_1.green);
        EXPECT_EQ(entry.blue, test.entry_1.blue);
        EXPECT_EQ(entry.filter, test.entry_1.filter);
    }
}

TEST(Targa_Pixel, SixteenBitWhiteHasFilterInAPaletteEntry)
{
    // All sixteen bits set means 31 in each five-bit component, which decodes to 31 * 8 = 248 and
    // not 255, while the top bit alone gives the full filter of 255.
    const std::uint8_t bytes[] = {0xFF, 0xFF};
    Picture_Colour colour;
    decode_targa_pixel(colour, 2, bytes);
    EXPECT_EQ(colour.red, 248);
    EXPECT_EQ(colour.green, 248);
    EXPECT_EQ(colour.blue, 248);
    EXPECT_EQ(colour.filter, 255);
}

}  // namespace
}  // namespace zorvex
