/*
 * Builds, combines and applies 4x4 affine transforms for row vectors: the vector stands left of
 * the matrix, so translation sits in row 3 and a product A x B applies A first. A Transform
 * carries its matrix and the inverse side by side. The builders fill both directly, and composing
 * multiplies the inverses in the opposite order, so no general matrix inversion is needed. Points
 * take the translation, directions skip it, and normals go through the transposed inverse.
 */
#include "base/vectors.h"

#include <algorithm>

namespace zorvex {

Transform::Transform()
{
    matrix_identity(matrix);
    matrix_identity(inverse);
}

void matrix_identity(Matrix& result)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) result.m[i][j] = (i == j) ? 1.0 : 0.0;
}

void matrix_multiply(Matrix& result, const Matrix& a, const Matrix& b)
{
    // Built apart from result, which may be a or b itself, as in compose_transforms.
    Matrix temp;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            temp.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    result = temp;
}

void matrix_transpose(Matrix& result, const Matrix& m)
{
    Matrix temp;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) temp.m[i][j] = m.m[j][i];
    result = temp;
}

namespace {

// Takes the point as the row (x, y, z, 1). Column 3 is not read and nothing is divided by w, so m
// must be affine.
Vector multiply_point(const Vector& p, const Matrix& m)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Vector multiply_direction(const Vector& d, const Matrix& m)
{
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
            d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

// The normal times the transpose of m.
Vector multiply_transposed(const Vector& n, const Matrix& m)
{
    return {n.x * m.m[0][0] + n.y * m.m[0][1] + n.z * m.m[0][2],
            n.x * m.m[1][0] + n.y * m.m[1][1] + n.z * m.m[1][2],
            n.x * m.m[2][0] + n.y * m.m[2][1] + n.z * m.m[2][2]};
}

}  // namespace

void transform_point(Vector& result, const Vector& point, const Transform& t)
{
    result = multiply_point(point, t.matrix);
}

void inverse_transform_point(Vector& result, const Vector& point, const Transform& t)
{
    result = multiply_point(point, t.inverse);
}

void transform_direction(Vector& result, const Vector& direction, const Transform& t)
{
    result = multiply_direction(direction, t.matrix);
}

void inverse_transform_direction(Vector& result, const Vector& direction, const Transform& t)
{
    result = multiply_direction(direction, t.inverse);
}

// The transposed inverse keeps a normal perpendicular to its surface under uneven scaling: with
// factors (2, 1, 1), the normal (1, 1, 0) becomes (0.5, 1, 0), and the tangent (1, -1, 0) becomes
// (2, -1, 0). The length is not restored to 1.
void transform_normal(Vector& result, const Vector& normal, const Transform& t)
{
    result = multiply_transposed(normal, t.inverse);
}

// Each factor must be nonzero, since the inverse holds its reciprocal.
void compute_scaling_transform(Transform& t, const Vector& factors)
{
    matrix_identity(t.matrix);
    t.matrix.m[0][0] = factors.x;
    t.matrix.m[1][1] = factors.y;
    t.matrix.m[2][2] = factors.z;
    matrix_identity(t.inverse);
    t.inverse.m[0][0] = 1.0 / factors.x;
    t.inverse.m[1][1] = 1.0 / factors.y;
    t.inverse.m[2][2] = 1.0 / factors.z;
}

void compute_translation_transform(Transform& t, const Vector& offset)
{
    matrix_identity(t.matrix);
    t.matrix.m[3][0] = offset.x;
    t.matrix.m[3][1] = offset.y;
    t.matrix.m[3][2] = offset.z;
    matrix_identity(t.inverse);
    t.inverse.m[3][0] = -offset.x;
    t.inverse.m[3][1] = -offset.y;
    t.inverse.m[3][2] = -offset.z;
}

namespace {

// Applies the elementary rotation r after what t already holds.
void append_rotation(Transform& t, const Matrix& r)
{
    // The transpose of a rotation is its inverse, so it goes in front of the inverse t already
    // has.
    Matrix r_transposed;
    matrix_transpose(r_transposed, r);
    matrix_multiply(t.matrix, t.matrix, r);
    matrix_multiply(t.inverse, r_transposed, t.inverse);
}

}  // namespace

// Angles are in degrees and turn about x, then y, then z; the order matters. With (90, 0, 90), the
// point (0, 1, 0) goes to (0, 0, 1) and the z turn leaves it there.
void compute_rotation_transform(Transform& t, const Vector& angles)
{
    constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
    const double cos_x = std::cos(angles.x * DEGREES_TO_RADIANS);
    const double sin_x = std::sin(angles.x * DEGREES_TO_RADIANS);
    const double cos_y = std::cos(angles.y * DEGREES_TO_RADIANS);
    const double sin_y = std::sin(angles.y * DEGREES_TO_RADIANS);
    const double cos_z = std::cos(angles.z * DEGREES_TO_RADIANS);
    const double sin_z = std::sin(angles.z * DEGREES_TO_RADIANS);

    matrix_identity(t.matrix);
    t.matrix.m[1][1] = cos_x;
    t.matrix.m[1][2] = sin_x;
    t.matrix.m[2][1] = -sin_x;
    t.matrix.m[2][2] = cos_x;
    matrix_transpose(t.inverse, t.matrix);

    Matrix r;
    matrix_identity(r);
    r.m[0][0] = cos_y;
    r.m[0][2] = -sin_y;
    r.m[2][0] = sin_y;
    r.m[2][2] = cos_y;
    append_rotation(t, r);

    matrix_identity(r);
    r.m[0][0] = cos_z;
    r.m[0][1] = sin_z;
    r.m[1][0] = -sin_z;
    r.m[1][1] = cos_z;
    append_rotation(t, r);
}

void compose_transforms(Transform& t, const Transform& n)
{
    matrix_multiply(t.matrix, t.matrix, n.matrix);
    matrix_multiply(t.inverse, n.inverse, t.inverse);
}

// The angle is in radians, unlike compute_rotation_transform's, and the caller's axis is
// overwritten with its normalized form.
void compute_axis_rotation_transform(Transform& t, Vector& axis, double angle)
{
    axis = normalize(axis);
    const double x = axis.x;
    const double y = axis.y;
    const double z = axis.z;
    const double c = std::cos(angle);
    const double s = std::sin(angle);

    matrix_identity(t.matrix);
    t.matrix.m[0][0] = (1.0 - x * x) * c + x * x;
    t.matrix.m[0][1] = x * y * (1.0 - c) + z * s;
    t.matrix.m[0][2] = x * z * (1.0 - c) - y * s;
    t.matrix.m[1][0] = x * y * (1.0 - c) - z * s;
    t.matrix.m[1][1] = (1.0 - y * y) * c + y * y;
    t.matrix.m[1][2] = y * z * (1.0 - c) + x * s;
    t.matrix.m[2][0] = x * z * (1.0 - c) + y * s;
    t.matrix.m[2][1] = y * z * (1.0 - c) - x * s;
    t.matrix.m[2][2] = (1.0 - z * z) * c + z * z;
    matrix_transpose(t.inverse, t.matrix);
}

// Carries a shape built along z to its place: scale, turn z onto axis, then move to origin. The
// axis must have unit length, since acos reads its z as a cosine. With axis (1, 0, 0) and length
// 5, (0, 0, 1) lands at origin + (5, 0, 0).
void compute_coordinate_transform(Transform& t, const Vector& origin, const Vector& axis, double radius,
                                  double length)
{
    compute_scaling_transform(t, Vector{radius, radius, length});

    // The turning axis is z cross axis, which vanishes when axis is along z; x then serves for the
    // turn by 0 or 180 degrees.
    Vector auxiliary = (std::fabs(axis.z) == 1.0) ? Vector{1.0, 0.0, 0.0} : Vector{-axis.y, axis.x, 0.0};
    Transform step;
    compute_axis_rotation_transform(step, auxiliary, std::acos(axis.z));
    compose_transforms(t, step);

    compute_translation_transform(step, origin);
    compose_transforms(t, step);
}

std::unique_ptr<Transform> create_transform()
{
    return std::make_unique<Transform>();
}

std::unique_ptr<Transform> copy_transform(const Transform* t)
{
    return t ? std::make_unique<Transform>(*t) : nullptr;
}

Vector unit_or(const Vector& n, const Vector& fallback, double least_length_squared)
{
    const double length_squared = dot(n, n);
    // Written as a negated >= so that a NaN length also takes the fallback, which is returned as
    // given.
    if (!(length_squared >= least_length_squared) || !is_finite(n)) return fallback;
    if (std::isfinite(length_squared)) return n / std::sqrt(length_squared);
    // Finite components can still overflow when squared, such as 1e200; dividing by the largest
    // one first brings them within -1..1.
    const Vector scaled = n / std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
    return scaled / length(scaled);
}

}  // namespace zorvex
