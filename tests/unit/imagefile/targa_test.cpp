/*
 * Drives the Targa output handle through real files in a temporary directory and compares the
 * bytes on disk with expected headers and pixels. The fixture owns one handle, which the tests
 * open, use and close again, sometimes several times in a row, since writing, reading back and
 * appending all go through the same object. Rows are written with write_line and must come back
 * from read_line with the row number counted from 0. Further cases cover sizes and headers that
 * open refuses, files cut short, and failures of the device.
 */
#include "imagefile/targa.h"
#include "imagefile/output_streams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zorvex {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory and handle. `name` is the single image path, so a later open
// for writing replaces what an earlier one left.
class Targa_Test : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
        // string and is copied to `dir` only afterwards.
        std::string pattern = (fs::temp_directory_path() / "zorvex-targa-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        name = (fs::path(dir) / "image.tga").string();
    }
    void TearDown() override
    {
        // The handle is closed first because a test may end with the file still open; closing an
        // unopened handle does no harm here.
        handle->close();
        fs::remove_all(dir);
    }

    std::string bytes() const
    {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write_bytes(const std::string& contents) const
    {
        std::ofstream out(name, std::ios::binary);
        out << contents;
    }
    // A file of `rows` rows of width w; every pixel of row r is (r/255, 0.5, 1).
    void write_image(int w, int h, int rows, int buffer_size = 0)
    {
        // The size goes in as variables, not literals, because open writes the file's size back
        // into them when reading.
        ASSERT_EQ(handle->open(name, w, h, buffer_size, OUTPUT_MODE_WRITE), 1);
        for (int r = 0; r < rows; ++r) {
            // Using r / 255.0 as red makes the stored red byte equal to the row number, so a row
            // can be recognised when it is read back.
            std::vector<Colour> row(w, Colour{r / 255.0, 0.5, 1.0, 0.0});
            ASSERT_EQ(handle->write_line(row.data(), r), 1);
        }
        ASSERT_EQ(handle->close(), 1);
    }

    std::string dir;
    std::string name;
    std::unique_ptr<Output_File_Handle> handle = new_targa_handle();
};

TEST_F(Targa_Test, HeaderRecordsSizeAndFirstRow)
{
    struct Case {
        int first_row, width, height;
        std::string header;
    };
    // Words are stored low byte first: 320 is 0x0140 and appears as \x40\x01, and a first row of
    // 300 is 0x012C and appears as \x2C\x01. The length 18 has to be passed because the literals
    // contain zero bytes, at which a plain C string would end.
    const Case cases[] = {
        {0, 320, 200, std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x40\x01\xC8\0\x18\x20", 18)},
        {49, 320, 200, std::string("\0\0\2\0\0\0\0\0\0\0\x31\0\x40\x01\xC8\0\x18\x20", 18)},
        {300, 1, 65535, std::string("\0\0\2\0\0\0\0\0\0\0\x2C\x01\x01\0\xFF\xFF\x18\x20", 18)},
        // A start past every image the header can hold: the file never gets a row, and
        // its y origin must not wrap round to a row inside the image.
        {65536, 1, 65535, std::string("\0\0\2\0\0\0\0\0\0\0\xFF\xFF\x01\0\xFF\xFF\x18\x20", 18)},
    };
    for (const Case& c : cases) {
        // The first row goes into the header as the y origin, so it is set before open. The file
        // is closed without any rows, which leaves just the 18 bytes to compare.
        handle->Y_Origin = c.first_row;
        int w = c.width, h = c.height;
        ASSERT_EQ(handle->open(name, w, h, 0, OUTPUT_MODE_WRITE), 1);
        ASSERT_EQ(handle->close(), 1);
        EXPECT_EQ(bytes(), c.header) << "first row " << c.first_row;
    }
}

TEST_F(Targa_Test, SizeTheHeaderCannotHoldIsRefused)
{
    // Width and height are 16-bit words, so 1 to 65535 is the usable range; the sizes step just
    // outside it on both sides. A refused open must leave File null.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-1, 10}, {65536, 1}, {1, 65536}};
    for (const auto& size : sizes) {
        int w = size[0], h = size[1];
        EXPECT_EQ(handle->open(name, w, h, 0, OUTPUT_MODE_WRITE), 0) << w << " x " << h;
        EXPECT_EQ(handle->File, nullptr);
    }
}

TEST_F(Targa_Test, FileHoldsHeaderAndThreeBytesPerPixel)
{
    // With and without a buffer the finished file must have the same size, which shows that close
    // writes out what was still held back.
    for (int buffer_size : {0, 64 * 1024}) {
        write_image(320, 200, 200, buffer_size);
        EXPECT_EQ(fs::file_size(name), 18u + 320u * 200u * 3u) << "buffer " << buffer_size;
    }
}

TEST_F(Targa_Test, PixelsAreBlueGreenRedBytesRoundedDown)
{
    struct Case {
        double component;
        unsigned char byte;
    };
    // A component is clamped to 0..1, multiplied by 255 and cut off, not rounded: 0.999 gives
    // 254.745 and so 254, and 0.5 gives 127.5 and so 127.
    const Case cases[] = {{1.0, 255},       {0.999, 254}, {0.0, 0},  {0.5, 127},
                          {1.0 / 255.0, 1}, {-0.5, 0},    {2.0, 255}};
    for (const Case& c : cases) EXPECT_EQ(channel_byte(c.component), c.byte) << c.component;

    int w = 2, h = 1;
    ASSERT_EQ(handle->open(name, w, h, 0, OUTPUT_MODE_WRITE), 1);
    // The first pixel must be stored as 00 FE FF and the second as FF 7F 00. The filter of 0.7 has
    // no place in the three bytes and leaves no trace.
    Colour row[2] = {{1.0, 0.999, 0.0, 0.7}, {0.0, 0.5, 1.0, 0.0}};
    ASSERT_EQ(handle->write_line(row, 0), 1);
    ASSERT_EQ(handle->close(), 1);
    EXPECT_EQ(bytes().substr(18), std::string("\0\xFE\xFF\xFF\x7F\0", 6));
}

TEST_F(Targa_Test, EveryRowIsOnTheDiskWithoutBuffer)
{
    int w = 4, h = 3;
    ASSERT_EQ(handle->open(name, w, h, 0, OUTPUT_MODE_WRITE), 1);
    std::vector<Colour> row(4);
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(handle->write_line(row.data(), r), 1);
        // The size is taken while the handle is still open, so it counts only what has really been
        // flushed: 12 bytes for each row of four pixels after the header.
        EXPECT_EQ(fs::file_size(name), 18u + (r + 1) * 12u);
    }
}

TEST_F(Targa_Test, ReadBackGivesWholeRowsThenEndOrCut)
{
    struct Case {
        const char* what;
        std::size_t cut;  // bytes removed from the end of a 3-row file
        int whole_rows;
        int last_result;
    };
    // A row is 12 bytes, so cutting 5 leaves 7 bytes of the last row and cutting 11 leaves one;
    // both must give -1. Cutting 36 removes all three rows, and a file that ends on a row boundary
    // gives 0.
    const Case cases[] = {
        {"exact file", 0, 3, 0},
        {"last row cut short", 5, 2, -1},
        {"one byte of the last row left", 11, 2, -1},
        {"header only", 36, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_image(4, 3, 3);
        fs::resize_file(name, fs::file_size(name) - c.cut);

        // The starting values differ from the file's 4 by 3 so that the checks prove open has set
        // them.
        int w = 100, h = 100;
        ASSERT_EQ(handle->open(name, w, h, 0, OUTPUT_MODE_READ), 1);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 3);
        // The file holds no filter, so read_line must leave the 0.25 placed here alone. Green was
        // written as 0.5 and comes back as 127 / 255, because cutting off lost the fraction.
        std::vector<Colour> row(4, Colour{0, 0, 0, 0.25});
        int line = -7;
        for (int r = 0; r < c.whole_rows; ++r) {
            ASSERT_EQ(handle->read_line(row.data(), line), 1);
            EXPECT_EQ(line, r);
            EXPECT_DOUBLE_EQ(row[3].red, r / 255.0);
            EXPECT_DOUBLE_EQ(row[3].green, 127 / 255.0);
            EXPECT_DOUBLE_EQ(row[3].blue, 1.0);
            EXPECT_EQ(row[3].filter, 0.25);
        }
        EXPECT_EQ(handle->read_line(row.data(), line), c.last_result);
        ASSERT_EQ(handle->close(), 1);
    }
}

TEST_F(Targa_Test, ReadModeAcceptsOnlyThisWritersHeader)
{
    // A header that open accepts, with y origin 5, width 2 and height 3. Each case below changes
    // one byte of it, so a refusal can only come from that byte.
    const std::string good("\0\0\2\0\0\0\0\0\0\0\x05\0\x02\0\x03\0\x18\x20", 18);
    struct Case {
        const char* what;
        std::size_t offset;
        char value;
    };
    // Clearing the low byte at offset 12 or 14 makes the whole dimension 0, because the high bytes
    // of 2 and 3 are already 0.
    const Case cases[] = {
        {"identification field", 0, 4}, {"colour map", 1, 1}, {"run-length coded", 2, 10},
        {"colour-mapped", 2, 1},        {"32 bits", 16, 32},  {"width 0 (low byte)", 12, 0},
        {"height 0 (low byte)", 14, 0},
    };
    for (const Case& c : cases) {
        std::string header = good;
        header[c.offset] = c.value;
        write_bytes(header);
        int w = 9, h = 9;
        EXPECT_EQ(handle->open(name, w, h, 0, OUTPUT_MODE_READ), 0) << c.what;
        EXPECT_EQ(handle->File, nullptr) << c.what;
    }
    write_bytes(good.substr(0, 17));
    int w = 9, h = 9;
    EXPECT_EQ(handle->open(name, w, h, 0, OUTPUT_MODE_READ), 0) << "short header";
    EXPECT_EQ(handle->open(name + ".missing", w, h, 0, OUTPUT_MODE_READ), 0) << "missing file";

    write_bytes(good);
    // The header alone is enough for opening, as no row has been asked for yet. The size and the y
    // origin are taken from it, which lets a later run carry on with the same values.
    ASSERT_EQ(handle->open(name, w, h, 1024, OUTPUT_MODE_READ), 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(handle->Y_Origin, 5);
}

TEST_F(Targa_Test, AppendContinuesAfterTheReadRows)
{
    // The header announces four rows but only two are written, as in a picture that was
    // interrupted.
    write_image(3, 4, 2);
    int w = 0, h = 0;
    // Opening for reading fills w and h from the header, and these are then passed to the append.
    ASSERT_EQ(handle->open(name, w, h, 0, OUTPUT_MODE_READ), 1);
    ASSERT_EQ(handle->close(), 1);
    ASSERT_EQ(handle->open(name, w, h, 2048, OUTPUT_MODE_APPEND), 1);
    std::vector<Colour> row(3, Colour{2 / 255.0, 0.5, 1.0, 0.0});
    ASSERT_EQ(handle->write_line(row.data(), 2), 1);
    ASSERT_EQ(handle->close(), 1);
    EXPECT_EQ(fs::file_size(name), 18u + 3u * 3u * 3u);
    // Two rows of nine bytes follow the 18-byte header, so the appended row starts at offset 36.
    // Its first pixel is blue 255, green 127, red 2.
    EXPECT_EQ(bytes().substr(18 + 18, 3), std::string("\xFF\x7F\x02", 3));
}

TEST_F(Targa_Test, WriteFailuresAreReported)
{
    std::vector<Colour> row(64);
    int w = 64, h = 2;
    // A full device: the unbuffered row's flush fails; a buffered row fails at close.
    if (fs::exists("/dev/full")) {
        std::unique_ptr<Output_File_Handle> full = new_targa_handle();
        // Writes to /dev/full fail for lack of space, but opening it works. With buffer size 0 the
        // error shows in write_line; a row of 64 * 3 = 192 bytes fits into the 64 KiB buffer, so
        // there the row is accepted and only close can report the loss.
        ASSERT_EQ(full->open("/dev/full", w, h, 0, OUTPUT_MODE_WRITE), 1);
        EXPECT_EQ(full->write_line(row.data(), 0), 0);
        full->close();
        ASSERT_EQ(full->open("/dev/full", w, h, 64 * 1024, OUTPUT_MODE_WRITE), 1);
        EXPECT_EQ(full->write_line(row.data(), 0), 1);
        EXPECT_EQ(full->close(), 0);
    }
    // A handle whose file is not open writes nothing.
    EXPECT_EQ(handle->write_line(row.data(), 0), 0);
}

TEST(Targa_Handle, DefaultNameAndClosingUnopenedHandle)
{
    std::unique_ptr<Output_File_Handle> handle = new_targa_handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(handle->default_name(), "data.tga");
    EXPECT_EQ(handle->close(), 1);
    int w = 1, h = 1;
    // The mode 7 makes open return 1 without opening a file, so File stays null and nothing called
    // "unused" is created.
    EXPECT_EQ(handle->open("unused", w, h, 0, 7), 1);
    EXPECT_EQ(handle->File, nullptr);
}

}  // namespace
}  // namespace zorvex
