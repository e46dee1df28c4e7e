// The output formats other than Targa: dump (+FD), raw (+FR) and PNG (+FP), their bytes,
// their continued renders and the errors of writing them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/png_file.h"
#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

const std::string BACKGROUND_SCENE = "+I" + fixture("render/background.zorv");
const std::string SPHERE_SCENE = "+I" + fixture("render/sphere.zorv");

std::string repeated(std::size_t count, char byte)
{
    return std::string(count, byte);
}

// A dump record of a row of the red background: number, red, green, blue planes.
std::string red_record(int number, int width)
{
    std::string record{static_cast<char>(number & 0xFF), static_cast<char>(number >> 8)};
    return record + repeated(width, '\xFF') + repeated(2 * width, '\0');
}

TEST(Render_Formats, DumpAndRawBytesOfABackgroundImage)
{
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    };
    const Case cases[] = {
        {"dump, default name",
         {"+FD", "+W4", "+H3"},
         {{"data.dis", std::string("\4\0\3\0", 4) + red_record(0, 4) + red_record(1, 4) + red_record(2, 4)}}},
        {"dump from row 3: the records carry the image rows",
         {"+FD", "+W2", "+H4", "+SR3"},
         {{"data.dis", std::string("\2\0\4\0", 4) + red_record(2, 2) + red_record(3, 2)}}},
        {"dump with a buffer",
         {"+FD", "+W3", "+H1", "+B1"},
         {{"data.dis", std::string("\3\0\1\0", 4) + red_record(0, 3)}}},
        {"raw, default names",
         {"+FR", "+W4", "+H3"},
         {{"data.r8", repeated(12, '\xFF')},
          {"data.g8", repeated(12, '\0')},
          {"data.b8", repeated(12, '\0')}}},
        {"raw named, antialiased",
         {"+FR", "+W2", "+H2", "+A0.0", "+Opic"},
         {{"pic.r8", repeated(4, '\xFF')}, {"pic.g8", repeated(4, '\0')}, {"pic.b8", repeated(4, '\0')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Dir dir;
        std::vector<std::string> args = c.options;
        args.push_back(BACKGROUND_SCENE);
        const Run_Result result = run_zorvex(dir, args);
        EXPECT_EQ(result.status, 0) << result.err;
        for (const auto& [name, bytes] : c.files) EXPECT_EQ(dir.read(name), bytes) << name;
    }
}

TEST(Render_Formats, A320By200RenderWritesTheFileSizesOfItsFormat)
{
    Scratch_Dir dir;
    ASSERT_EQ(run_zorvex(dir, {"+FD", "+W320", "+H200", SPHERE_SCENE}).status, 0);
    ASSERT_EQ(run_zorvex(dir, {"+FR", "+W320", "+H200", SPHERE_SCENE}).status, 0);
    // 4 + 200 x (2 + 3 x 320) and 320 x 200.
    EXPECT_EQ(dir.read("data.dis").size(), 192404u);
    for (const char* name : {"data.r8", "data.g8", "data.b8"})
        EXPECT_EQ(dir.read(name).size(), 64000u) << name;
    // The record of row 199 begins 199 records after the header; its first pixel is
    // background (red), and the raw files hold the same bytes as the dump's planes.
    const std::string dump = dir.read("data.dis");
    const std::size_t last = 4 + 199 * 962;
    EXPECT_EQ(dump.substr(last, 3), std::string("\xC7\0\xFF", 3));
    EXPECT_EQ(dump.substr(last + 2, 320), dir.read("data.r8").substr(199 * 320));
    EXPECT_EQ(dump.substr(last + 2 + 320, 320), dir.read("data.g8").substr(199 * 320));
    EXPECT_EQ(dump.substr(last + 2 + 640, 320), dir.read("data.b8").substr(199 * 320));
}

TEST(Render_Formats, APngHoldsThePixelsOfTheTargaOfTheSameRender)
{
    struct Case {
        const char* what;
        std::vector<std::string> options;
        int first_row, rows;
    };
    const Case cases[] = {
        {"whole image, antialiased", {"+W40", "+H30", "+A0.3"}, 0, 30},
        {"rows 11 to 20 only", {"+W40", "+H30", "+SR11", "+ER20"}, 10, 10},
        {"with a buffer", {"+W40", "+H30", "+B1"}, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Dir dir;
        std::vector<std::string> args = c.options;
        args.push_back(SPHERE_SCENE);
        ASSERT_EQ(run_zorvex(dir, args).status, 0);
        args.push_back("+FP");
        const Run_Result result = run_zorvex(dir, args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(contains(result.out, "+fp ")) << result.out;
        const std::string targa = dir.read("data.tga");
        const Png_Picture png = decode_png(dir.read("data.png"));
        ASSERT_TRUE(png.decoded);
        EXPECT_TRUE(png.ends_with_iend);
        EXPECT_EQ(png.width, 40);
        EXPECT_EQ(png.height, c.rows);
        EXPECT_EQ(png.rows_text, std::to_string(c.first_row) + " 30");
        ASSERT_EQ(targa.size(), 18u + c.rows * 40 * 3);
        EXPECT_TRUE(png.rgb == targa_rgb(targa));
        // A sphere and a red background: both kinds of pixel are there.
        EXPECT_NE(png.rgb.find(std::string("\xFF\0\0", 3)), std::string::npos);
    }
}

// One output format as the continue tests see it: its files, how a stopped render leaves
// them, and whether the continued files are those of the uninterrupted render.
struct Format {
    const char* letter;
    const char* output_name;
    std::vector<std::string> files;
    // Leaves in dir what a render stopped after `rows` whole rows leaves, `cut` bytes of
    // the next row kept, from the complete files (same order as files).
    std::function<void(const Scratch_Dir& dir, const std::vector<std::string>& complete, int rows,
                       std::size_t cut, int first_row)>
        stop;
};

constexpr int W = 8, H = 6;

std::vector<Format> formats()
{
    const std::size_t targa_row = W * 3, dump_record = 2 + W * 3;
    return {
        {"+FT",
         "+Opart.tga",
         {"part.tga"},
         [=](const Scratch_Dir& dir, const std::vector<std::string>& complete, int rows, std::size_t cut,
             int) { dir.write("part.tga", complete[0].substr(0, 18 + rows * targa_row + cut)); }},
        {"+FD",
         "+Opart.dis",
         {"part.dis"},
         [=](const Scratch_Dir& dir, const std::vector<std::string>& complete, int rows, std::size_t cut,
             int) { dir.write("part.dis", complete[0].substr(0, 4 + rows * dump_record + cut)); }},
        // The three files of a killed render differ in length: the green and blue ones
        // hold whole rows more; each is cut back to the red file's whole rows.
        {"+FR",
         "+Opart",
         {"part.r8", "part.g8", "part.b8"},
         [=](const Scratch_Dir& dir, const std::vector<std::string>& complete, int rows, std::size_t cut,
             int) {
             dir.write("part.r8", complete[0].substr(0, rows * W + cut));
             dir.write("part.g8", complete[1].substr(0, (rows + 1) * W));
             dir.write("part.b8", complete[2].substr(0, (rows + 1) * W + cut));
         }},
        {"+FP",
         "+Opart.png",
         {"part.png"},
         [=](const Scratch_Dir& dir, const std::vector<std::string>& complete, int rows, std::size_t cut,
             int first_row) {
             const Png_Picture whole = decode_png(complete[0]);
             dir.write("part.png", png_as_killed(W, whole.height, first_row, H, whole.rgb, rows, cut));
         }},
    };
}

// The files are the uninterrupted render's, byte for byte (a PNG's compressed stream too:
// its rows are flushed one by one, whenever they were traced), and no temporary file is left.
void expect_same_files(const Scratch_Dir& dir, const Format& format, const std::vector<std::string>& complete)
{
    for (std::size_t i = 0; i < format.files.size(); ++i) {
        EXPECT_TRUE(dir.read(format.files[i]) == complete[i]) << format.files[i];
        EXPECT_FALSE(dir.exists(format.files[i] + ".new"));
    }
}

TEST(Render_Formats, AContinuedRenderEqualsTheUninterruptedOneInEveryFormat)
{
    struct Case {
        const char* what;
        std::string start_row;
        int first_row;
        int rows;         // whole rows the stopped render left
        std::size_t cut;  // bytes of the next row it left
        const char* message;
    };
    const Case cases[] = {
        {"stopped between rows", "+SR1", 0, 2, 0, ""},
        {"killed inside a row", "+SR1", 0, 3, 7, "Error reading aborted data file\n"},
        {"begun at row 3, killed inside its second row", "+SR3", 2, 1, 1,
         "Error reading aborted data file\n"},
        {"begun at row 3, nothing written", "+SR3", 2, 0, 0, ""},
    };
    for (const Format& format : formats()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format.letter) + ", " + c.what);
            Scratch_Dir dir;
            const std::vector<std::string> options = {
                format.letter,      c.start_row, "+W" + std::to_string(W), "+H" + std::to_string(H),
                format.output_name, SPHERE_SCENE};
            ASSERT_EQ(run_zorvex(dir, options).status, 0);
            std::vector<std::string> complete;
            for (const std::string& name : format.files) complete.push_back(dir.read(name));
            format.stop(dir, complete, c.rows, c.cut, c.first_row);

            std::vector<std::string> again = options;
            again.push_back("+C");
            const Run_Result result = run_zorvex(dir, again);
            EXPECT_EQ(result.status, 0) << result.err;
            expect_same_files(dir, format, complete);
            if (*c.message)
                EXPECT_TRUE(contains(result.err, c.message)) << result.err;
            else
                EXPECT_FALSE(contains(result.err, "Error")) << result.err;
        }
    }
}

// A continued file's header decides the image size, whatever +W and +H say; a PNG's rows
// chunk also decides which rows it holds, whatever +SR and +ER say.
TEST(Render_Formats, TheContinuedFileDecidesTheSize)
{
    struct Case {
        std::vector<std::string> first, again;
        std::string name;
    };
    const Case cases[] = {
        {{"+FD", "+W8", "+H6"}, {"+FD", "+W100", "+H100"}, "data.dis"},
        {{"+FP", "+W8", "+H6", "+SR3", "+ER5"}, {"+FP", "+W100", "+H100", "+SR1", "+ER100"}, "data.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch_Dir dir;
        std::vector<std::string> first = c.first, again = c.again;
        first.push_back(SPHERE_SCENE);
        again.insert(again.end(), {SPHERE_SCENE, "+C"});
        ASSERT_EQ(run_zorvex(dir, first).status, 0);
        const std::string complete = dir.read(c.name);
        if (c.name.ends_with(".png")) {
            // Stopped after its first row: the other two come from the rows chunk.
            const Png_Picture whole = decode_png(complete);
            ASSERT_EQ(whole.height, 3);
            dir.write(c.name, png_as_killed(8, 3, 2, 6, whole.rgb, 1, 0));
        }
        const Run_Result result = run_zorvex(dir, again);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(contains(result.out, " Image Resolution 8 pixels wide x 6 pixels high")) << result.out;
        if (c.name.ends_with(".png"))
            EXPECT_TRUE(decode_png(dir.read(c.name)).rgb == decode_png(complete).rgb);
        else
            EXPECT_TRUE(dir.read(c.name) == complete);
    }
}

TEST(Render_Formats, FilesThatCannotBeWrittenOrReadEndTheRun)
{
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::pair<std::string, std::string>> files;  // written before the run
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"dump on a full device", {"+FD", "+O/dev/full"}, {}, 1, "Error writing output file\n"},
        {"buffered dump on a full device",
         {"+FD", "+B1", "+O/dev/full"},
         {},
         1,
         "Error writing output file\n"},
        {"raw files on a full device", {"+FR", "+Ofull"}, {}, 1, "Error writing output file\n"},
        // The header chunks are flushed when the file is opened.
        {"PNG on a full device",
         {"+FP", "+O/dev/full"},
         {},
         1,
         "Error opening output file /dev/full: No space left on device\n"},
        {"raw files in a missing directory",
         {"+FR", "+Onone/pic"},
         {},
         1,
         "Error opening output file none/pic: No such file or directory\n"},
        {"PNG of no rows",
         {"+FP", "+SR5", "+ER4"},
         {},
         1,
         "Error opening output file data.png: the format cannot hold this image\n"},
        {"continued dump of width 0",
         {"+FD", "+C", "+Opic.dis"},
         {{"pic.dis", std::string("\0\0\6\0", 4)}},
         0,
         "Error opening continue trace output file\nOpening new output file pic.dis.\n"},
        {"continued PNG that is not one",
         {"+FP", "+C", "+Opic.png"},
         {{"pic.png", "not a picture"}},
         0,
         "Error opening continue trace output file\nOpening new output file pic.png.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Dir dir;
        for (const char* suffix : {".r8", ".g8", ".b8"})
            ASSERT_EQ(symlink("/dev/full", dir.file(std::string("full") + suffix).c_str()), 0);
        for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"+W8", "+H6", SPHERE_SCENE});
        const Run_Result result = run_zorvex(dir, args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_TRUE(contains(result.err, c.message)) << result.err;
    }
}

// A record numbered beyond the image ends the rows read back, like a cut one: it is cut
// off and traced again.
TEST(Render_Formats, ADumpRecordBeyondTheImageIsTracedAgain)
{
    Scratch_Dir dir;
    const std::vector<std::string> options = {"+FD", "+W8", "+H6", SPHERE_SCENE};
    ASSERT_EQ(run_zorvex(dir, options).status, 0);
    const std::string complete = dir.read("data.dis");
    std::string damaged = complete;
    damaged[4 + 3 * 26] = 6;  // the fourth record says row 6 of a 6-row image
    dir.write("data.dis", damaged);
    std::vector<std::string> again = options;
    again.push_back("+C");
    const Run_Result result = run_zorvex(dir, again);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.err, "Error reading aborted data file\n")) << result.err;
    EXPECT_TRUE(dir.read("data.dis") == complete);
}

}  // namespace
}  // namespace zorvex_e2e
