// The box, disc, cone and cylinder statements, read from small scene texts.
#include "scene/solid_statements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/box.h"
#include "geometry/cone.h"
#include "geometry/disc.h"
#include "scene/object_statements.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

// Reads one object statement from the text; the object is null when the run stopped.
template <typename Kind>
Parse_Result read_shape(const std::string& text, std::unique_ptr<Kind>& shape)
{
    // This pointer owns whatever was read until its kind is known. If the run stops, the
    // assignment in the lambda does not happen and it stays null.
    std::unique_ptr<Object> object;
    Parse_Result result = run_on_text(text, [&] { object = read_object(); });
    // The cast gives null both for no object and for an object of another kind, so a test that
    // expects a Box fails cleanly when it gets something else. The reset also destroys a shape
    // left from an earlier call, which lets a test reuse its pointer.
    shape.reset(dynamic_cast<Kind*>(object.get()));
    // After a successful cast two pointers hold the same object, so one has to let go or it would
    // be deleted twice. After a failed cast the object stays here and is destroyed on return.
    if (shape) object.release();
    return result;
}

TEST(SolidStatements, BoxCornersInAnyOrder)
{
    std::unique_ptr<Box> box;
    // The corners are sorted axis by axis into <-1, -2, -3> and <1, 2, 3>. The translation then
    // adds 1 to z, giving -2 and 4, and the y extent is 2 - (-2) = 4.
    const Parse_Result result = read_shape("box { <1, -2, 3> <-1, 2, -3> translate <0, 0, 1> }", box);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(box->corner1.x, -1.0);
    EXPECT_EQ(box->corner1.y, -2.0);
    EXPECT_EQ(box->corner1.z, -2.0);
    EXPECT_EQ(box->corner2.z, 4.0);
    EXPECT_EQ(box->extent_low.z, -2.0);
    EXPECT_EQ(box->extent_size.y, 4.0);
}

TEST(SolidStatements, DiscWithAndWithoutItsHole)
{
    struct Case {
        const char* text;
        double inner_radius_squared;
    };
    // Commas between the values are optional, and the hole may be left out, which gives 0. The
    // stored value is the square, so a last hole of 1.5 gives 2.25.
    const Case cases[] = {
        {"disc { <0, 0, 5>, <0, 0, -2>, 2 }", 0},
        {"disc { <0, 0, 5>, <0, 0, -2>, 2, 1 }", 1},
        {"disc { <0, 0, 5> <0, 0, -2> 2 1 }", 1},
        {"disc { <0, 0, 5>, <0, 0, -2>, 2, 0.5, 1.5 }", 2.25},  // the last hole counts
        {"disc { <0, 0, 5>, <0, 0, -2>, 2, (0.5 + 0.5) }", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Disc> disc;
        const Parse_Result result = read_shape(c.text, disc);
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_NE(disc, nullptr);
        // The normal <0, 0, -2> is scaled to unit length. Its dot product with the centre <0, 0,
        // 5> is -5, and the distance is expected with the opposite sign.
        EXPECT_EQ(disc->normal_vector.z, -1.0);
        EXPECT_EQ(disc->distance, 5.0);
        EXPECT_EQ(disc->radius_squared, 4.0);
        EXPECT_EQ(disc->inner_radius_squared, c.inner_radius_squared);
        // The extent reaches one radius from the centre even along the normal, where the disc is
        // flat: 5 - 2 = 3 in z, and 2 * 2 = 4 across x.
        EXPECT_EQ(disc->extent_low.z, 3.0);
        EXPECT_EQ(disc->extent_size.x, 4.0);
    }
    // Modifiers may follow the radius directly.
    std::unique_ptr<Disc> disc;
    // The word translate after the radius must be taken as a modifier and not as the start of a
    // hole radius.
    ASSERT_EQ(read_shape("disc { <0, 0, 0>, y, 2 translate <1, 0, 0> }", disc).status, 0);
    EXPECT_EQ(disc->inner_radius_squared, 0.0);
    EXPECT_EQ(disc->trans.matrix.m[3][0], 1.0);
}

TEST(SolidStatements, CylinderAndConeValuesGoToTheirEnds)
{
    std::unique_ptr<Cone> cylinder;
    Parse_Result result = read_shape("cylinder { <0, 1, 0>, <0, 3, 0>, 2, open }", cylinder);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->cylinder, 1);
    EXPECT_EQ(cylinder->closed, 0);
    // The first point becomes the apex and the second the base, and the single radius is stored
    // for both ends.
    EXPECT_EQ(cylinder->apex.y, 1.0);
    EXPECT_EQ(cylinder->base.y, 3.0);
    EXPECT_EQ(cylinder->apex_radius, 2.0);
    EXPECT_EQ(cylinder->base_radius, 2.0);
    EXPECT_NEAR(cylinder->extent_low.y, 1.0, 1e-12);
    EXPECT_NEAR(cylinder->extent_size.x, 4.0, 1e-12);

    std::unique_ptr<Cone> cone;
    result = read_shape("cone { <0, 0, 1>, 1, <0, 0, 3>, 3 }", cone);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->cylinder, 0);
    EXPECT_EQ(cone->closed, 1);
    // The wide end is stored as the apex whatever the order in the text. Here the second point has
    // radius 3, so the ends are swapped: the apex is at z = 3 and the base keeps radius 1.
    EXPECT_EQ(cone->apex.z, 3.0);  // the wide end
    EXPECT_EQ(cone->apex_radius, 3.0);
    EXPECT_EQ(cone->base_radius, 1.0);
    EXPECT_NEAR(cone->cap_z, 1.0 / 3.0, 1e-15);

    // Equal radii make a cylinder.
    result = read_shape("cone { <0, 0, 1> 2 <0, 0, 3> 2 open }", cone);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(cone->cylinder, 1);
    EXPECT_EQ(cone->closed, 0);
}

TEST(SolidStatements, EndPointsThatCoincideStopTheRun)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Each pair of end points is identical, but the message depends on the radii: 1 and 2 keep the
    // shape a cone, while 2 and 2 send it through the cylinder check.
    const Case cases[] = {
        {"cylinder { <1, 1, 1>, <1, 1, 1>, 1 }", "Degenerate cylinder, base point = apex point\n"},
        {"cone { <1, 1, 1>, 1, <1, 1, 1>, 2 }", "Degenerate cone/cylinder\n"},
        // Equal radii make it a cylinder first.
        {"cone { <1, 1, 1>, 2, <1, 1, 1>, 2 open }", "Degenerate cylinder, base point = apex point\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Cone> shape;
        const Parse_Result result = read_shape(std::string("\n") + c.text, shape);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, error_header(2) + c.message);
    }
}

TEST(SolidStatements, ShapesThatDescribeNothingAreKeptWithAWarning)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Unlike coinciding end points, these shapes are accepted. A cylinder of radius 0 gets the
    // shared cone message, and a disc of radius 0 is reported for its radius although its hole is
    // larger.
    const Case cases[] = {
        {"cylinder { <0, 0, 0>, <0, 0, 1>, 0 }", "Degenerate cone/cylinder\n"},
        {"cone { <0, 0, 0>, 0, <0, 0, 1>, 0 }", "Degenerate cone/cylinder\n"},
        {"disc { <0, 0, 0>, <0, 0, 0>, 1 }", "Degenerate disc, normal has zero length\n"},
        {"disc { <0, 0, 0>, y, 0, 0.5 }", "Degenerate disc, radius = 0\n"},
        {"box { <1, 2, 3>, <1, 2, 3> }", "Degenerate box, both corners are the same point\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases mix several kinds of shape, so the result is held as a plain Object and
        // read_shape is not used.
        std::unique_ptr<Object> shape;
        const Parse_Result result = run_on_text(std::string("\n") + c.text, [&] { shape = read_object(); });
        EXPECT_EQ(result.status, 0);
        // These warnings are expected on the error stream, with nothing on the output stream.
        EXPECT_EQ(result.err, warning_header(2) + c.message);
        EXPECT_EQ(result.out, "");
        ASSERT_NE(shape, nullptr);
    }
}

}  // namespace
}  // namespace zorvex
