// Scenes of quadrics, triangles and smooth triangles rendered by the program: exit
// status, the degenerate-triangle line and the intersection-test lines of the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

// 4 x 3 pixels: 12 camera rays, and no light, so every test counted is a camera ray's.
const std::string TRIANGLE_ALL = "  Triangle             12          12      100.00";
const std::string TRIANGLE_NONE = "  Triangle             12           0        0.00";
const std::string QUADRIC_ALL = "  Quadric              12          12      100.00";
const std::string SPHERE_ALL = "  Sphere               12          12      100.00";

TEST(MeshScenes, EachShapeRendersAndCountsItsTests)
{
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // on stdout, in this order
    };
    const std::vector<Case> cases = {
        {"triangles.zorv", {TRIANGLE_ALL}},
        {"smooth_triangle.zorv", {TRIANGLE_ALL}},
        {"quadric.zorv", {QUADRIC_ALL}},
        // Reported on the line where its third vertex ends, then rendered, never hit.
        {"degenerate.zorv", {"Degenerate triangle on line 5.  Please remove.\n", SPHERE_ALL, TRIANGLE_NONE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Scratch_Dir dir;
        const Run_Result result =
            run_zorvex(dir, {"+I" + fixture(std::string("mesh/") + c.fixture), "+W4", "+H3", "-F"});
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 0) << result.err;
        std::size_t from = 0;
        for (const std::string& line : c.lines) {
            const std::size_t at = result.out.find(line, from);
            EXPECT_NE(at, std::string::npos) << line << "\n" << result.out;
            if (at != std::string::npos) from = at + line.size();
        }
    }
}

}  // namespace
}  // namespace zorvex_e2e
