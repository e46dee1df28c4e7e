// Scenes of each object statement family, rendered by the program as a user would run
// it: exit status, messages and the intersection-test lines of the statistics report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

Run_Result render_fixture(const Scratch_Dir& dir, const std::string& name)
{
    return run_zorvex(dir, {"+I" + fixture("objects/" + name), "+W4", "+H3", "-F"});
}

// Statistics lines of the report (inside its frame): the label in 13 columns, tests and
// successes in 10 columns each and the percentage with two decimals, two spaces apart.
const std::string SPHERE_ALL = "  Sphere               12          12      100.00";
const std::string SPHERE_HALF = "  Sphere               24          12       50.00";
const std::string SPHERE_TWO_THIRDS = "  Sphere               36          24       66.67";
const std::string PLANE_ALL = "  Plane                12          12      100.00";
const std::string BOUNDS_ALL = "  Bounds               12          12      100.00";
const std::string BOUNDS_HALF = "  Bounds               24          12       50.00";
const std::string CLIPS_ALL = "  Clips                12          12      100.00";

struct Family_Case {
    const char* fixture;
    std::vector<std::string> lines;   // test lines that must appear
    std::vector<std::string> absent;  // labels that must not
};

// None of these scenes has a light, so every test counted comes from a camera ray.
TEST(ObjectStatementScenes, EachFamilyRendersAndCountsItsTests)
{
    const std::vector<Family_Case> cases = {
        // 4 x 3 pixels: 12 camera rays.
        {"sphere.zorv", {SPHERE_ALL}, {"  Plane ", "  Bounds ", "  Clips "}},
        {"plane.zorv", {PLANE_ALL}, {"  Sphere ", "  Bounds ", "  Clips "}},
        {"declared.zorv", {SPHERE_HALF}, {"  Bounds "}},
        // Passing bound: its sphere test and the sphere's own. Failing bound: its own
        // test only.
        {"bounds.zorv", {SPHERE_TWO_THIRDS, BOUNDS_HALF}, {"  Clips "}},
        {"clips.zorv", {SPHERE_ALL, PLANE_ALL, BOUNDS_ALL, CLIPS_ALL}, {}},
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
