/*
 * Checks the last step between option words and rendering: the global options and frame are turned
 * into one settings record with limits, thread count and trace level resolved. Most tests go
 * through a helper that repeats the driver's order of calls, while the trace level test writes to
 * the global frame and puts it back afterwards. The final test compares the defaults in freshly
 * built records with the values printed in the user's guide, so changing a default in one place
 * alone makes it fail.
 */
#include "control/settings_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/option_record.h"
#include "control/option_defaults.h"
#include "control/option_words.h"
#include "platform/cpus.h"
#include "render/frame.h"

namespace zorvex {
namespace {

// The settings of a run with these option words, as the driver resolves them.
Render_Settings settings_of(const std::vector<std::string>& words)
{
    init_option_defaults();
    for (const std::string& word : words) apply_option_word(word);
    // Has to come after the words and before the settings are taken, since open row and column
    // ends are still -1 until then.
    resolve_row_column_limits();
    return resolve_render_settings();
}

TEST(Settings_Resolution, TheOptionsReachTheRenderSettings)
{
    const Render_Settings plain = settings_of({});
    EXPECT_EQ(plain.image_width, 100);
    EXPECT_EQ(plain.image_height, 100);
    EXPECT_EQ(plain.first_row, 0);
    EXPECT_EQ(plain.last_row, 100);
    EXPECT_EQ(plain.first_column, 0);
    EXPECT_EQ(plain.last_column, 100);
    EXPECT_FALSE(plain.antialias);
    EXPECT_TRUE(plain.jitter);
    EXPECT_EQ(plain.quality_flags, QUALITY_TABLE[9]);
    EXPECT_TRUE(plain.bounding_slabs);
    EXPECT_FALSE(plain.verbose);
    EXPECT_FALSE(plain.track_pixels);
    EXPECT_EQ(plain.max_trace_level, 5.0);
    EXPECT_EQ(plain.input_file_name, "object.zorv");

    // The first row and column count from 1 in the words and from 0 in the settings, so +SR11
    // gives 10 and +SC5 gives 4. +W40 must precede +EC0.5: the fraction is taken of the current
    // width, giving 20, where the default width of 100 would give 50.
    const Render_Settings set =
        settings_of({"+W40", "+H30", "+SR11", "+ER20", "+SC5", "+EC0.5", "+A0.1", "+J0.5", "+R2", "+Q5",
                     "-MB", "+VO", "+?", "+Iscene.zorv", "+Oout.tga"});
    EXPECT_EQ(set.image_width, 40);
    EXPECT_EQ(set.image_height, 30);
    EXPECT_EQ(set.first_row, 10);
    EXPECT_EQ(set.last_row, 20);
    EXPECT_EQ(set.first_column, 4);
    EXPECT_EQ(set.last_column, 20);
    EXPECT_TRUE(set.antialias);
    EXPECT_EQ(set.threshold, 0.1);
    EXPECT_TRUE(set.jitter);
    EXPECT_EQ(set.jitter_amount, 0.5);
    EXPECT_EQ(set.supersample_depth, 2);
    EXPECT_EQ(set.quality_flags, QUALITY_TABLE[5]);
    EXPECT_FALSE(set.bounding_slabs);
    EXPECT_TRUE(set.verbose);
    EXPECT_EQ(set.verbose_style, 'O');
    EXPECT_TRUE(set.track_pixels);
    EXPECT_EQ(set.input_file_name, "scene.zorv");
    EXPECT_EQ(set.output_file_name, "out.tga");
    EXPECT_FALSE(settings_of({"+J0"}).jitter);
}

TEST(Settings_Resolution, ThreadsAreTheNumberGivenOrEveryCpu)
{
    EXPECT_EQ(settings_of({"+MT3"}).threads, 3);
    EXPECT_EQ(settings_of({"-MT"}).threads, 1);
    // Zero, which is also the default, asks for one thread per available processor, with at least
    // one. Using the same query keeps the test independent of the machine.
    EXPECT_EQ(settings_of({"+MT0"}).threads, std::max(1, available_cpu_count()));
    EXPECT_EQ(settings_of({}).threads, std::max(1, available_cpu_count()));
}

TEST(Settings_Resolution, TheScenesTraceLevelIsLimited)
{
    struct Case {
        double stated;
        double traced;
    };
    // Values up to 1000 pass unchanged, including negative ones and fractions, and larger ones
    // become 1000. NaN is the delicate case: a plain test for greater than 1000 is false for it
    // and would let it through.
    const Case cases[] = {{-1.0, -1.0},          {0.0, 0.0},       {5.9, 5.9},
                          {1000.0, 1000.0},      {1000.5, 1000.0}, {HUGE_VAL, 1000.0},
                          {std::nan(""), 1000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stated);
        init_option_defaults();
        Frame.Max_Trace_Level = c.stated;
        EXPECT_EQ(resolve_render_settings().max_trace_level, c.traced);
    }
    // The frame is global, and another test expects its default trace level of 5.
    Frame = Frame_Record{};
}

// The cell of the Default column in the row of docs/options.md that starts with the
// option (say "`+A`").
std::string documented_default(const std::string& option)
{
    std::ifstream in(ZORVEX_SOURCE_DIR "/docs/options.md");
    std::string line;
    const std::string start = "| " + option;
    while (std::getline(in, line)) {
        // Matches at the start of the line only. The closing backtick in the option keeps a short
        // name from matching a longer one, such as `+M` and `+MB`.
        if (line.rfind(start, 0) != 0) continue;
        // The default is the second column. In a row like "| `+R` | 3 | text" the first separator
        // is at 6, so the cell begins at 9 and ends before the next separator.
        const std::size_t begin = line.find(" | ") + 3;
        return line.substr(begin, line.find(" | ", begin) - begin);
    }
    // Also the answer when the guide cannot be opened, so the comparison fails with a readable
    // text.
    return "(not documented)";
}

std::string on_off(bool on)
{
    return on ? "on" : "off";
}

// A number as the guide writes it: with one decimal, or as short as it goes.
std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}
std::string shortest(double value)
{
    char text[32];
    // Drops trailing zeros: 5.0 becomes 5 and 0.3 stays 0.3.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The "(default ...)" text that follows the statement's heading line in
// docs/scene-language.md (say "`max_trace_level n`").
std::string documented_scene_default(const std::string& statement)
{
    std::ifstream in(ZORVEX_SOURCE_DIR "/docs/scene-language.md");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = text.find(statement + ":");
    const std::string mark = "(default ";
    // If the heading is missing, at is npos and this search finds nothing either, so both results
    // can be tested together afterwards.
    const std::size_t begin = text.find(mark, at);
    if (at == std::string::npos || begin == std::string::npos) return "(not documented)";
    // The length leaves out the mark itself: with the mark at 10 and the bracket at 20, the value
    // starts at 19 and has 20 - 10 - 9 = 1 character.
    return text.substr(begin + mark.size(), text.find(')', begin) - begin - mark.size());
}

// Each default is written once, in the option record (and the frame for what the scene
// states); the user's guide must say the same.
TEST(Settings_Resolution, DefaultsAreTheDocumentedOnes)
{
    // A new record rather than the global one, which may still hold words applied by earlier
    // tests.
    const Options_Record options;
    const int flags = options.Option_Flags;
    struct Case {
        const char* option;
        std::string from_record;
    };
    const Case cases[] = {
        {"`+W`", std::to_string(options.Image_Width) + ", " + std::to_string(options.Image_Height)},
        {"`+A`", on_off(flags & OPT_ANTIALIAS) + ", " + shortest(options.Colour_Threshold)},
        {"`+R`", std::to_string(options.Supersample_Depth)},
        {"`+J`", on_off(flags & OPT_JITTER) + ", " + decimal(options.Jitter_Amount)},
        {"`+Q`", std::to_string(options.Quality_Level)},
        {"`+MB`", on_off(options.Use_Bounding_Slabs) + ", " + std::to_string(options.Bounding_Threshold)},
        {"`+MT`", "`+MT" + std::to_string(options.Render_Threads) + "`"},
        {"`+V`", on_off(flags & OPT_VERBOSE)},
        {"`+?`", on_off(options.Track_Pixels)},
        {"`+K`", decimal(options.Clock_Value)},
        {"`+MV`", decimal(options.Language_Version)},
        {"`+MS`", std::to_string(options.Max_Symbols)},
        {"`+I`", "`" + options.Input_File_Name + "`"},
    };
    for (const Case& c : cases) EXPECT_EQ(documented_default(c.option), c.from_record) << c.option;
    // Level and flags are stored separately, so their defaults have to be changed together.
    EXPECT_EQ(options.Quality_Flags, QUALITY_TABLE[options.Quality_Level]);

    const Frame_Record frame;
    EXPECT_EQ(documented_scene_default("`max_trace_level n`"), shortest(frame.Max_Trace_Level));
    EXPECT_EQ(documented_scene_default("`max_intersections n`"), std::to_string(frame.Max_Intersections));
}

}  // namespace
}  // namespace zorvex
