/*
 * These tests pin down the text of the statistics panel and the start banner, byte for byte, by
 * pointing a report stream at memory and comparing what was written. The fixture's tests set the
 * global Options, Statistics and Run, then call report(), so the fixture puts options and Run back
 * to a known state around each test. Expected lines are built from the same frame helpers, in
 * which a bordered line is 74 bytes wide. The last two tests need no fixture and drive
 * print_framed and show_banner directly.
 */
#include "control/statistics_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/option_record.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "control/driver.h"
#include "control/option_defaults.h"
#include "render/frame.h"
#include "unit/control/stream_capture.h"

namespace zorvex {
namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newline and adds no entry after a final one, so a blank first line shows
    // up as "" while the text's last newline leaves no trace.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A panel line as it must appear in a file: the borders in code page 437.
std::string framed(const std::string& text)
{
    std::string padded = text;
    // resize cuts as well as pads: text over 72 bytes loses its tail, so the result is 74 bytes
    // with its borders whatever the input.
    padded.resize(72, ' ');
    return "\xBA" + padded + "\xBA";
}

// Each border character is a single byte, so size() counts columns: 1 + 72 + 1 = 74.
const std::string TOP_RULE = "\xC9" + std::string(72, '\xCD') + "\xBB";
const std::string SEPARATOR = "\xBA" + std::string(72, '\xC4') + "\xBA";
const std::string BOTTOM_RULE = "\xC8" + std::string(72, '\xCD') + "\xBC";

class Statistics_Report_Test : public ::testing::Test {
   protected:
    void SetUp() override
    {
        init_option_defaults();
        zorvex::Run = Run_Record{};
        // A start time marks the render as begun; with a plain Run_Record the report has no time
        // line, as the partial image test checks at its end.
        zorvex::Run.Start_Time = std::chrono::steady_clock::now();
    }
    // Run is global, so a start time left behind would reach whatever test runs next in this
    // process.
    void TearDown() override { zorvex::Run = Run_Record{}; }

    std::string report()
    {
        // The capture lives for one call: the text is copied out before the destructor restores
        // the stream, so a second report() in a test returns just its own output.
        Stream_Capture out(Streams.Output);
        report_statistics();
        return out.text();
    }
};

TEST_F(Statistics_Report_Test, CompleteRenderOfSpheres)
{
    Options.Input_File_Name = "balls.zorv";
    Options.Image_Width = 4;
    Options.Image_Height = 2;
    Statistics.Rays_Calculated = 12;
    // Equal to 4 x 2, a complete image, so the expected panel has no partial image line.
    Statistics.Pixels_Calculated = 8;
    Statistics.Pixels_Supersampled = 1;
    Statistics.Sphere_Tests = 12;
    Statistics.Sphere_Tests_Succeeded = 3;
    Statistics.Reflected_Rays_Traced = 2;
    // 3725 = 1 x 3600 + 2 x 60 + 5, hence 1 hour, 2 minutes and 5.00 seconds below.
    zorvex::Run.Elapsed_Seconds = 3725;

    const std::vector<std::string> expected = {
        "",
        TOP_RULE,
        framed("  Zorvex Raytracer Ver 2.2.ibmbc"),
        SEPARATOR,
        framed("  balls.zorv statistics"),
        SEPARATOR,
        framed(" Image Resolution 4 pixels wide x 2 pixels high"),
        framed(" # Rays Calculated     :          12"),
        framed(" # Pixels Calculated   :           8"),
        framed(" # Pixels Supersampled :           1"),
        SEPARATOR,
        framed("   Ray -\xAF Shape Intersection Tests"),
        framed("   Type             Tests    Succeeded   Percentage"),
        SEPARATOR,
        framed("  Sphere               12           3       25.00"),
        SEPARATOR,
        SEPARATOR,
        framed("  Reflected Rays          :           2"),
        SEPARATOR,
        framed("  Rendering Time          :       1 hours  2 minutes 5.00 seconds"),
        BOTTOM_RULE,
    };
    EXPECT_EQ(lines_of(report()), expected);
}

// Each kind's line names it and shows its own two counters, in the report's fixed order
// (whatever the order the counters are filled in), and a kind without tests has no line.
TEST_F(Statistics_Report_Test, ShapeLinesInTheirFixedOrder)
{
    using S = Statistics_Record;
    // Pointers to members let one loop fill all the pairs. The counts differ from row to row, so a
    // line that read another kind's counter would show the wrong number. With one success each,
    // the percentage is 100 / count: 7 tests give 14.29.
    const struct {
        long S::*tests;
        long S::*succeeded;
        long count;
    } filled[] = {
        {&S::Clips_Tests, &S::Clips_Tests_Succeeded, 13},
        {&S::Height_Field_Tests, &S::Height_Field_Hits, 12},
        {&S::Bezier_Tests, &S::Bezier_Tests_Succeeded, 11},
        {&S::Poly_Tests, &S::Poly_Tests_Succeeded, 10},
        {&S::Disc_Tests, &S::Disc_Tests_Succeeded, 9},
        {&S::Cone_Tests, &S::Cone_Tests_Succeeded, 8},
        {&S::Box_Tests, &S::Box_Tests_Succeeded, 7},
        {&S::Quadric_Tests, &S::Quadric_Tests_Succeeded, 5},
        {&S::Triangle_Tests, &S::Triangle_Tests_Succeeded, 4},
        {&S::Plane_Tests, &S::Plane_Tests_Succeeded, 3},
        {&S::Sphere_Tests, &S::Sphere_Tests_Succeeded, 2},
    };
    for (const auto& counters : filled) {
        Statistics.*counters.tests = counters.count;
        Statistics.*counters.succeeded = 1;
    }
    // The blob and the bounds had no tests: successes alone make no line.
    Statistics.Blob_Tests_Succeeded = 6;
    Statistics.Bounds_Tests_Succeeded = 6;

    const std::vector<std::string> expected = {
        framed("  Sphere                2           1       50.00"),
        framed("  Plane                 3           1       33.33"),
        framed("  Triangle              4           1       25.00"),
        framed("  Quadric               5           1       20.00"),
        framed("  Box                   7           1       14.29"),
        framed("  Cone\\Cyl.             8           1       12.50"),
        framed("  Disc                  9           1       11.11"),
        framed("  Quartic\\Poly         10           1       10.00"),
        framed("  Bezier Patch         11           1        9.09"),
        framed("  Height Fld           12           1        8.33"),
        framed("  Clips                13           1        7.69"),
        SEPARATOR,
    };
    const std::vector<std::string> all = lines_of(report());
    const auto first = std::find(all.begin(), all.end(), expected.front());
    // If the sphere line is missing, first equals end() and the distance is 0; the test must stop
    // here, before the range below runs past the end.
    ASSERT_LE(expected.size(), static_cast<std::size_t>(all.end() - first));
    // The slice must match without gaps and end in the separator, so an extra blob or bounds line
    // among these rows or after them fails the test.
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(expected.size())), expected);
}

TEST_F(Statistics_Report_Test, EveryCounterLineIsSeventyFourColumns)
{
    // The name has 105 characters; after the two leading spaces only 70 fit in the panel.
    Options.Input_File_Name = std::string(100, 'n') + ".zorv";
    long value = 1;
    // Every summed counter gets its own nonzero value, a multiple of 1000003, so wide numbers test
    // the columns too.
    for (Statistics_Counter counter : SUMMED_STATISTICS) Statistics.*counter = value++ * 1000003;
    // 1e9 seconds come to 277777 hours, 46 minutes and 40 seconds, which stretches the hours
    // field.
    zorvex::Run.Elapsed_Seconds = 1e9;
    const std::vector<std::string> lines = lines_of(report());
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines[0], "");
    // Starts at 1 because the first line is the blank one above the frame.
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 74u) << lines[i];
    EXPECT_EQ(lines[4], framed("  " + std::string(70, 'n')));
}

TEST_F(Statistics_Report_Test, PartialImageAndTimeLines)
{
    Options.Image_Width = 10;
    Options.Image_Height = 10;
    // One pixel short of 10 x 10, which is enough to make the image partial.
    Statistics.Pixels_Calculated = 99;
    // Early exit: the time is taken up to now from the start of the render.
    zorvex::Run.Start_Time = std::chrono::steady_clock::now() - std::chrono::seconds(3725);
    std::string text = report();
    EXPECT_NE(text.find(framed("  Partial Image Rendered")), std::string::npos);
    // The match stops before the seconds, since a little real time passes between setting the
    // start and printing.
    EXPECT_NE(text.find("  Rendering Time          :       1 hours  2 minutes "), std::string::npos);

    // A whole image rendered in a fiftieth of a second: its time, not "1.00" or nothing.
    Statistics.Pixels_Calculated = 100;
    // Start_Time still lies over an hour back, so 0.02 in the output shows that a recorded elapsed
    // time takes precedence over the clock.
    zorvex::Run.Elapsed_Seconds = 0.02;
    text = report();
    EXPECT_EQ(text.find("Partial"), std::string::npos);
    EXPECT_NE(text.find(framed("  Rendering Time          :       0 hours  0 minutes 0.02 seconds")),
              std::string::npos);

    // No line before the render started.
    zorvex::Run = Run_Record{};
    EXPECT_EQ(report().find("Rendering Time"), std::string::npos);
}

TEST_F(Statistics_Report_Test, StatusFileReceivesTheReportInsteadOfStdout)
{
    // The process id keeps test processes running side by side from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zorvex-status-" + std::to_string(getpid()))).string();
    // The temporary stream closes at the end of this statement, so the old line is on disk before
    // the report opens the file.
    std::ofstream(path) << "Line 7.\n";
    Options.Option_Flags |= OPT_STATUS_FILE;
    Options.Status_File_Name = path;
    zorvex::Run.Elapsed_Seconds = 0;
    EXPECT_EQ(report(), "");
    const std::string in_file = (std::stringstream() << std::ifstream(path).rdbuf()).str();
    std::filesystem::remove(path);
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(in_file.rfind("\n" + TOP_RULE + "\n", 0), 0u);
    EXPECT_EQ(in_file.find("Line 7."), std::string::npos);
    // 75 is the 74 columns of the bottom rule plus its newline.
    EXPECT_EQ(in_file.substr(in_file.size() - 75), BOTTOM_RULE + "\n");
}

TEST(Print_Framed, TextIsCutOrPaddedToTheBorder)
{
    Stream_Capture out(Streams.Output);
    print_framed(Streams.Output, "%s", "");
    print_framed(Streams.Output, "%s|", std::string(71, 'a').c_str());
    // The formatted text is 82 characters, 80 letters and "42"; the cut applies after formatting,
    // so the number disappears.
    print_framed(Streams.Output, "%s%d", std::string(80, 'b').c_str(), 42);
    EXPECT_EQ(out.text(), framed("") + "\n" + framed(std::string(71, 'a') + "|") + "\n" +
                              framed(std::string(72, 'b')) + "\n");
}

TEST(Banner, FramedPanelOnTheErrorStream)
{
    Stream_Capture err(Streams.Error);
    show_banner();
    const std::string text = err.text();
    // The banner opens with a line holding one space; those two bytes are checked here and then
    // skipped, so that lines[0] is the top rule.
    ASSERT_EQ(text.rfind(" \n", 0), 0u);
    const std::vector<std::string> lines = lines_of(text.substr(2));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], TOP_RULE);
    EXPECT_EQ(lines[1], framed("  Zorvex Raytracer Ver 2.2.ibmbc"));
    EXPECT_EQ(lines[2], framed(""));
    EXPECT_EQ(lines.back(), BOTTOM_RULE);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 74u) << line;
    EXPECT_NE(text.find("Zorvex authors"), std::string::npos);
}

}  // namespace
}  // namespace zorvex
