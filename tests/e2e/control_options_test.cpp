// Where a run's options come from, as the user sees it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

const std::string SCENE = "+I" + fixture("control/sphere.zorv");

TEST(Control_Options, LaterSourcesOverrideEarlierOnes)
{
    Scratch_Dir dir;
    // The width is 9 from the last argument of run_zorvex (the environment), then 6 from here. The
    // height goes from 9 to 4 on the command line, then to 5 in run.opt, which is named after +H4.
    // Only -Q3 is never replaced.
    dir.write("zorvex.def", "+W6 +Oout.tga\n");
    dir.write("run.opt", "+H5\n-F\n");
    const Run_Result result = run_zorvex(dir, {SCENE, "+H4", "run.opt"}, "+W9 +H9 -Q3");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "Options in effect: +mb25 +mt0 -q3 -w6 -h5 -s1 -e5\n")) << result.out;
    // The -F in run.opt cancels the file that zorvex.def asks for.
    EXPECT_FALSE(dir.exists("out.tga"));
}

TEST(Control_Options, BadCharacterInTheEnvironmentStopsTheRun)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(dir, {SCENE}, "+W8 H8");
    EXPECT_EQ(result.status, 1);
    // The H of H8 stands where a sign is expected; 72 is its ASCII code.
    EXPECT_TRUE(contains(result.err, "\nCommand line or .DEF error. Bad character (H), val: 72.\n"))
        << result.err;
    EXPECT_FALSE(dir.exists("data.tga"));
}

// An option file named on the command line that cannot be read stops the run before
// anything is written (a missing zorvex.def is still skipped: no test here has one).
TEST(Control_Options, AnOptionFileThatCannotBeOpenedStopsTheRun)
{
    Scratch_Dir dir;
    struct Case {
        std::string argument, message;
    };
    const Case cases[] = {
        {"nothere.opt", "Error opening option file nothere.opt: No such file or directory\n"},
        // "+W 640": the value apart from its letter is a file name.
        {"640", "Error opening option file 640: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const Run_Result result = run_zorvex(dir, {SCENE, "+W", c.argument});
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_TRUE(result.err.ends_with(c.message)) << result.err;
        EXPECT_FALSE(dir.exists("data.tga"));
    }
}

TEST(Control_Options, SecondOptionFileStopsTheRun)
{
    Scratch_Dir dir;
    dir.write("a.opt", "+W4\n");
    // Naming the same file twice still counts as two.
    const Run_Result result = run_zorvex(dir, {SCENE, "a.opt", "a.opt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, "\nOnly 1 option file names are allowed in a command line."))
        << result.err;
}

TEST(Control_Options, InvalidOptionIsReportedAndTheRunGoesOn)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(dir, {SCENE, "+W4", "+H4", "+G7"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.err, "\nInvalid option: +G7\n\n"));
    EXPECT_TRUE(dir.exists("data.tga"));
}

}  // namespace
}  // namespace zorvex_e2e
