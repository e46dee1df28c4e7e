// The bicubic_patch statement read from small scene texts.
#include "scene/patch_statement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/bicubic_patch.h"
#include "scene/object_statements.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

// The sixteen points (i, j, i + j) of a net, rows along u, the last one on line 2.
const std::string POINTS =
    "<0, 0, 0> <0, 1, 1> <0, 2, 2> <0, 3, 3>  <1, 0, 1> <1, 1, 2> <1, 2, 3> <1, 3, 4>\n"
    "<2, 0, 2>, <2, 1, 3>, <2, 2, 4>, <2, 3, 5>, <3, 0, 3>, <3, 1, 4>, <3, 2, 5>, <3, 3, 6>";

Parse_Result read_patch(const std::string& items, std::unique_ptr<Object>& object,
                        const std::string& tail = "")
{
    return run_on_text("bicubic_patch { " + items + " " + POINTS + " " + tail + " }",
                       [&] { object = read_object(); });
}

TEST(PatchStatement, ReadsTheItemsInAnyOrderAndThePointsInRows)
{
    struct Case {
        const char* items;
        int type, u_steps, v_steps;
        double flatness;
        std::string out;  // the warnings
    };
    // Fractions of a step count are dropped (2.9 gives 2), a negative count becomes 0, and so does
    // one left out. A missing flatness is 0 in the keyword form but 0.1 in the older form, so the
    // two forms need separate cases.
    const Case cases[] = {
        {"type 1 flatness 0.05 u_steps 3 v_steps 2", 1, 3, 2, 0.05, ""},
        {"v_steps 2.9 type 0 u_steps 1,", 0, 1, 2, 0.0, ""},
        {"type 3 u_steps -4", 1, 0, 0, 0.0,
         warning_header(1) + "Patch type no longer supported. Using type 1."},
        // The older form: type, then flatness for the types 2 and 3 only, then the steps.
        {"0, 2, 3", 0, 2, 3, 0.1, warning_header(1) + "Should use keywords for bicubic parameters."},
        {"2 0.25 4 1", 1, 4, 1, 0.25,
         warning_header(1) + "Should use keywords for bicubic parameters." + warning_header(1) +
             "Patch type no longer supported. Using type 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        std::unique_ptr<Object> object;
        const Parse_Result result = read_patch(c.items, object);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
        const auto* patch = dynamic_cast<const Bicubic_Patch*>(object.get());
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch->patch_type, c.type);
        EXPECT_EQ(patch->u_steps, c.u_steps);
        EXPECT_EQ(patch->v_steps, c.v_steps);
        EXPECT_EQ(patch->flatness, c.flatness);
        // Only type 1 keeps a tree of nodes; type 0 must leave the pointer null.
        EXPECT_EQ(patch->node_tree != nullptr, c.type == 1);
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                // With x = i and y = j, a net stored with its rows and columns swapped would fail
                // here, which z = i + j alone would not show.
                EXPECT_EQ(patch->control_points[i][j].x, i);
                EXPECT_EQ(patch->control_points[i][j].y, j);
                EXPECT_EQ(patch->control_points[i][j].z, i + j);
            }
        }
    }
}

TEST(PatchStatement, ModifiersMoveThePointsAndRebuildTheTree)
{
    std::unique_ptr<Object> object;
    const Parse_Result result =
        read_patch("type 1 u_steps 1 v_steps 1", object, "scale 2 translate <0, 0, 1> inverse");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, warning_header(2) + "Cannot invert a patch object");
    // The reference form of the cast throws std::bad_cast on another type of object, so no null
    // check is needed.
    const auto& patch = dynamic_cast<const Bicubic_Patch&>(*object);
    EXPECT_EQ(patch.control_points[3][3].x, 6.0);
    // Modifiers apply in the order written: z = 6 is scaled to 12, then moved to 13. Moving first
    // would give 14.
    EXPECT_EQ(patch.control_points[3][3].z, 13.0);
    // One step in each direction halves u and v once, which makes 2 x 2 = 4 leaves. The assertion
    // also guards the index 3 below.
    ASSERT_EQ(patch.node_tree->vertices.size(), 4u);
    // The last leaf, u and v in 1/2..1, ends at the moved corner.
    EXPECT_EQ(patch.node_tree->vertices[3].corners[2].z, 13.0);
}

TEST(PatchStatement, BadItemsStopWithTheirMessages)
{
    struct Case {
        const char* items;
        std::string err;
    };
    // Step counts are held against 10 before the integer range matters: 1e300 as v_steps gets the
    // step message, while 1e10 as a type gets the integer one. In the older form "1 0 1e300" type
    // 1 takes no flatness, so 0 is u_steps and 1e300 is v_steps.
    const Case cases[] = {
        {"flatness 0.1", error_header(1) + "Undefined bicubic patch type"},
        {"type -1", error_header(1) + "Undefined bicubic patch type"},
        {"type 1 u_steps 11", error_header(1) + "u_steps must be at most 10"},
        {"type 0 v_steps 1e9", error_header(1) + "v_steps must be at most 10"},
        {"1 0 1e300", error_header(1) + "v_steps must be at most 10"},
        {"type 1e10", error_header(1) + "Integer value out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        std::unique_ptr<Object> object;
        const Parse_Result result = read_patch(c.items, object);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
    }
}

}  // namespace
}  // namespace zorvex
