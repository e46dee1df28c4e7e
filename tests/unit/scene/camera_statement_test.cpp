// The camera statement and look_at, read from small scene texts.
#include "scene/camera_statement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/frame.h"
#include "scene/parser.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

Parse_Result parse_camera(const std::string& camera_body)
{
    return run_on_text("camera { " + camera_body + " }\nsphere { <0,0,0>, 1 }\n", [] { parse_scene(); });
}

// Turning by an angle can leave rounding residue where an exact zero is expected, hence the
// tolerance.
void expect_vector(const Vector& v, const Vector& expected, const std::string& what)
{
    EXPECT_NEAR(v.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(v.y, expected.y, 1e-12) << what;
    EXPECT_NEAR(v.z, expected.z, 1e-12) << what;
}

// Only the sign matters: turning the camera keeps it, mirroring one vector flips it. For direction
// z, up y and right <1.33,0,0> the cross product is <-1,0,0> and the result -1.33.
double handedness(const Camera& c)
{
    return dot(cross(c.Direction, c.Up), c.Right);
}

TEST(CameraStatement, LookAtKnownCases)
{
    struct Case {
        const char* body;
        Vector direction, up, right;
    };
    // The turn carries all three vectors. For look_at <1,0,0> a quarter turn about y takes z to x
    // and x to -z, so right becomes <0,0,-1.33>. In the fourth case the target is behind the eye:
    // a half turn reverses direction and right, and the lengths 2, 3 and 1.33 stay.
    const Case cases[] = {
        // The default camera looking along +z is left as it is.
        {"location <0,0,-5> look_at <0,0,0>", {0, 0, 1}, {0, 1, 0}, {1.33, 0, 0}},
        {"look_at <1,0,0>", {1, 0, 0}, {0, 1, 0}, {0, 0, -1.33}},
        // A right-handed camera stays right-handed.
        {"right <-1.33,0,0> look_at <1,0,0>", {1, 0, 0}, {0, 1, 0}, {0, 0, 1.33}},
        {"direction <0,0,2> up <0,3,0> location <0,0,-1> look_at <0,0,-4>",
         {0, 0, -2},
         {0, 3, 0},
         {-1.33, 0, 0}},
        // Turning about a sky along z.
        {"sky z look_at <0,5,0>", {0, 1, 0}, {0, 0, 1}, {-1.33, 0, 0}},
    };
    for (const Case& c : cases) {
        Parse_Result result = parse_camera(c.body);
        ASSERT_EQ(result.status, 0) << c.body << result.err;
        expect_vector(Frame.Camera->Direction, c.direction, std::string(c.body) + " direction");
        expect_vector(Frame.Camera->Up, c.up, std::string(c.body) + " up");
        expect_vector(Frame.Camera->Right, c.right, std::string(c.body) + " right");
    }
}

// For any target off the sky line: lengths and handedness are kept, the direction points
// at the target and the three vectors are at right angles.
TEST(CameraStatement, LookAtKeepsLengthsAndHandedness)
{
    // Each setup is parsed alone and then with look_at appended, so the two cameras differ only by
    // look_at. The third has the opposite handedness to the others; the last has its vectors off
    // the axes before look_at is read.
    const char* setups[] = {"", "direction <0,0,3> up <0,0.5,0> right <2,0,0>",
                            "right <-1,0,0> location <1,2,3>", "rotate <10,20,30>"};
    const Vector targets[] = {{3, -2, 7}, {-4, 1, -1}, {0.5, 10, 0.25}, {-2, -2, -2}};
    for (const char* setup : setups) {
        Parse_Result before_result = parse_camera(setup);
        ASSERT_EQ(before_result.status, 0) << before_result.err;
        // Taken by value, since the parses below put other cameras in Frame.Camera.
        const Camera before = *Frame.Camera;
        for (const Vector& target : targets) {
            char body[200];
            std::snprintf(body, sizeof body, "%s look_at <%g,%g,%g>", setup, target.x, target.y, target.z);
            Parse_Result result = parse_camera(body);
            ASSERT_EQ(result.status, 0) << body << result.err;
            const Camera& after = *Frame.Camera;
            EXPECT_NEAR(length(after.Direction), length(before.Direction), 1e-12) << body;
            EXPECT_NEAR(length(after.Up), length(before.Up), 1e-12) << body;
            EXPECT_NEAR(length(after.Right), length(before.Right), 1e-12) << body;
            EXPECT_EQ(handedness(after) < 0.0, handedness(before) < 0.0) << body;
            Vector to_target = target - after.Location;
            // A cosine of 1 also rules out the opposite direction, which would give -1.
            EXPECT_NEAR(dot(normalize(after.Direction), normalize(to_target)), 1.0, 1e-12) << body;
            EXPECT_NEAR(dot(after.Direction, after.Up), 0.0, 1e-12) << body;
            EXPECT_NEAR(dot(after.Direction, after.Right), 0.0, 1e-12) << body;
            EXPECT_NEAR(dot(after.Up, after.Right), 0.0, 1e-12) << body;
        }
    }
}

TEST(CameraStatement, LookAtWithoutADirectionIsRefused)
{
    struct Case {
        const char* body;
        std::string message;
    };
    // In the first case target minus location is zero. The default sky runs along y, so <0,5,0>
    // and <0,-5,0> both lie on it, and a zero sky gets the same message. For <1e300,0,1e300> the
    // coordinates are finite but their squares overflow a double.
    const Case cases[] = {
        {"location <1,2,3> look_at <1,2,3>", "Camera look_at point is the same as its location"},
        {"look_at <0,5,0>", "Camera look_at direction is parallel to the sky vector"},
        {"look_at <1e400-1e400,0,0>", "Float value out of range"},
        {"look_at <1e300,0,1e300>", "Camera look_at point is not a finite distance from its location"},
        {"look_at <0,-5,0>", "Camera look_at direction is parallel to the sky vector"},
        {"sky <0,0,0> look_at <0,0,1>", "Camera look_at direction is parallel to the sky vector"},
    };
    for (const Case& c : cases) {
        Parse_Result result = parse_camera(c.body);
        EXPECT_EQ(result.status, 1) << c.body;
        EXPECT_EQ(result.err, error_header(1) + c.message) << c.body;
    }
}

TEST(CameraStatement, VectorsAndTransformations)
{
    Parse_Result result = run_on_text(
        "#declare T = transform { translate <0,0,10> }\n"
        "camera { location <0,0,-5> direction <0,0,2> up <0,2,0> right <3,0,0> sky <0,0,1>\n"
        "  translate <1,0,0> scale <2,2,2> transform T }\nsphere { <0,0,0>, 1 }\n",
        [] { parse_scene(); });
    ASSERT_EQ(result.status, 0) << result.err;
    const Camera& c = *Frame.Camera;
    // Applied in text order: <0,0,-5> moves to <1,0,-5>, doubles to <2,0,-10>, and T adds 10 to z.
    expect_vector(c.Location, {2, 0, 0}, "location");
    // The declared translation moves the eye only; the view vectors are directions.
    expect_vector(c.Direction, {0, 0, 4}, "direction");
    expect_vector(c.Up, {0, 4, 0}, "up");
    expect_vector(c.Right, {6, 0, 0}, "right");
    // The scale that doubled the other three vectors leaves the sky at length 1.
    expect_vector(c.Sky, {0, 0, 1}, "sky");

    result = parse_camera("transform x");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(1) + "transform identifier expected but x found instead.\n");

    result = parse_camera("location <0,0,0> sphere");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(1) + "No matching } in camera, sphere found instead.\n");
}

}  // namespace
}  // namespace zorvex
