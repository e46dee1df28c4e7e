// What the user sees while and after rendering: the progress bar on a terminal (never in
// a pipe or file), the render time, and the box drawing of the locale's character set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

const std::string SLOW = "+I" + fixture("threads/area_light.zorv");

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// On a terminal with +V off: the bar, redrawn at most ten times a second, erased, then
// one line with the size, the time and the rays per second.
TEST(Console, TheProgressBarShowsOnATerminalOnly)
{
    Scratch_Dir dir;
    const Run_Result shown = run_zorvex_on_terminal(dir, {SLOW, "+W800", "+H800", "+MT2", "-Oout.tga"});
    ASSERT_EQ(shown.status, 0) << shown.out;
    const std::size_t rendered = shown.out.find("Rendered 800x800 in ");
    ASSERT_NE(rendered, std::string::npos) << shown.out;
    double seconds = 0;
    double rays = 0;
    ASSERT_EQ(
        std::sscanf(shown.out.c_str() + rendered, "Rendered 800x800 in %lf s (%lf rays/s)", &seconds, &rays),
        2);
    EXPECT_GT(rays, 0);
    const std::size_t drawings = occurrences(shown.out, "\r[");
    EXPECT_GE(drawings, 1u);
    EXPECT_LE(drawings, static_cast<std::size_t>(seconds * 10) + 1) << seconds;
    EXPECT_TRUE(contains(shown.out, "% row ") || contains(shown.out, "%  row ")) << shown.out;
    EXPECT_TRUE(contains(shown.out, " of 800 ")) << shown.out;
    EXPECT_TRUE(contains(shown.out, " left ")) << shown.out;
    // Erased just before the line.
    EXPECT_EQ(shown.out.rfind("\r\033[K", rendered), rendered - 4);

    // +V keeps its lines and -MP turns the bar off; a pipe never gets it.
    for (const std::vector<std::string>& off : {std::vector<std::string>{"+V"}, {"-MP"}}) {
        std::vector<std::string> args = {SLOW, "+W60", "+H60", "-Oout.tga"};
        args.insert(args.end(), off.begin(), off.end());
        const Run_Result quiet = run_zorvex_on_terminal(dir, args);
        EXPECT_EQ(quiet.status, 0);
        EXPECT_FALSE(contains(quiet.out, "Rendered")) << off[0];
        EXPECT_FALSE(contains(quiet.out, "\r[")) << off[0];
    }
    const Run_Result piped = run_zorvex(dir, {SLOW, "+W60", "+H60", "-Oout.tga"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_FALSE(contains(piped.err, "Rendered"));
    EXPECT_FALSE(contains(piped.err, "\r"));
}

// The render time is measured to the hundredth of a second: a short render reports it.
TEST(Console, AShortRenderReportsItsTime)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(dir, {"+I" + fixture("control/sphere.zorv"), "+W8", "+H8", "-F"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "  Rendering Time          :       0 hours  0 minutes 0."))
        << result.out;
}

// The banner and the report in UTF-8 box drawing under a UTF-8 locale, also in a pipe;
// the code page bytes under LC_ALL=C.
TEST(Console, TheLocalesCharacterSetChoosesTheBoxDrawing)
{
    Scratch_Dir dir;
    const std::vector<std::string> args = {"+I" + fixture("control/sphere.zorv"), "+W8", "+H8", "-F"};
    const Run_Result utf8 = run_zorvex_in_locale(dir, args, "C.UTF-8");
    ASSERT_EQ(utf8.status, 0);
    const std::string top = "\u2554\u2550\u2550";
    EXPECT_TRUE(contains(utf8.err, top)) << utf8.err;
    EXPECT_TRUE(contains(utf8.out, "\n" + top)) << utf8.out;
    EXPECT_FALSE(contains(utf8.err + utf8.out, "\xCD"));

    const Run_Result c = run_zorvex_in_locale(dir, args, "C");
    EXPECT_TRUE(contains(c.err, "\xC9\xCD\xCD"));
    EXPECT_TRUE(contains(c.out, "\n\xC9\xCD\xCD"));
    EXPECT_FALSE(contains(c.err + c.out, "\u2550"));
}

}  // namespace
}  // namespace zorvex_e2e
