// Triangles, the building block of meshes, and smooth triangles, which interpolate a
// normal per vertex across the face so that a mesh looks curved. Both are kept flat in
// world space: the three vertices, the plane through them and the axis along which the
// face is projected for its edge tests. Neither has an inside (PATCH_FLAG); the smooth
// triangle is lit from both sides (BOTH_SIDES_LIT_FLAG).
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/object_model.h"

namespace zorvex {

// Rays within this much of parallel to the face miss it, and nearer hits are the
// surface the ray starts on.
constexpr double TRIANGLE_TOLERANCE = 1e-3;
// Shorter cross products make a degenerate triangle; shorter vertex normals cannot be
// normalised (and shorter interpolated normals give way to the face normal).
constexpr double DEGENERATE_LENGTH = 1e-9;

// What both kinds share: the plane and the vertices, made by setup_face. The edge tests
// project the vertices across the dominant axis as they go: projection coordinates
// (u, v) are (y, z) for dominant axis x, (x, z) for y and (x, y) for z. Nothing more is
// kept, since a big mesh is mostly this record.
struct Triangle_Face {
    Vector normal;          // unit face normal
    double distance = 0.0;  // points P of the plane have normal . P + distance = 0
    // Never hit; translate, rotate, scale and transform leave it alone.
    std::int16_t degenerate = 0;
    int dominant_axis = 2;  // 0 x, 1 y, 2 z: the largest component of the normal
    // The vertices, wound so that every point of the projected face lies on the inner
    // side of the edges (vertex1, vertex2), (vertex2, vertex3), (vertex3, vertex1);
    // setup_face may exchange vertex1 and vertex2 to make it so.
    Vector vertex1, vertex2, vertex3;
};

// What a smooth triangle keeps beyond the face: the vertex normals and the terms that
// interpolate them. A flat triangle keeps nothing more (Face_Only).
struct Vertex_Normals {
    // The unit vertex normals of vertex1, vertex2 and vertex3; one that was shorter than
    // DEGENERATE_LENGTH when given is kept as it was.
    Vector normal1, normal2, normal3;
    // (P - vertex1) . perpendicular is 0 at vertex1 and 1 on the line through vertex2
    // and vertex3.
    Vector perpendicular;
    int smooth_axis = 2;         // the largest component of vertex3 - vertex2
    double smooth_length = 0.0;  // that component, signed
};
struct Face_Only {};
template <bool Smooth>
using Triangle_Terms = std::conditional_t<Smooth, Vertex_Normals, Face_Only>;

// The two triangle kinds share one class template: Triangle (Smooth false) and
// Smooth_Triangle (Smooth true), which also keeps the Vertex_Normals.
template <bool Smooth>
class Triangle_Kind final : public Object, public Triangle_Terms<Smooth> {
   public:
    // PATCH_FLAG, and BOTH_SIDES_LIT_FLAG for the smooth triangle; make_triangle and
    // make_smooth_triangle give the rest.
    Triangle_Kind();

    // Pushes the one hit of a ray that meets the face between TRIANGLE_TOLERANCE and
    // MAX_DISTANCE at a point inside or on the edges, when the point passes the
    // clipped_by list; answers 1 then. Rays within TRIANGLE_TOLERANCE of parallel miss.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // The same hit without a stack.
    int direct_hits(const Ray& ray, double (&depths)[MAX_DIRECT_HITS]) const override;
    // 0: a triangle has no inside.
    int inside(const Vector& point) const override;
    // Triangle: the face normal, wherever the point. Smooth triangle: the vertex normals
    // interpolated across the face, unit length; the face normal where the interpolated
    // normal is shorter than DEGENERATE_LENGTH.
    void normal(Vector& result, const Vector& point) const override;
    std::unique_ptr<Object> copy() const override;
    // Each moves the vertices and rebuilds the plane and extent (rotate comes to
    // transform through Object's default); a degenerate triangle is left alone. Scaling
    // leaves a smooth triangle's vertex normals as they are; transform carries them
    // through the transform's normal mapping (and normalises them again).
    void translate(const Vector& offset) override;
    void scale(const Vector& factors) override;
    void transform(const Transform& t) override;
    // Does nothing.
    void invert() override;

    // From the vertices: the plane, the dominant axis, the winding and the extent
    // (padded by 1e-5 per axis); a smooth triangle exchanges normal1 and normal2
    // with the vertices and computes its interpolation terms. A degenerate triangle is
    // marked and gets an empty extent. Answers 0 for a degenerate triangle.
    int triangle_setup();

    Triangle_Face face;
};

using Triangle = Triangle_Kind<false>;
using Smooth_Triangle = Triangle_Kind<true>;

// Whether the point of the face's plane lies inside the face or on an edge, tested in
// the plane of the coordinates U and V: for each edge from A to B, with B - A as
// (delta_u, delta_v), the point fails when (B.v - v) delta_u > (B.u - u) delta_v.
template <double Vector::*U, double Vector::*V>
inline bool inside_projected_edges(const Triangle_Face& face, const Vector& point)
{
    const double u = point.*U;
    const double v = point.*V;
    const double u1 = face.vertex1.*U, v1 = face.vertex1.*V;
    const double u2 = face.vertex2.*U, v2 = face.vertex2.*V;
    const double u3 = face.vertex3.*U, v3 = face.vertex3.*V;
    if ((v2 - v) * (u2 - u1) > (u2 - u) * (v2 - v1)) return false;
    if ((v3 - v) * (u3 - u2) > (u3 - u) * (v3 - v2)) return false;
    return !((v1 - v) * (u1 - u3) > (u1 - u) * (v1 - v3));
}

inline bool inside_face_edges(const Triangle_Face& face, const Vector& point)
{
    switch (face.dominant_axis) {
        case 0:
            return inside_projected_edges<&Vector::y, &Vector::z>(face, point);
        case 1:
            return inside_projected_edges<&Vector::x, &Vector::z>(face, point);
        default:
            return inside_projected_edges<&Vector::x, &Vector::y>(face, point);
    }
}

// The depth at which the ray meets the face inside or on its edges; counts the
// triangle tests.
inline bool intersect_triangle(const Triangle_Face& face, const Ray& ray, double& depth, Vector& point)
{
    Statistics.Triangle_Tests++;
    if (face.degenerate) return false;

    const double normal_dot_direction = dot(face.normal, ray.direction);
    if (normal_dot_direction > -TRIANGLE_TOLERANCE && normal_dot_direction < TRIANGLE_TOLERANCE) return false;

    // No term of the camera is kept for primary rays: it would be this very numerator,
    // and the face record is most of a big mesh.
    depth = -(dot(face.normal, ray.initial) + face.distance) / normal_dot_direction;
    if (!(depth >= TRIANGLE_TOLERANCE && depth <= MAX_DISTANCE)) return false;

    point = ray.initial + ray.direction * depth;
    if (!inside_face_edges(face, point)) return false;

    Statistics.Triangle_Tests_Succeeded++;
    return true;
}

// The face's one hit without a stack.
inline int face_direct_hits(const Triangle_Face& face, const Ray& ray, double (&depths)[MAX_DIRECT_HITS])
{
    Vector point;
    return intersect_triangle(face, ray, depths[0], point) ? 1 : 0;
}

template <bool Smooth>
inline int Triangle_Kind<Smooth>::direct_hits(const Ray& ray, double (&depths)[MAX_DIRECT_HITS]) const
{
    return face_direct_hits(face, ray, depths);
}

// Both kinds are compiled once, in triangle.cpp.
extern template class Triangle_Kind<false>;
extern template class Triangle_Kind<true>;

// A triangle through the three points, set up; its face is marked degenerate when the
// points are (nearly) collinear.
std::unique_ptr<Triangle> make_triangle(const Vector& vertex1, const Vector& vertex2, const Vector& vertex3);
// A smooth triangle through the points with these vertex normals (each already unit
// length, or shorter than DEGENERATE_LENGTH), set up.
std::unique_ptr<Smooth_Triangle> make_smooth_triangle(const Vector vertices[3], const Vector normals[3]);

}  // namespace zorvex
