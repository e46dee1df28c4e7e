// Vectors, 4x4 matrices, transforms with their exact inverses, and the ray record.
#pragma once

#include <cmath>
#include <memory>

namespace zorvex {

struct Texture;

// A point, direction, normal, set of scale factors or rotation angles (degrees).
struct Vector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vector operator+(const Vector& a, const Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector operator-(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector operator-(const Vector& a)
{
    return {-a.x, -a.y, -a.z};
}
inline Vector operator*(const Vector& a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
inline Vector operator/(const Vector& a, double k)
{
    return {a.x / k, a.y / k, a.z / k};
}
// Component-wise product.
inline Vector multiply(const Vector& a, const Vector& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline double dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed cross product.
inline Vector cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vector& a)
{
    return std::sqrt(dot(a, a));
}
// Divides each component by the length; the caller excludes zero vectors.
inline Vector normalize(const Vector& a)
{
    return a / length(a);
}
inline bool is_finite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// n at unit length, also when its squared length overflows (it is scaled down first);
// fallback when n is not finite or its squared length is below least_length_squared.
Vector unit_or(const Vector& n, const Vector& fallback, double least_length_squared);

// Row-major 4x4; points are row vectors multiplied on the left, translation in row 3.
struct Matrix {
    double m[4][4] = {};
};

// A forward matrix (object to world) kept together with its exact inverse.
struct Transform {
    Matrix matrix;
    Matrix inverse;
    Transform();  // both identity
};

constexpr int MAX_CONTAINING = 10;

// The record traced through the scene. Whoever makes a ray from a copy of a camera ray
// and moves its initial point clears primary.
struct Ray {
    Vector initial;
    Vector direction;           // unit length for every traced ray
    int containing_index = -1;  // top of the containing stack; -1 is empty
    // Entries 0 to containing_index are set; the others are never read (a ray is made
    // for every light and every bounce, so they are not cleared).
    const Texture* containing_textures[MAX_CONTAINING];
    double containing_iors[MAX_CONTAINING];
    // Set only on camera rays (create_camera_ray): the ray starts at the camera location,
    // so shapes may use the terms they cached for that point before the first row.
    bool primary = false;
};

void matrix_identity(Matrix& result);
// result = a x b; result may be a or b.
void matrix_multiply(Matrix& result, const Matrix& a, const Matrix& b);
// result may be m.
void matrix_transpose(Matrix& result, const Matrix& m);

void transform_point(Vector& result, const Vector& point, const Transform& t);
void inverse_transform_point(Vector& result, const Vector& point, const Transform& t);
void transform_direction(Vector& result, const Vector& direction, const Transform& t);
void inverse_transform_direction(Vector& result, const Vector& direction, const Transform& t);
// The normal times the transpose of the inverse; the result is not normalised.
void transform_normal(Vector& result, const Vector& normal, const Transform& t);

void compute_scaling_transform(Transform& t, const Vector& factors);

void compute_translation_transform(Transform& t, const Vector& offset);
// Degrees about x, then y, then z.
void compute_rotation_transform(Transform& t, const Vector& angles);
// t becomes t followed by n.
void compose_transforms(Transform& t, const Transform& n);
// Normalises the caller's axis in place; angle in radians.
void compute_axis_rotation_transform(Transform& t, Vector& axis, double angle);
// Maps the unit z-axis frame onto a cylinder or cone frame.
void compute_coordinate_transform(Transform& t, const Vector& origin, const Vector& axis, double radius,
                                  double length);

std::unique_ptr<Transform> create_transform();
std::unique_ptr<Transform> copy_transform(const Transform* t);

// The elementary moves as general transforms.
inline Transform translation(const Vector& offset)
{
    Transform t;
    compute_translation_transform(t, offset);
    return t;
}

// Degrees about x, then y, then z.
inline Transform rotation(const Vector& angles)
{
    Transform t;
    compute_rotation_transform(t, angles);
    return t;
}

inline Transform scaling(const Vector& factors)
{
    Transform t;
    compute_scaling_transform(t, factors);
    return t;
}

}  // namespace zorvex
