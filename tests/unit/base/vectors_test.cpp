/*
 * Checks the transform routines by sending known points, directions and normals through them and
 * comparing the results with hand-worked or algebraic expectations. A transform carries a matrix
 * and its inverse, and several tests use the two together, so a change to one half that leaves the
 * other behind shows up as a failed round trip. Fixed cases settle the conventions, such as
 * turning sense, angle unit and composition order, while seeded random chains cover combinations.
 * The tests share no state and can run in any order.
 */
#include "base/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "unit/geometry/random_transforms.h"

namespace zorvex {
namespace {

// The tolerance is absolute, which suits the small coordinates used here. The cosine of a quarter
// turn leaves a residue near 1e-16 where zero is expected, so exact comparison would fail.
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
    // Angles are in degrees and turns are right-handed: 90 about x carries y to z, 90 about z
    // carries x to y, and 90 about y carries z to x. A flipped sine would give the negated axis.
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

// Exact comparison is possible because sin 0 and cos 0 are exactly 0 and 1, and a negative zero
// compares equal to zero. The test relies on a default-constructed Transform being the identity.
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

TEST(Composition, OrderDecidesWhetherTheRotationCentreMoves)
{
    Transform translate;
    compute_translation_transform(translate, Vector{1, 0, 0});
    Transform rotate;
    compute_rotation_transform(rotate, Vector{0, 0, 90});

    // Translated first, the moved point is turned about the origin too.
    Transform translate_then_rotate = translate;
    // The first argument is changed in place and the second acts after it. So (1, 0, 0) moves to
    // (2, 0, 0) and then turns to (0, 2, 0).
    compose_transforms(translate_then_rotate, rotate);
    // Turned first, the translation is applied afterwards unchanged.
    Transform rotate_then_translate = rotate;
    compose_transforms(rotate_then_translate, translate);

    struct Case {
        const Transform* t;
        Vector point, expected;
    };
    const Case cases[] = {
        {&translate_then_rotate, {0, 0, 0}, {0, 1, 0}},
        {&translate_then_rotate, {1, 0, 0}, {0, 2, 0}},
        {&rotate_then_translate, {0, 0, 0}, {1, 0, 0}},
        {&rotate_then_translate, {1, 0, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        Vector result;
        transform_point(result, c.point, *c.t);
        expect_near(result, c.expected);
        Vector back;
        // The way back succeeds only if the inverses were combined in the opposite order from the
        // matrices.
        inverse_transform_point(back, result, *c.t);
        expect_near(back, c.point);
    }
}

TEST(Composition, DirectionsIgnoreTheTranslation)
{
    Transform t;
    compute_translation_transform(t, Vector{5, 6, 7});
    Vector result;
    transform_direction(result, Vector{1, 2, 3}, t);
    expect_near(result, {1, 2, 3});
    inverse_transform_direction(result, Vector{1, 2, 3}, t);
    expect_near(result, {1, 2, 3});
}

TEST(Composition, RandomChainsRoundTripAndKeepNormalsPerpendicular)
{
    for (unsigned seed = 1; seed <= 200; seed++) {
        // The seed fixes the whole case, so the number in a failure message is enough to replay
        // it.
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 generator(seed);
        const Transform t = random_transform(generator);
        std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
        const Vector point{coordinate(generator), coordinate(generator), coordinate(generator)};

        Vector there;
        Vector back;
        transform_point(there, point, t);
        inverse_transform_point(back, there, t);
        // The bound is looser than in the fixed cases because rounding adds up along a random
        // chain.
        EXPECT_NEAR(length(back - point), 0.0, 1e-9);
        transform_direction(there, point, t);
        inverse_transform_direction(back, there, t);
        EXPECT_NEAR(length(back - point), 0.0, 1e-9);

        // A normal of the plane spanned by two tangents stays perpendicular to both.
        const Vector tangent1{coordinate(generator), coordinate(generator), coordinate(generator)};
        const Vector tangent2{coordinate(generator), coordinate(generator), coordinate(generator)};
        Vector normal;
        // Normals need their own rule. Under a scale of 2 in x, tangent (1, -1, 0) becomes (2, -1,
        // 0); moving normal (1, 1, 0) likewise gives (2, 1, 0) and a dot product of 3, while (0.5,
        // 1, 0) gives 0.
        transform_normal(normal, cross(tangent1, tangent2), t);
        Vector moved1;
        Vector moved2;
        transform_direction(moved1, tangent1, t);
        transform_direction(moved2, tangent2, t);
        // Dividing by both lengths leaves the cosine of the angle, so the bound does not depend on
        // the scale in the chain.
        EXPECT_NEAR(dot(normal, moved1) / (length(normal) * length(moved1)), 0.0, 1e-9);
        EXPECT_NEAR(dot(normal, moved2) / (length(normal) * length(moved2)), 0.0, 1e-9);
    }
}

TEST(Composition, MatrixProductMayWriteIntoAnOperand)
{
    Transform rotate;
    compute_rotation_transform(rotate, Vector{30, 40, 50});
    Matrix product;
    matrix_multiply(product, rotate.matrix, rotate.inverse);
    Matrix in_place = rotate.matrix;
    // Each product element needs a whole row and column of the operands, so storing results
    // straight into one would spoil later elements. Exact equality with the separate product rules
    // that out.
    matrix_multiply(in_place, in_place, rotate.inverse);
    Matrix transposed = rotate.matrix;
    matrix_transpose(transposed, transposed);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0 : 0.0, 1e-15);
            EXPECT_EQ(in_place.m[i][j], product.m[i][j]);
            EXPECT_EQ(transposed.m[i][j], rotate.inverse.m[i][j]);
        }
}

TEST(AxisRotation, NormalisesTheCallersAxisAndTurnsAboutIt)
{
    Vector axis{0, 0, 2};
    Transform t;
    // This angle is in radians, unlike the degrees of compute_rotation_transform. The caller's
    // axis is rewritten to unit length.
    compute_axis_rotation_transform(t, axis, M_PI / 2);
    expect_near(axis, {0, 0, 1});
    Vector result;
    transform_point(result, Vector{1, 0, 0}, t);
    expect_near(result, {0, 1, 0});
    // The axis itself stays put.
    Vector diagonal{1, 1, 1};
    compute_axis_rotation_transform(t, diagonal, 1.234);
    transform_point(result, diagonal, t);
    expect_near(result, diagonal);
}

TEST(CoordinateTransform, MapsTheUnitZAxisOntoTheGivenFrame)
{
    struct Case {
        Vector origin, axis;
        double radius, length;
    };
    const double r = 1.0 / std::sqrt(3.0);
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 1, 1},
        {{1, 2, 3}, {0, 0, -1}, 2, 5},  // uses the auxiliary axis (1, 0, 0) and a half turn
        {{1, 2, 3}, {1, 0, 0}, 0.5, 4},
        {{-1, 0, 2}, {r, r, r}, 3, 2},
    };
    for (const Case& c : cases) {
        Transform t;
        compute_coordinate_transform(t, c.origin, c.axis, c.radius, c.length);
        Vector base;
        Vector tip;
        Vector rim;
        transform_point(base, Vector{0, 0, 0}, t);
        transform_point(tip, Vector{0, 0, 1}, t);
        transform_point(rim, Vector{1, 0, 0}, t);
        expect_near(base, c.origin);
        // The tip lands at this distance only for an axis of unit length, hence the factor r in
        // the diagonal case.
        expect_near(tip, c.origin + c.axis * c.length);
        EXPECT_NEAR(length(rim - c.origin), c.radius, 1e-12);
        EXPECT_NEAR(dot(rim - c.origin, c.axis), 0.0, 1e-12);
    }
}

TEST(CoordinateTransform, NegativeZAxisTurnsAboutX)
{
    Transform t;
    compute_coordinate_transform(t, Vector{0, 0, 0}, Vector{0, 0, -1}, 1, 1);
    Vector result;
    transform_point(result, Vector{0, 1, 0}, t);
    // A half turn about y would also carry z to -z, but it would leave y alone and flip x; these
    // two points tell the turns apart.
    expect_near(result, {0, -1, 0});
    transform_point(result, Vector{1, 0, 0}, t);
    expect_near(result, {1, 0, 0});
}

TEST(Transforms, CopiesOfNullAreNull)
{
    EXPECT_EQ(copy_transform(nullptr), nullptr);
    Transform t;
    compute_translation_transform(t, Vector{1, 2, 3});
    const auto copy = copy_transform(&t);
    ASSERT_NE(copy, nullptr);
    // Row 3 holds the translation, and the inverse holds it negated.
    EXPECT_EQ(copy->matrix.m[3][1], 2.0);
    EXPECT_EQ(copy->inverse.m[3][2], -3.0);
}

}  // namespace
}  // namespace zorvex
