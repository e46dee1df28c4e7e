// The dump, raw and PNG output handles: what they store, what they read back, and how a
// continue cuts them back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "imagefile/dump_output.h"
#include "imagefile/png_output.h"
#include "imagefile/raw_output.h"

namespace zorvex {
namespace {

namespace fs = std::filesystem;

// Gives each test a new temporary directory, removed with its contents afterwards. write_rows and
// read_rows are a pair: the colours one writes are those the other expects, so they must be
// changed together.
class Output_Formats_Test : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen letters over XXXXXX in place, so the pattern has to be a
        // modifiable string, and it is copied to dir only after the call has succeeded.
        std::string pattern = (fs::temp_directory_path() / "zorvex-formats-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& file) const { return (fs::path(dir) / file).string(); }
    // Takes the file as it is on disk, so calling it while a handle is still open shows what has
    // been written out so far.
    std::string bytes(const std::string& file) const
    {
        std::ifstream in(path(file), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write_bytes(const std::string& file, const std::string& contents) const
    {
        std::ofstream out(path(file), std::ios::binary);
        out << contents;
    }
    // Writes `rows` rows of width w; every pixel of row r is (r/255, 0.5, 1).
    void write_rows(Output_File_Handle& handle, int w, int first, int rows) const
    {
        // Red carries the row number, which lets read_rows tell a misplaced row from a right one.
        // A failed ASSERT_EQ returns from this helper and not from the calling test.
        for (int r = first; r < first + rows; ++r) {
            std::vector<Colour> row(static_cast<std::size_t>(w), Colour{r / 255.0, 0.5, 1.0, 0.0});
            ASSERT_EQ(handle.write_line(row.data(), r), 1);
        }
    }
    // Reads rows back: the row numbers, then the result that ended them.
    std::vector<int> read_rows(Output_File_Handle& handle, int w, int& end) const
    {
        std::vector<int> numbers;
        std::vector<Colour> row(static_cast<std::size_t>(w));
        int number = -1;
        // read_line gives 1 for a row, 0 at a clean end and -1 when the data stops inside a row;
        // the last result is left in end for the caller to check.
        while ((end = handle.read_line(row.data(), number)) == 1) {
            numbers.push_back(number);
            EXPECT_DOUBLE_EQ(row[0].red, number / 255.0);
            // Green was written as 0.5, and 0.5 * 255 = 127.5 is stored as 127, the fraction being
            // dropped.
            EXPECT_DOUBLE_EQ(row[0].green, 127 / 255.0);
            EXPECT_DOUBLE_EQ(row[0].blue, 1.0);
        }
        return numbers;
    }

    std::string dir;
};

TEST_F(Output_Formats_Test, DumpStoresSizesRowNumbersAndPlanes)
{
    std::unique_ptr<Output_File_Handle> dump = new_dump_handle();
    EXPECT_STREQ(dump->default_name(), "data.dis");
    // Sizes above 255 need both bytes of the 16-bit fields, so a wrong byte order or a lost high
    // byte would show.
    int w = 320, h = 301;
    ASSERT_EQ(dump->open(path("a.dis"), w, h, 0, OUTPUT_MODE_WRITE), 1);
    std::vector<Colour> row(320);
    // The fourth component has no place in the file: a record is the row number and three planes
    // of 320 bytes.
    row[0] = {1.0, 0.5, 0.0, 0.3};
    row[1] = {0.0, 1.0, 0.5, 0.0};
    ASSERT_EQ(dump->write_line(row.data(), 300), 1);
    EXPECT_EQ(bytes("a.dis").size(), 4u + 2 + 3 * 320);  // on the disk without a buffer
    ASSERT_EQ(dump->close(), 1);
    const std::string file = bytes("a.dis");
    // The low byte comes first: width 320 is 0x0140, height 301 is 0x012D, and the row number 300
    // is 0x012C.
    EXPECT_EQ(file.substr(0, 6), std::string("\x40\x01\x2D\x01\x2C\x01", 6));
    // The explicit lengths keep the zero bytes, at which a plain C string would end. Each pair
    // holds pixels 0 and 1 of one plane.
    EXPECT_EQ(file.substr(6, 2), std::string("\xFF\0", 2));          // red
    EXPECT_EQ(file.substr(6 + 320, 2), std::string("\x7F\xFF", 2));  // green
    EXPECT_EQ(file.substr(6 + 640, 2), std::string("\0\x7F", 2));    // blue
}

TEST_F(Output_Formats_Test, DumpOpenRefusesWhatItsFieldsCannotHold)
{
    std::unique_ptr<Output_File_Handle> dump = new_dump_handle();
    // The header fields are 16 bits wide, so 65535 is the largest size they can hold; zero sizes
    // are refused as well.
    const int sizes[][2] = {{65536, 1}, {1, 65536}, {0, 5}, {5, 0}};
    for (const auto& size : sizes) {
        int w = size[0], h = size[1];
        EXPECT_EQ(dump->open(path("b.dis"), w, h, 0, OUTPUT_MODE_WRITE), 0) << w << " x " << h;
        // A refused open must leave the handle closed, because the same handle is opened again for
        // the next size.
        EXPECT_FALSE(dump->is_open());
    }
    int w = 4, h = 2;
    ASSERT_EQ(dump->open(path("b.dis"), w, h, 0, OUTPUT_MODE_WRITE), 1);
    std::vector<Colour> row(4);
    // With height 2 the valid row numbers are 0 and 1.
    EXPECT_EQ(dump->write_line(row.data(), 2), 0) << "a row beyond the height";
    dump->close();

    // A header is two bytes of width, then two of height. The first two entries are complete but
    // have one field of zero; the third ends before the height's high byte.
    const std::pair<const char*, std::string> headers[] = {{"width 0", std::string("\0\0\2\0", 4)},
                                                           {"height 0", std::string("\2\0\0\0", 4)},
                                                           {"three bytes", std::string("\2\0\2", 3)}};
    for (const auto& [what, header] : headers) {
        write_bytes("c.dis", header);
        EXPECT_EQ(dump->open(path("c.dis"), w, h, 0, OUTPUT_MODE_READ), 0) << what;
        EXPECT_FALSE(dump->is_open()) << what;
    }
}

// Rows read back from a file cut at the given byte count, and the cut a continue makes.
TEST_F(Output_Formats_Test, DumpReadBackGivesWholeRecordsAndCutsTheRest)
{
    struct Case {
        const char* what;
        std::size_t size;  // bytes left of a file of four 3-pixel records from row 2
        std::vector<int> rows;
        int end;
    };
    // The row number takes 2 bytes and three planes of 3 pixels take 9, so a record is 11 bytes.
    const std::size_t record = 2 + 9;
    // The sizes come to 48, 27, 36 and 4 bytes. At 36 the third record lacks just its last blue
    // byte, and the whole record is given up: rows 2 and 3 are read, then -1.
    const Case cases[] = {
        {"whole file", 4 + 4 * record, {2, 3, 4, 5}, 0},
        {"cut inside the number", 4 + 2 * record + 1, {2, 3}, -1},
        {"cut inside the blue plane", 4 + 3 * record - 1, {2, 3}, -1},
        {"header only", 4, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Output_File_Handle> dump = new_dump_handle();
        int w = 3, h = 6;
        ASSERT_EQ(dump->open(path("d.dis"), w, h, 0, OUTPUT_MODE_WRITE), 1);
        write_rows(*dump, 3, 2, 4);
        ASSERT_EQ(dump->close(), 1);
        fs::resize_file(path("d.dis"), c.size);
        // The sizes are set wrong on purpose, so the checks after open show that it replaces them
        // with those of the file.
        w = h = 100;
        ASSERT_EQ(dump->open(path("d.dis"), w, h, 1024, OUTPUT_MODE_READ), 1);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 6);
        int end = 9;
        EXPECT_EQ(read_rows(*dump, 3, end), c.rows);
        EXPECT_EQ(end, c.end);
        ASSERT_EQ(dump->close(), 1);
        // keep_rows works on the closed handle and takes a count, not a row number. Rows {2, 3}
        // make a count of 2, so the file is cut to 4 + 2 * 11 = 26 bytes; the whole file stays at
        // 48.
        ASSERT_TRUE(dump->keep_rows(static_cast<int>(c.rows.size())));
        EXPECT_EQ(fs::file_size(path("d.dis")), 4 + c.rows.size() * record);
    }
}

TEST_F(Output_Formats_Test, RawFilesHoldOneChannelEachAndAreCutToTheShortest)
{
    std::unique_ptr<Output_File_Handle> raw = new_raw_handle();
    EXPECT_STREQ(raw->default_name(), "data");
    int w = 2, h = 5;
    // The raw files have no header and no row numbers, just one byte per pixel, so the number of
    // the first row has to come from Y_Origin, both here and when reading back.
    raw->Y_Origin = 1;
    ASSERT_EQ(raw->open(path("pic"), w, h, 0, OUTPUT_MODE_WRITE), 1);
    write_rows(*raw, 2, 1, 4);
    ASSERT_EQ(raw->close(), 1);
    EXPECT_EQ(bytes("pic.r8"), std::string("\1\1\2\2\3\3\4\4", 8));
    EXPECT_EQ(bytes("pic.g8"), std::string(8, '\x7F'));
    EXPECT_EQ(bytes("pic.b8"), std::string(8, '\xFF'));

    // Green holds two whole rows and a byte, blue three: the rows are those all three hold,
    // numbered from the first row of the render.
    fs::resize_file(path("pic.g8"), 5);
    fs::resize_file(path("pic.b8"), 6);
    ASSERT_EQ(raw->open(path("pic"), w, h, 0, OUTPUT_MODE_READ), 1);
    int end = 9;
    EXPECT_EQ(read_rows(*raw, 2, end), (std::vector<int>{1, 2}));
    // Data of a third row is still there, one byte in green and two in blue, so the result is -1
    // and not a clean 0.
    EXPECT_EQ(end, -1);
    ASSERT_EQ(raw->close(), 1);
    ASSERT_TRUE(raw->keep_rows(2));
    // Two rows of two pixels are 4 bytes, the length to which the three files are brought so that
    // they agree again.
    for (const char* file : {"pic.r8", "pic.g8", "pic.b8"}) EXPECT_EQ(fs::file_size(path(file)), 4u) << file;
    // Three rows would need 6 bytes where 4 are left.
    EXPECT_FALSE(raw->keep_rows(3)) << "a file is never made longer";
}

// A PNG stopped early holds the rows it flushed, read back as a clean end; cut inside the
// data after them it reads them and then a cut row.
TEST_F(Output_Formats_Test, PngReadBackGivesTheFlushedRows)
{
    struct Case {
        const char* what;
        long extra;  // bytes kept after the second flush; -1: the file as closed
        std::vector<int> rows;
        int end;
    };
    // Rows 2 and 3 are written before the flush and row 4 after it. Closing also saves row 4, and
    // stopping short of End_Row still reads back as a clean end.
    const Case cases[] = {
        {"stopped and closed", -1, {2, 3, 4}, 0},
        {"killed right after a flush", 0, {2, 3}, 0},
        {"killed inside the next rows", 5, {2, 3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Output_File_Handle> png = new_png_handle();
        EXPECT_STREQ(png->default_name(), "data.png");
        int w = 3, h = 8;
        png->Y_Origin = 2;
        png->End_Row = 7;
        ASSERT_EQ(png->open(path("e.png"), w, h, 0, OUTPUT_MODE_WRITE), 1);
        write_rows(*png, 3, 2, 2);
        EXPECT_TRUE(png->flush());
        // Measured before row 4 is written and with the handle still open, this is the length a
        // program killed at this point would leave behind.
        const auto flushed = fs::file_size(path("e.png"));
        write_rows(*png, 3, 4, 1);
        ASSERT_EQ(png->close(), 1);
        if (c.extra >= 0) fs::resize_file(path("e.png"), flushed + static_cast<std::uintmax_t>(c.extra));

        // Sizes and band are overwritten first, so the checks below show that open sets all four
        // when reading.
        w = h = 100;
        png->Y_Origin = 0;
        png->End_Row = -1;
        ASSERT_EQ(png->open(path("e.png"), w, h, 0, OUTPUT_MODE_READ), 1);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 8);
        EXPECT_EQ(png->Y_Origin, 2);
        EXPECT_EQ(png->End_Row, 7);
        int end = 9;
        EXPECT_EQ(read_rows(*png, 3, end), c.rows);
        EXPECT_EQ(end, c.end);
        ASSERT_EQ(png->close(), 1);
    }
}

// Appending rewrites the file beside the old one, which is kept as it was until the new
// one is closed, and which a failed write leaves alone.
TEST_F(Output_Formats_Test, PngAppendRewritesThroughATemporaryFile)
{
    for (bool write_fails : {false, true}) {
        SCOPED_TRACE(write_fails ? "a write fails" : "completed");
        std::unique_ptr<Output_File_Handle> png = new_png_handle();
        int w = 2, h = 4;
        ASSERT_EQ(png->open(path("f.png"), w, h, 0, OUTPUT_MODE_WRITE), 1);
        write_rows(*png, 2, 0, 3);
        ASSERT_EQ(png->close(), 1);
        const std::string old_file = bytes("f.png");

        // The calls follow the order of a continue: read what is there, close, state how many rows
        // to keep, then open for appending.
        ASSERT_EQ(png->open(path("f.png"), w, h, 0, OUTPUT_MODE_READ), 1);
        int end = 9;
        ASSERT_EQ(read_rows(*png, 2, end).size(), 3u);
        ASSERT_EQ(png->close(), 1);
        // For a PNG this does not touch the file: f.png still equals old_file, with its three
        // rows, after the append has been opened. The cut to two rows takes effect in the new
        // file.
        ASSERT_TRUE(png->keep_rows(2));
        ASSERT_EQ(png->open(path("f.png"), w, h, 0, OUTPUT_MODE_APPEND), 1);
        EXPECT_TRUE(fs::exists(path("f.png.new")));
        EXPECT_FALSE(png->flush()) << "the rows are not in f.png yet";
        if (write_fails) {
            std::vector<Colour> row(2);
            // Two rows are kept, so row 2 is due next and row 3 is refused. The failure stays with
            // the handle: close returns 0 too and f.png is not replaced.
            EXPECT_EQ(png->write_line(row.data(), 3), 0);
            EXPECT_EQ(png->close(), 0);
            EXPECT_EQ(bytes("f.png"), old_file);
        } else {
            write_rows(*png, 2, 2, 2);
            // The new rows are in f.png.new until close, so stopping here would lose none of the
            // old picture.
            EXPECT_EQ(bytes("f.png"), old_file);
            ASSERT_EQ(png->close(), 1);
            ASSERT_EQ(png->open(path("f.png"), w, h, 0, OUTPUT_MODE_READ), 1);
            EXPECT_EQ(read_rows(*png, 2, end), (std::vector<int>{0, 1, 2, 3}));
            EXPECT_EQ(end, 0);
            png->close();
        }
        // The temporary file must be gone in both cases, whether it took the place of f.png or was
        // given up.
        EXPECT_FALSE(fs::exists(path("f.png.new")));
    }
}

TEST_F(Output_Formats_Test, PngRefusesRowsOutsideTheImageRowsOutOfOrderAndOtherKindsOfPng)
{
    std::unique_ptr<Output_File_Handle> png = new_png_handle();
    struct Band {
        int first, end;
    };
    // The bands are an empty one, a reversed one, one ending at 7 in an image of height 6, and one
    // starting before row 0.
    for (const Band band : {Band{3, 3}, Band{4, 3}, Band{0, 7}, Band{-1, 2}}) {
        int w = 2, h = 6;
        png->Y_Origin = band.first;
        png->End_Row = band.end;
        EXPECT_EQ(png->open(path("g.png"), w, h, 0, OUTPUT_MODE_WRITE), 0)
            << band.first << " to " << band.end;
        EXPECT_FALSE(png->is_open());
    }
    int w = 2, h = 6;
    png->Y_Origin = 0;
    png->End_Row = 2;
    ASSERT_EQ(png->open(path("g.png"), w, h, 0, OUTPUT_MODE_WRITE), 1);
    std::vector<Colour> row(2);
    // Row 0 is due first. After this refusal close must also return 0, so a caller that looks just
    // at close still learns of the failure.
    EXPECT_EQ(png->write_line(row.data(), 1), 0) << "a row out of order";
    EXPECT_EQ(png->close(), 0);
    write_bytes("h.png", "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png->open(path("h.png"), w, h, 0, OUTPUT_MODE_READ), 0) << "signature only";
    EXPECT_EQ(png->open(path("missing.png"), w, h, 0, OUTPUT_MODE_READ), 0);
}

// The image data of a PNG, inflated: each row's filter byte and its filtered bytes.
std::string inflated_image_data(const std::string& file)
{
    std::string compressed;
    // Chunks start after the 8-byte signature. Each has a 4-byte length, high byte first, a 4-byte
    // type, the data and a 4-byte checksum, hence the step of 12 + length. The IDAT parts are
    // joined because together they form one zlib stream.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        // Without the cast, a byte of 0x80 or more could be negative where char is signed and
        // spoil the length.
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(file[at + k]); };
        const std::size_t length = (std::size_t{byte(0)} << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        if (file.compare(at + 4, 4, "IDAT") == 0) compressed += file.substr(at + 8, length);
        at += 12 + length;
    }
    std::string out(1 << 16, '\0');
    // uncompress takes the room available in size and puts the real length there, to which out is
    // then cut.
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
              Z_OK);
    out.resize(size);
    return out;
}

// Rows made for each filter come back through libpng exactly, and each filter is chosen
// for its row: noise (none), a ramp along the row (sub), a copy of the row above (up), a
// plane rising to the right and down, whose first pixel only sub predicts badly (sub,
// then Paeth), and the mean of the left and upper bytes (average).
TEST_F(Output_Formats_Test, PngRowsUseEveryFilterAndDecodeExactly)
{
    constexpr int W = 16, ROWS = 6;
    // These are the PNG filter codes: 0 none, 1 sub, 2 up, 3 average, 4 Paeth.
    const int filters[ROWS] = {0, 1, 2, 1, 4, 3};
    std::vector<unsigned char> pixels(ROWS * W * 3);
    unsigned state = 12345;
    const auto at = [&](int r, int i) -> unsigned char& {
        return pixels[static_cast<std::size_t>(r * W * 3 + i)];
    };
    for (int i = 0; i < W * 3; ++i) {
        // A fixed start value gives the same noise on every run, and unsigned arithmetic wraps
        // without undefined behaviour.
        state = state * 1103515245u + 12345u;
        at(0, i) = static_cast<unsigned char>(state >> 16);
        // i / 3 is the pixel, so its three channels are equal. From pixel 12 the value passes 255
        // and wraps, 260 becoming 4, but filters work modulo 256 and sub still sees a step of 5.
        at(1, i) = static_cast<unsigned char>(200 + 5 * (i / 3));
        at(2, i) = at(1, i);
        at(3, i) = static_cast<unsigned char>(40 + 10 * (i / 3));
        // This is row 3 plus 20. After the first pixel sub and Paeth both leave 10; at the first
        // pixel sub has no left neighbour and leaves 60, while Paeth takes the 40 above and leaves
        // 20.
        at(4, i) = static_cast<unsigned char>(60 + 10 * (i / 3));
    }
    // Each byte uses the one 3 places before it, so i must rise. The first pixel is 60 / 2 = 30
    // and the second (30 + 70) / 2 = 50, which the average filter predicts exactly.
    for (int i = 0; i < W * 3; ++i)
        at(5, i) = static_cast<unsigned char>(((i >= 3 ? at(5, i - 3) : 0) + at(4, i)) / 2);
    std::unique_ptr<Output_File_Handle> png = new_png_handle();
    int w = W, h = ROWS;
    ASSERT_EQ(png->open(path("i.png"), w, h, 0, OUTPUT_MODE_WRITE), 1);
    for (int r = 0; r < ROWS; ++r) {
        std::vector<Colour> row(W);
        for (int x = 0; x < W; ++x)
            row[x] = {at(r, 3 * x) / 255.0, at(r, 3 * x + 1) / 255.0, at(r, 3 * x + 2) / 255.0, 0.0};
        ASSERT_EQ(png->write_line(row.data(), r), 1);
    }
    ASSERT_EQ(png->close(), 1);

    const std::string data = inflated_image_data(bytes("i.png"));
    ASSERT_EQ(data.size(), static_cast<std::size_t>(ROWS * (1 + W * 3)));
    // A row is one filter byte and 48 pixel bytes, so the filter of row r is at 49 * r.
    for (int r = 0; r < ROWS; ++r) EXPECT_EQ(data[r * (1 + W * 3)], filters[r]) << "the filter of row " << r;

    ASSERT_EQ(png->open(path("i.png"), w, h, 0, OUTPUT_MODE_READ), 1);
    std::vector<Colour> row(W);
    int number = -1;
    for (int r = 0; r < ROWS; ++r) {
        ASSERT_EQ(png->read_line(row.data(), number), 1);
        for (int x = 0; x < W; ++x) {
            // Compared without a tolerance: the stored byte divided by 255 must give the very
            // number that was written.
            EXPECT_EQ(row[x].red, at(r, 3 * x) / 255.0) << r << ", " << x;
            EXPECT_EQ(row[x].blue, at(r, 3 * x + 2) / 255.0) << r << ", " << x;
        }
    }
    // The image is complete after six rows, so the next read is a clean end.
    EXPECT_EQ(png->read_line(row.data(), number), 0);
    png->close();
}

}  // namespace
}  // namespace zorvex
