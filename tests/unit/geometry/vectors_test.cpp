/*
 * Applies rotation transforms built from angles in degrees to points, and compares the zero-angle
 * matrix and its inverse with those of a default Transform.
 */
#include "geometry/vectors.h"

#include <gtest/gtest.h>

namespace zorvex {
namespace {

void expect_near(const Vector& actual, const Vector& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(Rotation, QuarterTurnsMoveAxesAsExpected)
{
    struct Case {
        Vector angles, point, expected;
    };
    // A quarter turn about x carries y to z, about z carries x to y, and about y carries z to x; a
    // turn in the opposite direction would give the negative axis.
    const Case cases[] = {
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Transform t;
        compute_rotation_transform(t, c.angles);
        Vector result;
        transform_point(result, c.point, t);
        expect_near(result, c.expected);
    }
}

TEST(Rotation, ZeroAnglesGiveTheIdentityExactly)
{
    Transform t;
    compute_rotation_transform(t, Vector{0, 0, 0});
    Transform identity;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            EXPECT_EQ(t.matrix.m[i][j], identity.matrix.m[i][j]);
            EXPECT_EQ(t.inverse.m[i][j], identity.inverse.m[i][j]);
        }
}

}  // namespace
}  // namespace zorvex
