#include "geometry/triangle.h"

#include <cmath>
#include <utility>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/istack.h"

namespace zorvex {

namespace {

// The padding of a triangle's extent on each axis, so that a triangle lying in a
// coordinate plane still has a box of some thickness.
constexpr double EXTENT_PADDING = 1e-5;
// A point whose (P - vertex1) . perpendicular is below this is at vertex1.
constexpr double VERTEX1_BAND = 1e-9;

double component(const Vector& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The point's coordinates in the plane across the dominant axis.
void project_on_face(const Vector& point, int dominant_axis, double& u, double& v)
{
    switch (dominant_axis) {
        case 0:
            u = point.y;
            v = point.z;
            break;
        case 1:
            u = point.x;
            v = point.z;
            break;
        default:
            u = point.x;
            v = point.y;
    }
}

// The axis of the largest |component|; ties go towards z, then y.
int largest_axis(const Vector& v)
{
    const double x = std::fabs(v.x);
    const double y = std::fabs(v.y);
    const double z = std::fabs(v.z);
    if (x > y && x > z) return 0;
    if (y > z) return 1;
    return 2;
}

// The plane, the dominant axis and the winding, from the vertices. Answers
// false (and marks the face degenerate) when the vertices span no plane; exchanged
// tells whether vertex1 and vertex2 were exchanged.
bool setup_face(Triangle_Face& face, bool& exchanged)
{
    exchanged = false;
    const Vector normal = cross(face.vertex1 - face.vertex2, face.vertex3 - face.vertex2);
    const double normal_length = length(normal);
    // Coordinates so large that the cross product overflows span no usable plane either.
    if (!(normal_length >= DEGENERATE_LENGTH) || !std::isfinite(normal_length)) {
        face.degenerate = 1;
        return false;
    }
    face.normal = normal / normal_length;
    face.distance = -dot(face.normal, face.vertex1);

    face.dominant_axis = largest_axis(face.normal);

    // Exchanging vertex1 and vertex2 when vertex3 fails the first edge test makes every
    // point of the projected face pass all three.
    double u1, v1, u2, v2, u3, v3;
    project_on_face(face.vertex1, face.dominant_axis, u1, v1);
    project_on_face(face.vertex2, face.dominant_axis, u2, v2);
    project_on_face(face.vertex3, face.dominant_axis, u3, v3);
    if ((v2 - v3) * (u2 - u1) > (u2 - u3) * (v2 - v1)) {
        std::swap(face.vertex1, face.vertex2);
        exchanged = true;
    }
    return true;
}

void set_face_extent(Object& object, const Triangle_Face& face)
{
    const Vector& a = face.vertex1;
    const Vector& b = face.vertex2;
    const Vector& c = face.vertex3;
    const Vector low{std::fmin(a.x, std::fmin(b.x, c.x)), std::fmin(a.y, std::fmin(b.y, c.y)),
                     std::fmin(a.z, std::fmin(b.z, c.z))};
    const Vector high{std::fmax(a.x, std::fmax(b.x, c.x)), std::fmax(a.y, std::fmax(b.y, c.y)),
                      std::fmax(a.z, std::fmax(b.z, c.z))};
    object.extent_low = low;
    object.extent_size = high - low + Vector{EXTENT_PADDING, EXTENT_PADDING, EXTENT_PADDING};
}

// The box of a triangle that is never hit: its low corner lies above its high corner on
// every axis, so it adds nothing to a box around several objects and no ray enters it.
void set_empty_extent(Object& object)
{
    object.extent_low = {HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
    object.extent_size = {-2.0 * HUGE_EXTENT, -2.0 * HUGE_EXTENT, -2.0 * HUGE_EXTENT};
}

int face_all_intersections(const Triangle_Face& face, const Ray& ray, Istack& stack, const Object* object)
{
    double depth;
    Vector point;
    if (!intersect_triangle(face, ray, depth, point)) return 0;
    return push_clipped_hit(stack, depth, point, object);
}

void scale_vertices(Triangle_Face& face, const Vector& factors)
{
    face.vertex1 = multiply(face.vertex1, factors);
    face.vertex2 = multiply(face.vertex2, factors);
    face.vertex3 = multiply(face.vertex3, factors);
}

void transform_vertices(Triangle_Face& face, const Transform& t)
{
    transform_point(face.vertex1, face.vertex1, t);
    transform_point(face.vertex2, face.vertex2, t);
    transform_point(face.vertex3, face.vertex3, t);
}

void translate_face(Triangle_Face& face, const Vector& offset)
{
    face.distance -= dot(face.normal, offset);
    face.vertex1 = face.vertex1 + offset;
    face.vertex2 = face.vertex2 + offset;
    face.vertex3 = face.vertex3 + offset;
}

// A vertex normal carried through a transform as normals are; one that was too short
// to normalise stays too short.
void transform_vertex_normal(Vector& normal, const Transform& t)
{
    transform_normal(normal, normal, t);
    const double normal_length = length(normal);
    if (normal_length >= DEGENERATE_LENGTH) normal = normal / normal_length;
}

// The interpolation terms of a smooth triangle, from its vertices.
void smooth_triangle_setup(Smooth_Triangle& triangle)
{
    const Triangle_Face& face = triangle.face;
    const Vector opposite_edge = face.vertex3 - face.vertex2;
    triangle.smooth_axis = largest_axis(opposite_edge);
    triangle.smooth_length = component(opposite_edge, triangle.smooth_axis);

    // q runs from vertex1 towards the line through vertex2 and vertex3, at right angles
    // to it; perpendicular is q over vertex1's distance from that line.
    const Vector along = normalize(face.vertex2 - face.vertex3);
    const Vector u = face.vertex1 - face.vertex3;
    const Vector q = normalize(along * dot(along, u) - u);
    triangle.perpendicular = -q / dot(u, q);
}

// The vertex normals of a smooth triangle interpolated at a point of its face.
Vector interpolated_normal(const Smooth_Triangle& triangle, const Vector& point)
{
    const Triangle_Face& face = triangle.face;
    const Vector r = point - face.vertex1;
    const double d = dot(r, triangle.perpendicular);
    Vector interpolated;
    if (d < VERTEX1_BAND) {
        interpolated = triangle.normal1;  // unit length when it was given long enough
    } else {
        // f: where the line from vertex1 through the point meets the opposite edge,
        // from vertex2 (0) to vertex3 (1).
        const double f =
            component(face.vertex1 + r / d - face.vertex2, triangle.smooth_axis) / triangle.smooth_length;
        const Vector a = triangle.normal1 + (triangle.normal2 - triangle.normal1) * d;
        const Vector b = triangle.normal1 + (triangle.normal3 - triangle.normal1) * d;
        interpolated = a + (b - a) * f;
    }
    // Vertex normals that cancel out, or one that was too short to normalise, leave no
    // direction: the face normal stands in.
    const double interpolated_length = length(interpolated);
    return interpolated_length >= DEGENERATE_LENGTH ? interpolated / interpolated_length : face.normal;
}

}  // namespace

template <bool Smooth>
Triangle_Kind<Smooth>::Triangle_Kind()
    : Object(Smooth ? PATCH_FLAG | BOTH_SIDES_LIT_FLAG : PATCH_FLAG,
             Smooth ? Direct_Kind::SMOOTH_TRIANGLE : Direct_Kind::TRIANGLE)
{
}

std::unique_ptr<Triangle> make_triangle(const Vector& vertex1, const Vector& vertex2, const Vector& vertex3)
{
    auto triangle = std::make_unique<Triangle>();
    triangle->face.vertex1 = vertex1;
    triangle->face.vertex2 = vertex2;
    triangle->face.vertex3 = vertex3;
    triangle->triangle_setup();
    return triangle;
}

std::unique_ptr<Smooth_Triangle> make_smooth_triangle(const Vector vertices[3], const Vector normals[3])
{
    auto triangle = std::make_unique<Smooth_Triangle>();
    triangle->face.vertex1 = vertices[0];
    triangle->face.vertex2 = vertices[1];
    triangle->face.vertex3 = vertices[2];
    triangle->normal1 = normals[0];
    triangle->normal2 = normals[1];
    triangle->normal3 = normals[2];
    triangle->triangle_setup();
    return triangle;
}

template <bool Smooth>
int Triangle_Kind<Smooth>::triangle_setup()
{
    bool exchanged;
    if (!setup_face(face, exchanged)) {
        set_empty_extent(*this);
        return 0;
    }
    if constexpr (Smooth) {
        if (exchanged) std::swap(this->normal1, this->normal2);
        smooth_triangle_setup(*this);
    }
    set_face_extent(*this, face);
    return 1;
}

template <bool Smooth>
int Triangle_Kind<Smooth>::all_intersections(const Ray& ray, Istack& stack) const
{
    return face_all_intersections(face, ray, stack, this);
}

template <bool Smooth>
int Triangle_Kind<Smooth>::inside(const Vector&) const
{
    return 0;
}

template <bool Smooth>
void Triangle_Kind<Smooth>::normal(Vector& result, const Vector& point) const
{
    if constexpr (Smooth)
        result = interpolated_normal(*this, point);
    else
        result = face.normal;
}

template <bool Smooth>
std::unique_ptr<Object> Triangle_Kind<Smooth>::copy() const
{
    auto result = std::make_unique<Triangle_Kind>();
    result->face = face;
    static_cast<Triangle_Terms<Smooth>&>(*result) = *this;
    return result;
}

template <bool Smooth>
void Triangle_Kind<Smooth>::translate(const Vector& offset)
{
    if (face.degenerate) return;
    translate_face(face, offset);
    // A flat triangle moves its extent as it is; a smooth one sets up its face and
    // interpolation terms again.
    if constexpr (Smooth) {
        triangle_setup();
    } else {
        extent_low = extent_low + offset;
    }
}

template <bool Smooth>
void Triangle_Kind<Smooth>::scale(const Vector& factors)
{
    if (face.degenerate) return;
    scale_vertices(face, factors);
    triangle_setup();
}

template <bool Smooth>
void Triangle_Kind<Smooth>::transform(const Transform& t)
{
    if (face.degenerate) return;
    transform_vertices(face, t);
    if constexpr (Smooth) {
        transform_vertex_normal(this->normal1, t);
        transform_vertex_normal(this->normal2, t);
        transform_vertex_normal(this->normal3, t);
    }
    triangle_setup();
}

template <bool Smooth>
void Triangle_Kind<Smooth>::invert()
{
}

template class Triangle_Kind<false>;
template class Triangle_Kind<true>;

}  // namespace zorvex
