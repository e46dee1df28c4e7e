// Scenes of each object statement family, rendered by the program as a user would run
// it: exit status, messages and the intersection-test lines of the statistics report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

constexpr long PIXELS = 4 * 3;

Run_Result render_fixture(const Scratch_Dir& dir, const std::string& name)
{
    return run_zorvex(dir, {"+I" + fixture("objects/" + name), "+W4", "+H3", "-F"});
}

// The framed statistics line of one kind of test, as the report prints it.
std::string test_line(const char* label, long tests, long succeeded)
{
    char text[96];
    std::snprintf(text, sizeof text, "%-13s%10ld  %10ld  %10.2f", label, tests, succeeded,
                  tests == 0 ? 0.0 : 100.0 * static_cast<double>(succeeded) / static_cast<double>(tests));
    return std::string("  ") + text;
}

struct Family_Case {
    const char* fixture;
    std::vector<std::string> lines;   // test lines that must appear
    std::vector<std::string> absent;  // labels that must not
};

// None of these scenes has a light, so every test counted comes from a camera ray.
TEST(ObjectStatementScenes, EachFamilyRendersAndCountsItsTests)
{
    const std::vector<Family_Case> cases = {
        {"sphere.zorv", {test_line("Sphere", PIXELS, PIXELS)}, {"  Plane ", "  Bounds ", "  Clips "}},
        {"plane.zorv", {test_line("Plane", PIXELS, PIXELS)}, {"  Sphere ", "  Bounds ", "  Clips "}},
        {"declared.zorv", {test_line("Sphere", 2 * PIXELS, PIXELS)}, {"  Bounds "}},
        // Passing bound: its sphere test and the sphere's own. Failing bound: its own
        // test only.
        {"bounds.zorv",
         {test_line("Sphere", 3 * PIXELS, 2 * PIXELS), test_line("Bounds", 2 * PIXELS, PIXELS)},
         {"  Clips "}},
        {"clips.zorv",
         {test_line("Sphere", PIXELS, PIXELS), test_line("Plane", PIXELS, PIXELS),
          test_line("Bounds", PIXELS, PIXELS), test_line("Clips", PIXELS, PIXELS)},
         {}},
    };
    for (const Family_Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Scratch_Dir dir;
        Run_Result result = render_fixture(dir, c.fixture);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 0) << result.err;
        for (const std::string& line : c.lines) {
            EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
        }
        for (const std::string& label : c.absent) {
            EXPECT_EQ(result.out.find(label), std::string::npos) << label << "\n" << result.out;
        }
    }
}

TEST(ObjectStatementScenes, LooksLikeSphereIsTested)
{
    Scratch_Dir dir;
    Run_Result result = render_fixture(dir, "light.zorv");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("  Sphere       "), std::string::npos) << result.out;
}

TEST(ObjectStatementScenes, DeclaredObjectInShapeStatementWarns)
{
    Scratch_Dir dir;
    Run_Result result = render_fixture(dir, "declared.zorv");
    const std::string warning = "\nWarning in file " + fixture("objects/declared.zorv") +
                                " line 5\nFound object identifier that should be in object statement";
    EXPECT_NE(result.err.find(warning), std::string::npos) << result.err;
}

TEST(ObjectStatementScenes, DemoSceneRenders)
{
    Scratch_Dir dir;
    Run_Result result =
        run_zorvex(dir, {"+I" + std::string(ZORVEX_SOURCE_DIR) + "/scenes/demo.zorv", "+W8", "+H6", "-F"});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("  Sphere       "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  Plane        "), std::string::npos) << result.out;
}

struct Error_Case {
    const char* fixture;
    int line;
    const char* message;
};

TEST(ObjectStatementScenes, BadObjectsStopWithTheirMessage)
{
    const std::vector<Error_Case> cases = {
        {"sturm_on_sphere.zorv", 2, "Cannot use STRUM here"},
        {"zero_plane_normal.zorv", 1, "Plane normal must have a non-zero length"},
    };
    for (const Error_Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Scratch_Dir dir;
        Run_Result result = render_fixture(dir, c.fixture);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1);
        const std::string expected = "\nError in file " + fixture(std::string("objects/") + c.fixture) +
                                     " line " + std::to_string(c.line) + "\n" + c.message;
        EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("statistics"), std::string::npos);
    }
}

}  // namespace
}  // namespace zorvex_e2e
