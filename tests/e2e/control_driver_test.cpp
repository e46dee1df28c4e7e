// Whole runs of the program: the main sequence, its output file and status file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

// Runs the whole program in a scratch directory and judges it from outside by its exit status, its
// two output streams and the files it leaves behind. The options echo and the statistics are
// expected on standard output, while the banner, progress words and error messages are expected on
// the error stream, so a message moved from one to the other fails here. The successful runs use
// one sphere scene at 8 x 6 pixels, which keeps them quick and makes the expected counts easy to
// work out. Tests that loop over cases make a new directory for each pass, so no file from one run
// can affect the next.
const std::string SCENE = "+I" + fixture("control/sphere.zorv");
// The edges of the report box as single code page bytes: a corner, 72 bars, a corner and a
// newline, 75 bytes in all. A run that drew its boxes in UTF-8 would match neither rule.
const std::string TOP_RULE = "\xC9" + std::string(72, '\xCD') + "\xBB\n";
const std::string BOTTOM_RULE = "\xC8" + std::string(72, '\xCD') + "\xBC\n";

TEST(Control_Driver, NoArgumentsShowsBannerAndUsageThenStops)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(dir, {});
    EXPECT_EQ(result.status, 1);
    // Searching backwards from position 0 can only match at position 0, so this is a test that the
    // stream starts with the text.
    EXPECT_EQ(result.err.rfind(" \n" + TOP_RULE, 0), 0u);
    // The whole of standard output is compared, so adding or rewording an option in the usage text
    // means changing this string too.
    EXPECT_EQ(result.out,
              "\nUsage: ZORVEX  [+/-] Option1 [+/-] Option2 ..."
              "\n  Example: +L\\zorvex\\include +Iscene.zorv +Oscene.tga +W320 +H200"
              "\n  Example: +Iscene.zorv +Oscene.tga +W160 +H200 +V -D +X "
              "\n"
              "\n[ Paused for keypress... ]\n"
              "\n\n\n\n\n Options:"
              "\n    Dxy = display in format x, using palette option y"
              "\n    V   = verbose messages on"
              "\n    P  = pause before exit"
              "\n    X  = enable early exit by key hit"
              "\n    Fx = write output file in format x"
              "\n         FT - Uncompressed Targa-24  |  FD - MFT/QRT Dump  | FR - RGB Raw Files"
              "\n    C  = continue aborted trace"
              "\n    Qx = image quality 0=rough, 9=full"
              "\n    A0.x = perform antialiasing"
              "\n    Bxxx = Use xxx KB for output file buffer"
              "\n    Jx.x = set aa-jitter amount"
              "\n    Kx.x = set frame clocK to x.x"
              "\n    MBxxx = use slabs if more than xxx objects"
              "\n    MSxxx = set max symbol table size to xxx"
              "\n    MVx.x = set compability to version x.x"
              "\n    MTn  = render with n threads (MT0: every CPU)"
              "\n    Rn   = set aa-depth (use n X n rays/pixel)"
              "\n    SRxx = start at row xxx         |  SR0.xx start row at x% of screen"
              "\n    ERxx = end   at row xxx         |  ER0.xx end   row at x% of screen"
              "\n    SCxx = start at col xxx         |  SC0.xx start col at x% of screen"
              "\n    ECxx = end   at col xxx         |  EC0.xx end   col at x% of screen"
              "\n    I<filename> = input file name   |  O<filename> = output file name"
              "\n    L<pathname> = library path prefix"
              "\n    ? = track amd display pixel count for long, complex renders "
              "\n[ Paused for keypress... ]");
    EXPECT_EQ(dir.file_count(), 0u);
}

TEST(Control_Driver, DefaultRunWritesDataTgaAndTheStatistics)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(dir, {SCENE, "+W8", "+H6"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The echo must come first on standard output. It shows the values in effect when only the
    // size is given, including the last row, 6, which follows from the height.
    EXPECT_EQ(
        result.out.rfind("\nZorvex Options in effect: +ft +mb25 +mt0 -q9 -w8 -h6 -s1 -e6\n-k0.000 -mv2.0 -i" +
                             fixture("control/sphere.zorv") + " -odata.tga \n",
                         0),
        0u)
        << result.out;
    EXPECT_TRUE(contains(result.err, "Parsing...")) << result.err;
    // An 18 byte header and three bytes per pixel: 18 + 8 x 6 x 3 = 162 bytes.
    EXPECT_EQ(dir.read("data.tga").size(), 18u + 8 * 6 * 3);
    EXPECT_TRUE(contains(result.out, "\n" + TOP_RULE));
    EXPECT_TRUE(contains(result.out, " Image Resolution 8 pixels wide x 6 pixels high"));
    EXPECT_TRUE(contains(result.out, " # Pixels Calculated   :          48"));
    EXPECT_FALSE(contains(result.out, "Partial Image Rendered"));
    // The closing rule must be the very last output, so nothing may be printed after the report.
    EXPECT_EQ(result.out.substr(result.out.size() - BOTTOM_RULE.size()), BOTTOM_RULE);
}

TEST(Control_Driver, DiskOutputOffWritesNoFileButTracesTheImage)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(dir, {"-F", SCENE, "+W8", "+H6"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Compared with the default run, both +ft and the -o name are gone from the echo.
    EXPECT_TRUE(
        contains(result.out, "\nZorvex Options in effect: +mb25 +mt0 -q9 -w8 -h6 -s1 -e6\n-k0.000 -mv2.0 -i" +
                                 fixture("control/sphere.zorv") + " \n"))
        << result.out;
    EXPECT_TRUE(contains(result.out, " # Pixels Calculated   :          48"));
    EXPECT_EQ(dir.file_count(), 0u);
}

TEST(Control_Driver, ContinueWithoutAPartialFileStartsANewOne)
{
    Scratch_Dir dir;
    // The directory is new, so there is no data.tga to continue. The run must report that and
    // still succeed with a full image.
    const Run_Result result = run_zorvex(dir, {"+C", SCENE, "+W8", "+H6"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(
        contains(result.err, "Error opening continue trace output file\nOpening new output file data.tga.\n"))
        << result.err;
    EXPECT_EQ(dir.read("data.tga").size(), 18u + 8 * 6 * 3);
    EXPECT_TRUE(contains(result.out, " # Pixels Calculated   :          48"));
    EXPECT_FALSE(contains(result.out, "Partial Image Rendered"));
}

TEST(Control_Driver, ContinuedFileGivesTheImageSize)
{
    Scratch_Dir dir;
    ASSERT_EQ(run_zorvex(dir, {SCENE, "+W8", "+H6", "+Opic.tga"}).status, 0);
    // Read before the second run, which opens the same file name.
    const std::string first = dir.read("pic.tga");
    // The options ask for a larger image and a column range beyond the file's width.
    const Run_Result result = run_zorvex(dir, {"+C", SCENE, "+W40", "+H30", "+EC35", "+Opic.tga"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The size stored in the file wins over +W40 +H30, and the end column 35 must not cause an
    // error although the file has only 8 columns.
    EXPECT_TRUE(contains(result.out, " Image Resolution 8 pixels wide x 6 pixels high")) << result.out;
    // The picture was already complete, so continuing it must leave the same bytes.
    EXPECT_EQ(dir.read("pic.tga"), first);
}

TEST(Control_Driver, StatusFileHoldsTheReportThenDoneTracing)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(dir, {"+@", SCENE, "+W8", "+H6"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "Zorvex Options in effect: +@ZORVSTAT.OUT +ft "));
    // With a status file the report leaves standard output, but the options echo stays there.
    EXPECT_FALSE(contains(result.out, TOP_RULE));
    const std::string status = dir.read("ZORVSTAT.OUT");
    EXPECT_EQ(status.rfind("\n" + TOP_RULE, 0), 0u) << status;
    EXPECT_TRUE(contains(status, "sphere.zorv statistics"));
    EXPECT_TRUE(contains(status, " # Pixels Calculated   :          48"));
    // "Done Tracing" and its newline are 13 bytes, so the last 75 + 13 = 88 bytes of the file are
    // compared.
    EXPECT_EQ(status.substr(status.size() - BOTTOM_RULE.size() - 13), BOTTOM_RULE + "Done Tracing\n");
}

struct Failure_Case {
    std::vector<std::string> args;
    std::string message;  // the end of the error stream
};

TEST(Control_Driver, FatalErrorsStopWithStatusOneAndNoImage)
{
    const Failure_Case cases[] = {
        {{SCENE, "+FX"}, "Unrecognized output file format x\n"},
        {{SCENE, "+W70000"}, "Illegal +W switch setting\n"},
        {{SCENE, "-F", "+W70000"}, "Illegal +W switch setting\n"},
        {{SCENE, "+H0"}, "Illegal +H switch setting\n"},
        // Straight after the banner: no scene file is open, so no "Error in file" header.
        {{SCENE, "+Q12"}, BOTTOM_RULE + "Illegal +Q switch setting\n"},
        {{"+Inothere.zorv"}, "Cannot open input file\n"},
        // A directory (as a FIFO or a device) is no scene.
        {{"+I" + fixture("control")}, fixture("control") + " is not a regular file\n"},
        {{"+I" + fixture("control/empty.zorv")}, "No objects in scene"},
        {{SCENE, "+Omissing/dir/out.tga"},
         "Error opening output file missing/dir/out.tga: No such file or directory\n"},
        {{SCENE, "+I" + std::string(151, 'n')},
         "File name too long (more than 150 characters): " + std::string(151, 'n') + "\n"},
    };
    for (const Failure_Case& c : cases) {
        Scratch_Dir dir;
        const Run_Result result = run_zorvex(dir, c.args);
        EXPECT_EQ(result.status, 1) << c.message;
        // Stops here if the stream is too short, because the unsigned subtraction below would wrap
        // round and substr would throw.
        ASSERT_GE(result.err.size(), c.message.size()) << result.err;
        EXPECT_EQ(result.err.substr(result.err.size() - c.message.size()), c.message) << result.err;
        // Also holds for the scene without objects, which can only be refused once it has been
        // read: no image file may exist by then.
        EXPECT_EQ(dir.file_count(), 0u) << c.message;
    }
}

TEST(Control_Driver, FailedWritesAreErrors)
{
    // Writes to this device fail as if the disk were full, which is what the test relies on.
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    // Without +B the first row's flush fails; with +B64 every row fits the buffer and
    // closing the file fails. Either way the message comes once, last, and no statistics
    // follow.
    for (const std::string buffer : {"", "+B64"}) {
        SCOPED_TRACE(buffer);
        Scratch_Dir dir;
        // The image takes 18 + 144 = 162 bytes, far below the 64 KB that +B64 asks for, so with
        // that option nothing is written until the close.
        std::vector<std::string> args = {SCENE, "+W8", "+H6", "+O/dev/full"};
        if (!buffer.empty()) args.push_back(buffer);
        const Run_Result result = run_zorvex(dir, args);
        EXPECT_EQ(result.status, 1);
        const std::string ending = "Parsing...\nPreprocessing...\nError writing output file\n";
        ASSERT_GE(result.err.size(), ending.size()) << result.err;
        EXPECT_EQ(result.err.substr(result.err.size() - ending.size()), ending) << result.err;
        EXPECT_FALSE(contains(result.out, "statistics")) << result.out;
    }
}

}  // namespace
}  // namespace zorvex_e2e

// The sanitizers reserve more address space than any small limit allows, so this run is
// made only in builds without them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace zorvex_e2e {
namespace {

TEST(Control_Driver, RunningOutOfMemoryIsAnErrorNotACrash)
{
    Scratch_Dir dir;
    // An area light of 2048 x 2048 samples needs a grid of 128 MB.
    dir.write("big.zorv",
              "light_source { <0,0,0> colour red 1 area_light <1,0,0>, <0,1,0>, 2048, 2048 }\n"
              "sphere { <0,0,5>, 1 }\n");
    // The limit is 64 x 2^20 bytes, half of what the grid needs, so that allocation cannot
    // succeed.
    const Run_Result result = run_zorvex_with_memory_limit(dir, {"+Ibig.zorv", "-F"}, 64ul << 20);
    // An uncaught std::bad_alloc would abort the program and show up here as a signal.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("\nOut of memory.\n"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zorvex_e2e
#endif
