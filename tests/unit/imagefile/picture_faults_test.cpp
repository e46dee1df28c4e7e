// Malformed and unusual picture files: each is refused with its reader's message and
// status 1, or read into a sound picture. The readers never read or write beyond their
// buffers (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <functional>

#include "imagefile/picture_file_dispatch.h"
#include "imagefile/picture_reader_support.h"
#include "unit/imagefile/gif_files.h"
#include "unit/imagefile/iff_files.h"
#include "unit/imagefile/picture_files.h"
#include "unit/imagefile/png_files.h"

namespace zorvex {
namespace {

using Picture_Faults = Picture_Files;

// The messages spell these two characters out themselves, so the constant and the literals must
// change together, and with_path relies on the length being 2.
constexpr const char* FILE_NAME = "%s";  // replaced by the file's path in the messages

// The change runs after the defaults are set and before the bytes are laid out, so a case names
// just what differs from a good 2 x 2 image. The header, colour table and sub-blocks are then
// built from the changed fields, while the LZW data stays as it is unless the change replaces it.
Bytes gif(const std::function<void(Gif_Image&)>& change)
{
    Gif_Image image;
    image.data = {0x11, 0x2D, 0x05};  // 1 2 / 3 1
    change(image);
    return gif_file(image);
}

// Builds an uncompressed file whose chunks start directly with BMHD. Anything that has to come
// between the header and the pixels, such as CMAP or CAMG, goes in before_body. Cases that need
// compression 1 or no BMHD join the chunks themselves, and a colour map ahead of BMHD is made by
// appending this result to it.
Bytes iff(int width, int height, int planes, const Bytes& before_body, const Bytes& body)
{
    Bytes chunks = iff_bmhd(width, height, planes, 0);
    return chunks.append(before_body).append(iff_chunk("BODY", body));
}

// Just the 18-byte header: the case appends the colour map and the pixels. A map_length other than
// 0 also sets the colour map flag in the second byte, and 0x20 in the last byte says the first row
// is the top one. The data needed follows from the arguments: 2 x 2 pixels of 24 bits take 12
// bytes, so a case that appends 11 is one byte short.
Bytes targa(int type, int map_length, int entry_bits, int pixel_bits, int width, int height)
{
    Bytes bytes;
    bytes({0, map_length ? 1 : 0, type}).le16(0).le16(map_length)({entry_bits}).le16(0).le16(0);
    return bytes.le16(width).le16(height)({pixel_bits, 0x20});
}

// Just the 4-byte header: the case appends the records, each 2 bytes of line number and 3 bytes
// per pixel of width. A 1 x 2 file therefore needs 4 + 2 * (2 + 3) = 14 bytes, and the case with
// the shortened second record has 13.
Bytes dump(int width, int height)
{
    Bytes bytes;
    return bytes.le16(width).le16(height);
}

// Filled in by position in the table below, so the order of the fields matters. The check comes
// last and does nothing by default, which lets the refused cases leave it out.
struct Fault_Case {
    const char* name;
    int file_type;
    Bytes file;
    int status;
    std::string message;  // the whole error stream, FILE_NAME standing for the path
    // For a file that is read: checks of the picture.
    std::function<void(const Picture&)> check = [](const Picture&) {};
};

// Puts the path in place of the first placeholder and leaves a message without one unchanged, so
// the loops can pass every expected message through it, the empty one included.
std::string with_path(std::string message, const std::string& path)
{
    const std::size_t at = message.find(FILE_NAME);
    if (at != std::string::npos) message.replace(at, 2, path);
    return message;
}

TEST_F(Picture_Faults, EveryMendedFault)
{
    // Messages shared by several cases. The IFF one carries no path.
    const std::string gif_invalid = "Invalid GIF file format: %s\n";
    const std::string iff_invalid = "Invalid IFF file\n";
    const std::string targa_invalid = "Invalid Targa file %s\n";
    const std::string dump_invalid = "Invalid dump file %s\n";
    // Turns {code, width} pairs into a change for gif(). The inner lambda holds its own copy of
    // the codes because it is called after this one has returned. With the default minimum code
    // size of 2, codes 0 to 3 are indices, 4 is the clear code, 5 the end code and 6 the first
    // free slot.
    const auto lzw = [](std::vector<std::pair<int, int>> codes) {
        return [codes](Gif_Image& image) { image.data = pack_codes(codes); };
    };
    // The colour expected where a hold-and-modify base colour has no map entry and where a dump
    // line has no record.
    const Rgb black{0, 0, 0};
    const std::vector<Fault_Case> cases = {
        // Empty and oversized pictures, refused before anything is allocated.
        {"GIF of width 0", GIF_FILE, gif([](Gif_Image& i) { i.width = 0; }), 1, gif_invalid},
        {"GIF of 32769 pixels a side", GIF_FILE, gif([](Gif_Image& i) { i.width = 32769; }), 1, gif_invalid},
        {"GIF of 8192 x 8193 pixels", GIF_FILE,
         gif([](Gif_Image& i) {
             // Both sides are within 32768, but the product is 67,117,056, which is 8192 more than
             // the 2^26 pixels allowed. This case therefore tests the pixel limit and not the side
             // limit.
             i.width = 8192;
             i.height = 8193;
         }),
         1, gif_invalid},
        {"GIF with no image before its trailer", GIF_FILE, Bytes{}.text("GIF89a")({2, 0, 2, 0, 0x80, 0, 0})
                                                               .repeat(6, 0)({0x21, 0xFE, 1, 'x', 0, 0x3B}),
         1, gif_invalid},
        {"IFF of height 0", IFF_FILE, iff(16, 0, 1, iff_cmap(2), Bytes{}), 1, iff_invalid},
        {"IFF of 40000 pixels a side", IFF_FILE, iff(40000, 1, 1, iff_cmap(2), Bytes{}), 1, iff_invalid},
        {"Targa of width 0", TGA_FILE, targa(2, 0, 0, 24, 0, 2), 1, targa_invalid},
        {"Targa of 65535 x 65535 pixels", TGA_FILE, targa(2, 0, 0, 24, 65535, 65535), 1, targa_invalid},
        {"dump of height 0", DUMP_FILE, dump(2, 0), 1, dump_invalid},
        {"dump of 8193 x 8192 pixels", DUMP_FILE, dump(8193, 8192), 1, dump_invalid},
        // Sizes within the limit that the file is far too short for: refused before the
        // picture (197 MB, 64 MB) is allocated.
        {"dump of 65535 x 1024 pixels in 4 bytes", DUMP_FILE, dump(65535, 1024), 1, dump_invalid},
        {"dump a record shorter than its lines", DUMP_FILE,
         dump(1, 2).le16(0)({1, 2, 3}).le16(1)({1, 2}), 1, dump_invalid},
        {"GIF of 8192 x 8192 pixels in 40 bytes", GIF_FILE,
         gif([](Gif_Image& i) { i.width = i.height = 8192; }), 1, "Premature End Of File reading GIF image\n"},

        // GIF data.
        {"GIF rows the data does not reach are index 0", GIF_FILE,
         gif(lzw({{4, 3}, {3, 3}, {5, 3}})), 0, "",
         [](const Picture& p) { EXPECT_EQ(pixel_indices(p), (std::vector<int>{3, 0, 0, 0})); }},
        {"GIF data ending without the end code ends the image", GIF_FILE,
         gif(lzw({{4, 3}, {2, 3}})), 0, "",
         [](const Picture& p) { EXPECT_EQ(pixel_indices(p), (std::vector<int>{2, 0, 0, 0})); }},
        {"GIF minimum code size 10 decodes nothing", GIF_FILE,
         gif([](Gif_Image& i) { i.minimum_code_size = 10; }), 0, "",
         [](const Picture& p) { EXPECT_EQ(pixel_indices(p), (std::vector<int>{0, 0, 0, 0})); }},
        {"GIF code beyond the next free slot", GIF_FILE, gif(lzw({{4, 3}, {1, 3}, {7, 3}, {5, 3}})), 1,
         gif_invalid},
        {"GIF table code right after a clear code", GIF_FILE, gif(lzw({{4, 3}, {6, 3}, {5, 3}})), 1, gif_invalid},
        {"GIF with a local colour table", GIF_FILE, gif([](Gif_Image& i) { i.image_flags = 0x80; }), 1,
         gif_invalid},
        {"GIF index beyond the colour table", GIF_FILE,
         gif([](Gif_Image& i) {
             // The minimum code size stays 2, so code 3 is still a valid LZW literal. It decodes
             // to index 3, which the two-entry table (indices 0 and 1) does not have.
             i.table_bits = 0;  // 2 entries
             i.data = pack_codes({{4, 3}, {3, 3}, {5, 3}});
         }),
         1, "Error - GIF Image Map Colour out of range\n"},
        {"GIF ending inside the image data", GIF_FILE,
         [] {
             // The last four bytes are 0x2D, 0x05, the empty sub-block and the trailer. What is
             // left ends with a sub-block length of 3 followed by the single byte 0x11.
             Bytes b = gif([](Gif_Image&) {});
             b.data.resize(b.data.size() - 4);
             return b;
         }(),
         1, "Premature End Of File reading GIF image\n"},

        // IFF chunks and bodies.
        {"IFF BODY before BMHD", IFF_FILE, iff_cmap(2).append(iff_chunk("BODY", Bytes{}.repeat(2, 0))), 1,
         iff_invalid},
        {"IFF form other than ILBM", IFF_FILE, iff_chunk("FORM", Bytes{}.text("8SVX")), 1, iff_invalid},
        {"IFF ending before BODY", IFF_FILE, iff_bmhd(16, 1, 1, 0).append(iff_cmap(2)), 1, iff_invalid},
        {"IFF promising 2^26 pixels in a few bytes", IFF_FILE,
         [] {
             // 8192 x 8192 is exactly 2^26 pixels, so the size itself is allowed and it is the
             // body that falls short. One plane needs 1024 * 8192 = 8,388,608 bytes, while
             // ByteRun1 gets at most 128 bytes out of 2, or 4096 out of these 64.
             Bytes chunks = iff_bmhd(8192, 8192, 1, 1);
             return chunks.append(iff_cmap(2)).append(iff_chunk("BODY", Bytes{}.repeat(64, 0x80)));
         }(),
         1, iff_invalid},
        {"IFF of 0 planes", IFF_FILE, iff(16, 1, 0, iff_cmap(2), Bytes{}.repeat(2, 0)), 1, iff_invalid},
        {"IFF of 9 planes", IFF_FILE, iff(16, 1, 9, iff_cmap(2), Bytes{}.repeat(18, 0)), 1, iff_invalid},
        {"IFF hold-and-modify of 7 planes", IFF_FILE,
         iff(16, 1, 7, iff_chunk("CAMG", Bytes{}.be32(0x800)).append(iff_cmap(16)), Bytes{}.repeat(14, 0)), 1,
         iff_invalid},
        {"IFF hold-and-modify without colour map: base colours black", IFF_FILE,
         iff(2, 1, 6, iff_chunk("CAMG", Bytes{}.be32(0x800)), iff_plane_rows({0x2F, 0x05}, 6)), 0, "",
         [black](const Picture& p) { EXPECT_EQ(pixel_colours(p), (std::vector<Rgb>{{255, 0, 0}, black})); }},
        {"IFF hold-and-modify base colour beyond a short colour map is black", IFF_FILE,
         iff(2, 1, 6, iff_chunk("CAMG", Bytes{}.be32(0x800)).append(iff_cmap(4)), iff_plane_rows({0x03, 0x0A}, 6)),
         0, "", [black](const Picture& p) { EXPECT_EQ(pixel_colours(p), (std::vector<Rgb>{{3, 6, 9}, black})); }},
        {"IFF colour map before BMHD gives its own colour count", IFF_FILE,
         iff_cmap(3).append(iff(2, 1, 4, Bytes{}, iff_plane_rows({2, 0}, 4))), 0, "",
         [](const Picture& p) {
             // Four planes could address 16 colours, but the count comes from the 3 entries of the
             // map. Index 2 is the last valid one; the next case uses 3 and is refused.
             EXPECT_EQ(p.colour_count, 3);
             EXPECT_EQ(pixel_indices(p), (std::vector<int>{2, 0}));
         }},
        {"IFF index beyond a colour map read before BMHD", IFF_FILE,
         iff_cmap(3).append(iff(2, 1, 4, Bytes{}, iff_plane_rows({3, 0}, 4))), 1,
         "Error - IFF Image Map Colour out of range\n"},
        {"IFF ByteRun1 literal overshooting the row is cut", IFF_FILE,
         [] {
             // A row is 16 pixels in one plane, or 2 bytes. Control byte 0x02 announces three
             // literal bytes, 0xFF 0x00 0xAA, of which the first two fill row 0 and 0xAA is
             // dropped. Control byte 0xFF then repeats 0x0F twice for row 1, setting pixels 4 to 7
             // and 12 to 15.
             Bytes chunks = iff_bmhd(16, 2, 1, 1);
             chunks.append(iff_cmap(2));
             return chunks.append(iff_chunk("BODY", Bytes{}({0x02, 0xFF, 0x00, 0xAA, 0xFF, 0x0F})));
         }(),
         0, "",
         [](const Picture& p) {
             EXPECT_EQ(p.rows[0][0], 1);
             EXPECT_EQ(p.rows[0][8], 0);
             EXPECT_EQ(p.rows[1][3], 0);
             EXPECT_EQ(p.rows[1][4], 1);
             EXPECT_EQ(p.rows[1][12], 1);
         }},

        // Targa headers, colour maps and packets.
        {"Targa type 11", TGA_FILE, targa(11, 0, 0, 8, 2, 2), 1,
         "Image file %s is an unsupported Targa type: 11\n"},
        {"Targa colour map with 16-bit indices", TGA_FILE, targa(1, 2, 24, 16, 2, 2), 1,
         "Can't support 16 bits in a color map index\n"},
        {"Targa of 40 bits a pixel", TGA_FILE, targa(2, 0, 0, 40, 2, 2), 1, "Bad pixelsize in Targa color\n"},
        {"Targa of 0 bits a pixel", TGA_FILE, targa(2, 0, 0, 0, 2, 2), 1, "Bad pixelsize in Targa color\n"},
        {"Targa header cut short", TGA_FILE, Bytes{}({0, 0, 2, 0}), 1, "Error reading header of Targa image: %s\n"},
        {"Targa identification field cut short", TGA_FILE,
         [] {
             // The first header byte is the length of the identification field: 200 bytes are
             // promised and 20 follow.
             Bytes b = targa(2, 0, 0, 24, 2, 2);
             b.data[0] = 200;
             return b.repeat(20, 0);
         }(),
         1, "reading identification field of %s\n"},
        {"Targa promising 2^26 pixels in a few bytes", TGA_FILE, targa(10, 0, 0, 24, 32768, 2048).repeat(12, 0xFF),
         1, "Premature EOF in image file: %s\n"},
        {"Targa pixels cut short", TGA_FILE, targa(2, 0, 0, 24, 2, 2).repeat(11, 0), 1,
         "Premature EOF in image file: %s\n"},
        {"Targa colour map cut short", TGA_FILE, targa(1, 4, 24, 8, 2, 2).repeat(11, 0), 1,
         "Premature EOF in image file: %s\n"},
        {"Targa indices beyond the colour map read black", TGA_FILE,
         targa(1, 2, 24, 8, 2, 1)({1, 2, 3, 4, 5, 6})({1, 200}), 0, "",
         [](const Picture& p) {
             // The count stays at the 2 entries in the file while the palette is filled up with
             // black to 256, so an 8-bit index such as 200 still has an entry. Map entries are
             // stored blue, green, red, so entry 1 (4, 5, 6) has red 6.
             EXPECT_EQ(p.colour_count, 2);
             ASSERT_EQ(p.palette.size(), 256u);
             EXPECT_EQ(p.palette[1].red, 6);
             EXPECT_EQ(pixel_indices(p), (std::vector<int>{1, 200}));
             EXPECT_EQ(p.palette[200].red + p.palette[200].green + p.palette[200].blue, 0);
         }},
        {"Targa colour map of 300 entries", TGA_FILE, targa(1, 300, 8, 8, 1, 1).repeat(300, 7)({255}), 0, "",
         [](const Picture& p) {
             // A map longer than 256 entries is kept whole, although 8-bit pixels cannot reach
             // beyond entry 255. Each entry here is a single byte of value 7.
             EXPECT_EQ(p.colour_count, 300);
             EXPECT_EQ(p.palette.size(), 300u);
             EXPECT_EQ(p.palette[299].green, 7);
         }},
        {"Targa run packet past the last pixel stops there", TGA_FILE, targa(10, 0, 0, 24, 2, 1)({0xFF, 1, 2, 3}),
         0, "", [](const Picture& p) { EXPECT_EQ(pixel_colours(p), (std::vector<Rgb>{{3, 2, 1}, {3, 2, 1}})); }},
        {"Targa raw packet past the last pixel stops there", TGA_FILE,
         targa(9, 1, 24, 8, 3, 1)({9, 9, 9})({0x7F, 0, 0, 0}), 0, "",
         [](const Picture& p) { EXPECT_EQ(pixel_indices(p), (std::vector<int>{0, 0, 0})); }},
        {"Targa packet header missing", TGA_FILE, targa(10, 0, 0, 24, 2, 1)({0x80, 1, 2, 3}), 1,
         "Premature EOF in image file: %s\n"},

        // Dump records.
        {"dump record of a line beyond the height is passed over", DUMP_FILE,
         dump(1, 2).le16(7)({1, 2, 3}).le16(1)({4, 5, 6}), 0, "",
         [black](const Picture& p) { EXPECT_EQ(pixel_colours(p), (std::vector<Rgb>{black, {4, 5, 6}})); }},
        {"dump record cut short", DUMP_FILE, dump(2, 2).le16(0)({1, 2, 3}), 1, dump_invalid},
        {"dump line number cut short", DUMP_FILE, dump(2, 2)({0}), 1, dump_invalid},
        {"dump header cut short", DUMP_FILE, Bytes{}({2, 0, 2}), 1, "Cannot open dump file %s\n"},

        // PNG.
        {"PNG signature wrong", PNG_FILE, Bytes{}.text("\x89PNX\r\n\x1a\n").repeat(40, 0), 1,
         "Invalid PNG file %s\n"},
        {"empty PNG file", PNG_FILE, Bytes{}, 1, "Invalid PNG file %s\n"},
    };
    for (const Fault_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        // All cases reuse one file name. Opening the stream truncates the file, so no bytes of a
        // longer earlier case remain behind a shorter one, which the cut-short cases depend on.
        const std::string file = write("picture", c.file);
        const Read_Outcome outcome = read_file(picture, c.file_type, file);
        EXPECT_EQ(outcome.status, c.status);
        // Compares the whole error stream, so a case with an empty message also requires that the
        // reader reported nothing.
        EXPECT_EQ(outcome.error, with_path(c.message, file));
        // Depends on the actual outcome, not the expected one: if a file that should be read is
        // refused, the check would index rows and palette entries that may not be there.
        if (outcome.status == 0) c.check(picture);
    }
}

// A side may be 1 to 32768 and the product at most 2^26 = 67,108,864. Both 32768 x 2048 and 8192 x
// 8192 hit that product exactly, and one more row of 8192 exceeds it. 32769 x 1 is far below the
// product limit and fails on its side alone.
TEST(Picture_Size, SidesAndPixelsWithinTheLimits)
{
    EXPECT_TRUE(picture_size_allowed(1, 1));
    EXPECT_TRUE(picture_size_allowed(32768, 2048));
    EXPECT_TRUE(picture_size_allowed(8192, 8192));
    EXPECT_FALSE(picture_size_allowed(8192, 8193));
    EXPECT_FALSE(picture_size_allowed(32769, 1));
    EXPECT_FALSE(picture_size_allowed(1, 32769));
    EXPECT_FALSE(picture_size_allowed(0, 5));
    EXPECT_FALSE(picture_size_allowed(5, 0));
}

// Three different faults that must all end in the same message and status: an index without a
// palette entry, a side over the limit, and a file that stops early.
TEST_F(Picture_Faults, PngFaultsFoundByLibpngOrInTheRows)
{
    Png_Image index;
    index.colour_type = PNG_COLOR_TYPE_PALETTE;
    index.palette = {{1, 2, 3}, {4, 5, 6}};
    index.rows = {{0, 1}, {1, 2}};  // index 2 has no palette entry

    Png_Image wide;
    wide.width = 40000;
    // The single row keeps the pixel count small, so only the side of 40000 is over its limit. At
    // 1 bit a pixel the row takes 40000 / 8 = 5000 bytes.
    wide.height = 1;
    wide.colour_type = PNG_COLOR_TYPE_GRAY;
    wide.bit_depth = 1;
    wide.rows = {std::vector<png_byte>(5000, 0)};

    Png_Image cut;  // cut inside the image data below
    cut.width = 64;
    cut.height = 64;
    cut.colour_type = PNG_COLOR_TYPE_GRAY;
    // The values differ along and between the rows (row 1 counts from 1 to 64, and larger products
    // wrap at 256). Uniform rows would compress to very little, and half the file might then end
    // before the image data.
    for (int y = 0; y < 64; ++y) {
        cut.rows.emplace_back();
        for (int x = 0; x < 64; ++x) cut.rows.back().push_back(static_cast<png_byte>(x * y + y));
    }

    // The table refers to the images instead of copying them, which is what lets the loop
    // recognise the cut one by its address.
    const struct {
        const char* name;
        const Png_Image& image;
    } cases[] = {{"index.png", index}, {"wide.png", wide}, {"cut.png", cut}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        ASSERT_TRUE(write_png(file, c.image));
        // Has to follow write_png, which writes the complete file; the halving then leaves the
        // signature and header in place but removes the end.
        if (&c.image == &cut) std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
        Picture picture;
        const Read_Outcome outcome = read_file(picture, PNG_FILE, file);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.error, "Invalid PNG file " + file + "\n");
    }
}

// Nothing creates the name "missing" in the scratch directory, which is new for each test, so
// opening it fails. The message depends on the file type alone, and POT files share the GIF one.
TEST_F(Picture_Faults, MissingFilesNameTheirKind)
{
    const struct {
        int file_type;
        const char* message;
    } cases[] = {{GIF_FILE, "Cannot open GIF file %s\n"},   {POT_FILE, "Cannot open GIF file %s\n"},
                 {IFF_FILE, "Cannot open IFF file %s\n"},   {TGA_FILE, "Cannot open Targa file %s\n"},
                 {DUMP_FILE, "Cannot open dump file %s\n"}, {PNG_FILE, "Cannot open PNG file %s\n"}};
    for (const auto& c : cases) {
        Picture picture;
        const Read_Outcome outcome = read_file(picture, c.file_type, path("missing"));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.error, with_path(c.message, path("missing")));
    }
}

}  // namespace
}  // namespace zorvex
