/*
 * Drives the option parser with words, text, files and whole command lines, then reads the
 * resulting global options or the captured error text. Words take effect in the order given,
 * starting from the defaults that the fixture restores before each test, and tables that try many
 * settings restore them again for each row. Settings that end the run do so by throwing
 * Program_Exit, which a helper turns into a status the tests can compare. A derived fixture adds a
 * scratch directory for the tests that need real files.
 */
#include "control/option_words.h"
#include "base/library_files.h"
#include "control/option_defaults.h"
#include "control/option_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "render/frame.h"
#include "unit/control/stream_capture.h"

namespace zorvex {
namespace {

// Tests built on this start from default options with the error stream captured, so they can check
// both the stored values and the exact messages.
class Options_Test : public ::testing::Test {
   protected:
    void SetUp() override { init_option_defaults(); }

    // Goes straight to the word parser, so the length and white space rules of split_option_text
    // do not apply to these words.
    static void apply(const std::vector<std::string>& words)
    {
        for (const std::string& word : words) apply_option_word(word);
    }

    // Runs the action and answers the exit status it ended the run with (-1: it did not).
    static int exit_status_of(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Program_Exit& stop) {
            // An exception of another type is not caught here and fails the test, rather than
            // passing for an orderly end of the run.
            return stop.status;
        }
        return -1;
    }

    // As a member it is set up before SetUp runs, so it also covers messages written while the
    // defaults are restored.
    Stream_Capture errors{Streams.Error};
};

// Prints six decimals, so a threshold of 0.3 is expected as 0.300000.
std::string text_of(double v)
{
    return std::to_string(v);
}
// Without this overload a long argument would be ambiguous between the double, int and char
// versions.
std::string text_of(long v)
{
    return std::to_string(v);
}
// A bool argument promotes to int and lands here, printing as 0 or 1.
std::string text_of(int v)
{
    return std::to_string(v);
}
// Keeps letters readable in the expected strings; std::to_string would print the character code,
// such as 71 for G.
std::string text_of(char v)
{
    return std::string(1, v);
}

// One option setting: the words applied after the defaults, and the value they leave.
struct Setting_Case {
    std::vector<std::string> words;
    // A function rather than a stored string, because the option has to be read after the words
    // have been applied, not when the table is built.
    std::function<std::string()> value;
    std::string expected;
};

std::string flag(int bit)
{
    return (Options.Option_Flags & bit) ? "on" : "off";
}

// Letter case does not matter, and for most numeric options neither does the sign. Where an option
// has a switch and a value, the two are kept apart: -A after +A0.2 turns antialiasing off but
// leaves 0.2, and -J0.5 stores the amount while jitter stays off. A zero amount also holds jitter
// off, so +J after +J0 does not bring it back.
TEST_F(Options_Test, EveryLetterSetsItsValue)
{
    // Sizes for +B are in units of 1024 bytes with a floor of 512: +B4 gives 4096 and +B-3 gives
    // 512. The largest accepted is 2097151, since 2097151 * 1024 = 2147482624 still fits an int.
    // The depth of +R is brought into 1 to 9 instead of being refused, even for a number too long
    // for an integer type.
    const Setting_Case cases[] = {
        {{"+A"}, [] { return flag(OPT_ANTIALIAS) + " " + text_of(Options.Colour_Threshold); }, "on 0.300000"},
        {{"+a0.2"},
         [] { return flag(OPT_ANTIALIAS) + " " + text_of(Options.Colour_Threshold); },
         "on 0.200000"},
        {{"+A0.2", "-A"},
         [] { return flag(OPT_ANTIALIAS) + " " + text_of(Options.Colour_Threshold); },
         "off 0.200000"},
        {{"+B0"}, [] { return text_of(Options.Output_Buffer_Size); }, "512"},
        {{"-B4"}, [] { return text_of(Options.Output_Buffer_Size); }, "4096"},
        {{"+B-3"}, [] { return text_of(Options.Output_Buffer_Size); }, "512"},
        {{"+B"}, [] { return text_of(Options.Output_Buffer_Size); }, "0"},
        {{"+B2097151"}, [] { return text_of(Options.Output_Buffer_Size); }, "2147482624"},
        {{"+C"}, [] { return flag(OPT_CONTINUE); }, "on"},
        {{"+C", "-c"}, [] { return flag(OPT_CONTINUE); }, "off"},
        {{"+D"},
         [] { return flag(OPT_DISPLAY) + text_of(Options.Display_Type) + text_of(Options.Display_Palette); },
         "on03"},
        {{"+dgh"}, [] { return text_of(Options.Display_Type) + text_of(Options.Display_Palette); }, "GH"},
        {{"-Dx"},
         [] { return flag(OPT_DISPLAY) + text_of(Options.Display_Type) + text_of(Options.Display_Palette); },
         "offX3"},
        {{"+F"}, [] { return flag(OPT_DISK_OUTPUT) + text_of(Options.Output_Format); }, "ont"},
        {{"+FT"}, [] { return text_of(Options.Output_Format); }, "t"},
        {{"+F", "-FD"}, [] { return flag(OPT_DISK_OUTPUT) + text_of(Options.Output_Format); }, "offd"},
        {{}, [] { return Options.Preview_Address + " " + text_of(Options.Preview_Port); }, " -1"},
        {{"+GA0.0.0.0", "+gp8080"},
         [] { return Options.Preview_Address + " " + text_of(Options.Preview_Port); },
         "0.0.0.0 8080"},
        {{"+gaLocalHost", "-GA::1"}, [] { return Options.Preview_Address; }, "::1"},
        {{"+GA::1", "+GA"}, [] { return Options.Preview_Address; }, ""},
        {{"+GP8080", "+GP0"}, [] { return text_of(Options.Preview_Port); }, "0"},
        {{"+GP65535", "+GP"}, [] { return text_of(Options.Preview_Port); }, "65535"},
        {{"+H240"}, [] { return text_of(Options.Image_Height); }, "240"},
        {{"+W320"}, [] { return text_of(Options.Image_Width); }, "320"},
        {{"+Iscene.zorv"}, [] { return Options.Input_File_Name; }, "scene.zorv"},
        {{"+J0"}, [] { return flag(OPT_JITTER) + " " + text_of(Options.Jitter_Amount); }, "off 0.000000"},
        {{"-J0.5"}, [] { return flag(OPT_JITTER) + " " + text_of(Options.Jitter_Amount); }, "off 0.500000"},
        {{"-J", "+J"}, [] { return flag(OPT_JITTER); }, "on"},
        {{"+J0", "+J"}, [] { return flag(OPT_JITTER); }, "off"},
        {{"+K1.5"}, [] { return text_of(Options.Clock_Value); }, "1.500000"},
        {{"+L/one", "-L/two"},
         [] { return Options.Library_Paths.at(0) + Options.Library_Paths.at(1); },
         "/one/two"},
        {{"-MB"},
         [] { return text_of(Options.Use_Bounding_Slabs) + " " + text_of(Options.Bounding_Threshold); },
         "0 25"},
        {{"-MB", "+MB100"},
         [] { return text_of(Options.Use_Bounding_Slabs) + " " + text_of(Options.Bounding_Threshold); },
         "1 100"},
        {{"+MS500"}, [] { return text_of(Options.Max_Symbols); }, "500"},
        // The farm's options are never read as +B with a buffer size.
        {{"+B8", "+BN2/7", "+bdwork", "+BM"},
         [] {
             // +B8 gives 8 * 1024 = 8192, and that value must survive the three words after it;
             // taking one of them for a buffer size would overwrite it.
             return text_of(Options.Band_Index) + "/" + text_of(Options.Band_Count) + " " +
                    Options.Work_Directory + " " + text_of(Options.Merge_Bands) + " " +
                    text_of(Options.Output_Buffer_Size);
         },
         "2/7 work 1 8192"},
        {{"+BMwork"}, [] { return Options.Work_Directory + " " + text_of(Options.Merge_Bands); }, "work 1"},
        {{"+BN2/7", "-BN", "+BDwork", "+BD", "+BM", "-BM"},
         [] {
             // Each setting is made and then undone: -BN puts the count back to 0, a bare +BD puts
             // the directory back to a dot, and -BM turns merging off.
             return text_of(Options.Band_Count) + " " + Options.Work_Directory + " " +
                    text_of(Options.Merge_Bands);
         },
         "0 . 0"},
        {{"+MT6"}, [] { return text_of(Options.Render_Threads); }, "6"},
        {{"+mt6", "+MT"}, [] { return text_of(Options.Render_Threads); }, "0"},
        {{"+MT6", "-MT"}, [] { return text_of(Options.Render_Threads); }, "1"},
        {{"+MT256"}, [] { return text_of(Options.Render_Threads); }, "256"},
        {{"+MV1.0"}, [] { return text_of(Options.Language_Version); }, "1.000000"},
        {{"+Oout.tga"}, [] { return Options.Output_File_Name; }, "out.tga"},
        {{"+P"}, [] { return flag(OPT_PAUSE); }, "on"},
        {{"+Q5"},
         [] { return text_of(Options.Quality_Level) + " " + text_of(Options.Quality_Flags); },
         "5 14"},
        {{"-Q0"},
         [] { return text_of(Options.Quality_Level) + " " + text_of(Options.Quality_Flags); },
         "0 3"},
        {{"+R12"}, [] { return text_of(Options.Supersample_Depth); }, "9"},
        {{"+R0"}, [] { return text_of(Options.Supersample_Depth); }, "1"},
        {{"-R4"}, [] { return text_of(Options.Supersample_Depth); }, "4"},
        {{"+R99999999999999999999"}, [] { return text_of(Options.Supersample_Depth); }, "9"},
        {{"+TY"}, [] { return text_of(Options.Case_Sensitivity); }, "0"},
        {{"+tn"}, [] { return text_of(Options.Case_Sensitivity); }, "1"},
        {{"+To"}, [] { return text_of(Options.Case_Sensitivity); }, "2"},
        {{"+TX"}, [] { return text_of(Options.Case_Sensitivity); }, "2"},
        {{"+T"}, [] { return text_of(Options.Case_Sensitivity); }, "2"},
        {{"+V"}, [] { return flag(OPT_VERBOSE) + text_of(Options.Verbose_Style); }, "on1"},
        {{"+vo"}, [] { return text_of(Options.Verbose_Style); }, "O"},
        {{"+V", "-V"}, [] { return flag(OPT_VERBOSE); }, "off"},
        {{"+X"}, [] { return flag(OPT_KEY_EXIT); }, "on"},
        {{"-Y"}, [] { return text_of(Options.Use_Bounding_Slabs); }, "0"},
        {{"-Y", "+y"}, [] { return text_of(Options.Use_Bounding_Slabs); }, "1"},
        {{"+Z"}, [] { return flag(OPT_DEBUG); }, "on"},
        {{"+@"}, [] { return flag(OPT_STATUS_FILE) + " " + Options.Status_File_Name; }, "on ZORVSTAT.OUT"},
        {{"+@run.txt"}, [] { return Options.Status_File_Name; }, "run.txt"},
        {{"+@run.txt", "-@"},
         [] { return flag(OPT_STATUS_FILE) + " " + Options.Status_File_Name; },
         "off ZORVSTAT.OUT"},
        {{"-?"}, [] { return text_of(Options.Track_Pixels); }, "1"},
    };
    for (const Setting_Case& c : cases) {
        // The table runs inside one test, so SetUp has restored the defaults just once; each row
        // needs its own reset.
        init_option_defaults();
        apply(c.words);
        EXPECT_EQ(c.value(), c.expected) << "after " << ::testing::PrintToString(c.words);
    }
    // Clamped or incomplete values in the table are accepted silently; a message from one of its
    // rows would show up here.
    EXPECT_EQ(errors.text(), "");
}

// The rows and columns after the words, and after the driver resolved the open ends.
struct Limits_Case {
    std::vector<std::string> words;
    // First values count from 0 although the words count from 1, so +S10 gives 9. A last value of
    // -1 means the end is still open.
    int first_row, last_row, first_column, last_column;  // as the words leave them
    // Open ends become the image size, and ends beyond the final image are cut back to it.
    int resolved_last_row, resolved_last_column;
};

TEST_F(Options_Test, RowAndColumnLimitsFollowTheWordsInOrder)
{
    // A value below 1 is a fraction of the size known at that moment: +SR0.5 gives 100 after +H200
    // but 50 before it, when the height is still 100. An end row also closes a column end that is
    // still open, so +ER50 followed by +W320 keeps column end 100. With +EC90 given first, that 90
    // stays. An end column does not close the rows.
    const Limits_Case cases[] = {
        {{}, 0, -1, 0, -1, 100, 100},
        {{"+W320", "+H200", "+SR0.5"}, 100, -1, 0, -1, 200, 320},
        {{"+SR0.5", "+W320", "+H200"}, 50, -1, 0, -1, 200, 320},
        {{"+SR1"}, 0, -1, 0, -1, 100, 100},
        {{"+SR0"}, 0, -1, 0, -1, 100, 100},
        {{"+S10"}, 9, -1, 0, -1, 100, 100},
        {{"+SR-5"}, 0, -1, 0, -1, 100, 100},
        {{"+W320", "+SC0.25"}, 0, -1, 80, -1, 100, 320},
        {{"+ER100"}, 0, 100, 0, 100, 100, 100},
        {{"+ER0.5"}, 0, 50, 0, 100, 50, 100},
        {{"+E0.5"}, 0, 50, 0, 100, 50, 100},
        {{"+ER250"}, 0, 100, 0, 100, 100, 100},
        {{"+W320", "+EC500"}, 0, -1, 0, 320, 100, 320},
        {{"+W320", "+EC0.5"}, 0, -1, 0, 160, 100, 160},
        {{"+ER50", "+W320"}, 0, 50, 0, 100, 50, 100},
        {{"+ER0.5", "+H200"}, 0, 50, 0, 100, 50, 100},
        // Ends computed for a larger image than the final one are brought back to it.
        {{"+EC90", "+ER90", "+W50", "+H40"}, 0, 90, 0, 90, 40, 50},
        // Huge values never reach an int conversion (values that are no finite number
        // are refused).
        {{"+SR1e300", "+SC-1e300"}, INT_MAX - 1, -1, 0, -1, 100, 100},
        {{"+ER1e300", "+EC1e300"}, 0, 100, 0, 100, 100, 100},
    };
    for (const Limits_Case& c : cases) {
        init_option_defaults();
        apply(c.words);
        const std::string words = ::testing::PrintToString(c.words);
        EXPECT_EQ(Options.First_Row, c.first_row) << words;
        EXPECT_EQ(Options.Last_Row, c.last_row) << words;
        EXPECT_EQ(Options.First_Column, c.first_column) << words;
        EXPECT_EQ(Options.Last_Column, c.last_column) << words;
        // Checked in two stages because the words' own results must be seen before this call
        // replaces the open or oversized ends.
        resolve_row_column_limits();
        EXPECT_EQ(Options.Last_Row, c.resolved_last_row) << words;
        EXPECT_EQ(Options.Last_Column, c.resolved_last_column) << words;
    }
}

// Fractions must be worked out again from what was typed. The rows were 100 and 150 for height
// 200; with height 40 they become 0.5 * 40 = 20 and 0.75 * 40 = 30. The end column 300 is a plain
// number and is cut to the new width of 64.
TEST_F(Options_Test, ContinuedFileSizeRecomputesLimitsFromKeptValues)
{
    apply({"+W320", "+H200", "+SR0.5", "+ER0.75", "+EC300"});
    resolve_row_column_limits();
    // The continued file turns out to be 64 x 40.
    Options.Image_Width = 64;
    Options.Image_Height = 40;
    recompute_row_column_limits();
    EXPECT_EQ(Options.First_Row, 20);
    EXPECT_EQ(Options.Last_Row, 30);
    EXPECT_EQ(Options.First_Column, 0);
    EXPECT_EQ(Options.Last_Column, 64);
}

TEST_F(Options_Test, UnknownLettersAreReportedAndTheRunGoesOn)
{
    // The valid word comes last to prove that the four bad ones before it did not stop the
    // parsing.
    apply({"+G", "+M", "+Mx5", "+", "-W50"});
    EXPECT_EQ(errors.text(),
              "\nInvalid option: +G\n\n"
              "\nInvalid option: +M\n\n"
              "\nInvalid option: +Mx5\n\n"
              "\nInvalid option: +\n\n");
    EXPECT_EQ(Options.Image_Width, 50);
}

TEST_F(Options_Test, OptionTextIsSplitAtWhiteSpaceOnly)
{
    // The plus sign inside the file name must not start a new option, and runs of mixed white
    // space must not produce empty words.
    split_option_text("  +W320\t-h200\r\n +Iin+out.zorv +K1");
    EXPECT_EQ(Options.Image_Width, 320);
    EXPECT_EQ(Options.Image_Height, 200);
    EXPECT_EQ(Options.Input_File_Name, "in+out.zorv");
    EXPECT_EQ(Options.Clock_Value, 1.0);
    // A word of 79 characters is taken whole.
    const std::string name(77, 'n');
    split_option_text("+I" + name);
    EXPECT_EQ(Options.Input_File_Name, name);
    EXPECT_EQ(errors.text(), "");
}

// The action is run later, inside exit_status_of, so its exit can be caught; the message must
// match in full, line breaks included.
struct Error_Case {
    std::function<void()> action;
    std::string message;
};

TEST_F(Options_Test, BadSettingsStopTheRunWithStatusOne)
{
    // One character over the limit of 150 for file names. It is passed to apply_option_word
    // directly, because split_option_text would already refuse a word this long.
    const std::string long_name(151, 'x');
    // Text that is not wholly a finite number is reported as an invalid option, while a number out
    // of range gets the illegal setting message; +MT uses the first form for both. The byte \xe9
    // must be reported as 233, which needs an unsigned conversion: as a signed char it would print
    // as -23. A band index has to be below its count, so +BN3/3 is refused.
    const Error_Case cases[] = {
        {[] { split_option_text("+W320 x"); },
         "\nCommand line or .DEF error. Bad character (x), val: 120.\n"},
        {[] { split_option_text("\xe9"); },
         "\nCommand line or .DEF error. Bad character (\xe9), val: 233.\n"},
        {[] { split_option_text("+I" + std::string(78, 'n')); },
         "\nOption too long (more than 79 characters): +I" + std::string(78, 'n') + "\n"},
        // A value that is there but is not (wholly) a number.
        {[] { apply_option_word("+Wabc"); }, "\nInvalid option: +Wabc\n\n"},
        {[] { apply_option_word("+A0.x"); }, "\nInvalid option: +A0.x\n\n"},
        {[] { apply_option_word("+H240px"); }, "\nInvalid option: +H240px\n\n"},
        {[] { apply_option_word("+Qx"); }, "\nInvalid option: +Qx\n\n"},
        {[] { apply_option_word("+MTx"); }, "\nInvalid option: +MTx\n\n"},
        {[] { apply_option_word("+SR0.5x"); }, "\nInvalid option: +SR0.5x\n\n"},
        {[] { apply_option_word("+Kinf"); }, "\nInvalid option: +Kinf\n\n"},
        {[] { apply_option_word("+ERnan"); }, "\nInvalid option: +ERnan\n\n"},
        {[] { apply_option_word("+Q10"); }, "Illegal +Q switch setting\n"},
        {[] { apply_option_word("-Q-1"); }, "Illegal +Q switch setting\n"},
        {[] { apply_option_word("+W3000000000"); }, "Illegal +W switch setting\n"},
        {[] { apply_option_word("+H-3000000000"); }, "Illegal +H switch setting\n"},
        {[] { apply_option_word("+B2097152"); }, "Illegal +B switch setting\n"},
        {[] { apply_option_word("+MS99999999999"); }, "Illegal +MS switch setting\n"},
        {[] { apply_option_word("+BN3/3"); }, "Illegal +BN switch setting\n"},
        {[] { apply_option_word("+BN-1/2"); }, "Illegal +BN switch setting\n"},
        {[] { apply_option_word("+BN1/0"); }, "Illegal +BN switch setting\n"},
        {[] { apply_option_word("+BN1/2x"); }, "Illegal +BN switch setting\n"},
        {[] { apply_option_word("+BN1"); }, "Illegal +BN switch setting\n"},
        {[] { apply_option_word("+BN0/100001"); }, "Illegal +BN switch setting\n"},
        // A thread count is a whole number from 0 to 256, nothing else.
        {[] { apply_option_word("+MT257"); }, "\nInvalid option: +MT257\n\n"},
        {[] { apply_option_word("+MT-1"); }, "\nInvalid option: +MT-1\n\n"},
        {[] { apply_option_word("+MTnan"); }, "\nInvalid option: +MTnan\n\n"},
        {[] { apply_option_word("+MT4x"); }, "\nInvalid option: +MT4x\n\n"},
        {[] { apply_option_word("+MT99999999999999999999"); },
         "\nInvalid option: +MT99999999999999999999\n\n"},
        {[] {
             // Either word is accepted alone, and the clash can come in either order, so it is
             // found by a separate check after the words.
             apply_option_word("+BN0/2");
             apply_option_word("+BM");
             check_band_options();
         },
         "+BN and +BM cannot be used together\n"},
        {[] { apply_option_word("+GP65536"); }, "Illegal +GP switch setting\n"},
        {[] { apply_option_word("+GP-1"); }, "Illegal +GP switch setting\n"},
        {[] { apply_option_word("+GPx"); }, "\nInvalid option: +GPx\n\n"},
        {[&] { apply_option_word("+I" + long_name); },
         "File name too long (more than 150 characters): " + long_name + "\n"},
        {[&] { apply_option_word("+O" + long_name); },
         "File name too long (more than 150 characters): " + long_name + "\n"},
        {[] {
             // Runs MAX_LIBRARY_PATHS + 1 times: the table fills up without complaint and the last
             // word is the one refused.
             for (int i = 0; i <= MAX_LIBRARY_PATHS; ++i) apply_option_word("+L/lib");
         },
         "Too many library directories specified\n"},
        {[] {
             // The word itself is accepted; the size limits are enforced by the later check, which
             // has to run before the size is used.
             apply_option_word("+W0");
             check_image_size();
         },
         "Illegal +W switch setting\n"},
        {[] {
             apply_option_word("+H65536");
             check_image_size();
         },
         "Illegal +H switch setting\n"},
    };
    for (const Error_Case& c : cases) {
        init_option_defaults();
        // A fresh capture for each row keeps the messages of earlier rows out of the comparison.
        Stream_Capture capture(Streams.Error);
        EXPECT_EQ(exit_status_of(c.action), EXIT_STATUS_ERROR) << c.message;
        EXPECT_EQ(capture.text(), c.message);
    }
}

// Both ends of the accepted range at once: 65535 passes where 65536 is refused above, and 1 passes
// where 0 is refused.
TEST_F(Options_Test, LargestImageSizesAreAccepted)
{
    apply({"+W65535", "+H1"});
    EXPECT_EQ(exit_status_of([] { check_image_size(); }), -1);
}

// A scratch directory for option and library files, removed afterwards.
class Option_Files_Test : public Options_Test {
   protected:
    void SetUp() override
    {
        // This override replaces the base version, so the defaults have to be restored by an
        // explicit call; otherwise options from an earlier test would remain.
        Options_Test::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "zorvex-options-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer, and
        // dir can be set only after it succeeds.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode keeps the line ends as written.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The arguments are taken by value because argv needs writable characters; the copies live
    // until the call returns.
    static void run_command_line(std::vector<std::string> arguments)
    {
        // Element 0 stands for the program name, as in main, and the real arguments follow from 1.
        std::vector<char*> argv{const_cast<char*>("zorvex")};
        for (std::string& a : arguments) argv.push_back(a.data());
        process_command_line(static_cast<int>(argv.size()), argv.data());
    }

    std::string dir;
};

TEST_F(Option_Files_Test, BareInputAndOutputWordsTakeTheNextArgument)
{
    run_command_line({"+I", "scene.zorv", "+O", "picture.tga", "+W64"});
    EXPECT_EQ(Options.Input_File_Name, "scene.zorv");
    EXPECT_EQ(Options.Output_File_Name, "picture.tga");
    EXPECT_EQ(Options.Image_Width, 64);

    init_option_defaults();
    // A word that starts with a sign is not taken as the file name: the default name stays, and -V
    // still acts as an option and undoes +V.
    run_command_line({"+V", "+I", "-V"});
    EXPECT_EQ(Options.Input_File_Name, "object.zorv");
    EXPECT_FALSE(Options.Option_Flags & OPT_VERBOSE);
}

// The first line is 5 + 300 + 5 = 310 characters long, and the file ends without a line break, so
// both a cut line and a lost last line would be noticed.
TEST_F(Option_Files_Test, OptionFileLinesAreReadWhole)
{
    // One line far longer than any fixed line buffer, the last word at its very end.
    const std::string file = write("long.def", "+W320" + std::string(300, ' ') + "+H123\n-V\n+Iscene.zorv");
    run_command_line({file});
    EXPECT_EQ(Options.Image_Width, 320);
    EXPECT_EQ(Options.Image_Height, 123);
    EXPECT_EQ(Options.Input_File_Name, "scene.zorv");
    EXPECT_EQ(Options.Option_File_Count, 1);
}

TEST_F(Option_Files_Test, OnlyOneOptionFileIsAllowed)
{
    const std::string file = write("one.def", "+W80\n");
    // Naming the same file twice counts as two. The words before the second mention have already
    // taken effect, which the width and height below confirm.
    EXPECT_EQ(exit_status_of([&] { run_command_line({file, "+H90", file}); }), EXIT_STATUS_ERROR);
    EXPECT_EQ(errors.text(), "\nOnly 1 option file names are allowed in a command line.");
    EXPECT_EQ(Options.Image_Width, 80);
    EXPECT_EQ(Options.Image_Height, 90);
}

TEST_F(Option_Files_Test, NameAfterBareInputIsUsedOnce)
{
    const std::string file = write("after.def", "+W77\n");
    run_command_line({"+I", "scene.zorv", file});
    EXPECT_EQ(Options.Input_File_Name, "scene.zorv");
    EXPECT_EQ(Options.Image_Width, 77);
}

TEST_F(Option_Files_Test, LibraryPathsAreSearchedInOrder)
{
    std::filesystem::create_directory(dir + "/first");
    std::filesystem::create_directory(dir + "/second");
    write("second/found.inc", "second");
    // A directory of that name opens but holds no text: the search passes over it.
    std::filesystem::create_directory(dir + "/first/found.inc");
    write("first/both.inc", "first");
    write("second/both.inc", "second");
    apply({"+L" + dir + "/first", "+L" + dir + "/second"});

    // Reads back a short text that tells which copy was opened. The buffer starts zeroed, so a
    // read that fails yields an empty string rather than stray characters.
    const auto contents = [](const std::string& name) {
        std::FILE* file = open_library_file(name);
        if (!file) return std::string("(none)");
        char text[16] = {};
        std::fgets(text, sizeof text, file);
        std::fclose(file);
        return std::string(text);
    };
    EXPECT_EQ(contents("found.inc"), "second");
    EXPECT_EQ(contents("both.inc"), "first");
    // A name that already carries its full path is found as well.
    EXPECT_EQ(contents(dir + "/second/found.inc"), "second");
    EXPECT_EQ(contents("missing.inc"), "(none)");
}

TEST_F(Option_Files_Test, OverlongLibraryFileNamesAreRefused)
{
    // The directory has 141 characters, so with the slash and an 11-character name the joined path
    // has 141 + 1 + 11 = 153, over the limit of 151. The directory alone is accepted.
    const std::string path = "/" + std::string(140, 'p');
    apply({"+L" + path});
    EXPECT_EQ(exit_status_of([] { open_library_file(std::string(11, 'f')); }), EXIT_STATUS_ERROR);
    EXPECT_EQ(errors.text(), "Library file name too long (more than 151 characters): " + path + "/" +
                                 std::string(11, 'f') + "\n");
}

}  // namespace
}  // namespace zorvex
