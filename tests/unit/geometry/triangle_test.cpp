/*
 * Shoots single rays at flat and smooth triangles and compares hit depths, normals, extents and
 * test counters with values worked out by hand. Apart from the primary ray, depth checks go
 * through hit_depth, which opens a stack, lets the triangle push onto it, reads the first entry
 * and closes the stack again. Cases sit in tables, and SCOPED_TRACE names the row in a failure
 * message. Both fixtures derive from Shape_Test, so each test starts with zeroed Statistics and a
 * reset stack pool. The smooth tests share one small triangle, built by smooth(), whose vertex
 * normals differ from the face normal.
 */
#include "geometry/triangle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

// The zeroed counters matter here: the degenerate test compares Triangle_Tests with an exact
// number.
class TriangleTest : public Shape_Test {};

// The case's third coordinate goes onto the given axis, so one table tries each
// projection plane.
Vector onto_axis(const Vector& v, int axis)
{
    // (1, 2, 3) becomes (3, 1, 2) for axis 0 and (1, 3, 2) for axis 1, and stays as it is for axis
    // 2. Points and directions must go through the same mapping, or the expected depths no longer
    // hold.
    return axis == 0 ? Vector{v.z, v.x, v.y} : axis == 1 ? Vector{v.x, v.z, v.y} : v;
}

// The depth of the ray's hit with the object, or -1 for none.
double hit_depth(const Object& object, const Vector& origin, const Vector& direction)
{
    Istack& stack = open_istack();
    // make_ray normalises the direction, so the depth is a distance whatever length the caller's
    // vector has.
    const int found = object.all_intersections(make_ray(origin, direction), stack);
    // The answer must be the number of entries pushed, not just nonzero.
    EXPECT_EQ(stack.top, static_cast<unsigned>(found));
    // Entry 0 holds this ray's hit only if something was pushed. The depth is copied out before
    // the stack is closed.
    const double depth = found ? stack.entries[0].depth : -1.0;
    close_istack(stack);
    return depth;
}

// A tolerance of 0 asks for equal components, though 0 and -0 still match because their difference
// is 0.
void expect_vector_near(const Vector& actual, const Vector& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(TriangleTest, HitsInsideAndOnTheEdgesInEitherWindingAndEveryProjection)
{
    // The triangle (0, 0), (2, 0), (0, 2) in the plane z = 2 (before onto_axis).
    struct Case {
        const char* name;
        Vector origin, direction;
        double depth;  // -1: no hit
    };
    // The ray starts 1.1 below the plane and climbs 0.0011 for each unit of x, so it meets the
    // plane after 1000 units of x, at x = 0.5. Its length also counts the climb: about 1000.0006.
    const double slant_hit = 1000 * std::sqrt(1 + 0.0011 * 0.0011);
    // Points on an edge or vertex count as hits, while 1e-6 outside an edge already misses, so any
    // slack at the edges must stay below that. The start at 1.9995 is only 0.0005 from the plane,
    // too near to count.
    const Case cases[] = {
        {"inside", {0.5, 0.5, 0}, {0, 0, 1}, 2},
        {"from behind", {0.5, 0.5, 4}, {0, 0, -1}, 2},
        {"on the edge y = 0", {1, 0, 0}, {0, 0, 1}, 2},
        {"on the long edge", {1, 1, 0}, {0, 0, 1}, 2},
        {"on a vertex", {2, 0, 0}, {0, 0, 1}, 2},
        {"beyond the long edge", {1.5, 1.5, 0}, {0, 0, 1}, -1},
        {"beside the edge x = 0", {-0.01, 0.5, 0}, {0, 0, 1}, -1},
        {"just below the edge y = 0", {0.5, -1e-6, 0}, {0, 0, 1}, -1},
        {"pointing away", {0.5, 0.5, 0}, {0, 0, -1}, -1},
        {"starting within 0.001", {0.5, 0.5, 1.9995}, {0, 0, 1}, -1},
        // Both cross the face at (0.5, 0.5); the first is within 0.001 of parallel.
        {"inside the parallel band", {-999.5, 0.5, 2 - 0.9}, {1, 0, 0.0009}, -1},
        {"just outside the band", {-999.5, 0.5, 2 - 1.1}, {1, 0, 0.0011}, slant_hit},
    };
    for (int axis = 0; axis < 3; axis++) {
        // Swapping b and c turns the face normal round. The expected depths stay the same, so a
        // hit may not depend on which side the ray comes from.
        for (bool reversed : {false, true}) {
            const Vector a = onto_axis({0, 0, 2}, axis);
            const Vector b = onto_axis({2, 0, 2}, axis);
            const Vector c = onto_axis({0, 2, 2}, axis);
            const auto triangle = reversed ? make_triangle(a, c, b) : make_triangle(a, b, c);
            ASSERT_EQ(triangle->face.degenerate, 0);
            // The mapped triangle lies in a plane of constant coordinate `axis`, so its normal has
            // no other nonzero component and the dominant axis is certain.
            EXPECT_EQ(triangle->face.dominant_axis, axis);
            for (const Case& k : cases) {
                SCOPED_TRACE(testing::Message()
                             << k.name << ", axis " << axis << (reversed ? ", reversed" : ""));
                const double depth =
                    hit_depth(*triangle, onto_axis(k.origin, axis), onto_axis(k.direction, axis));
                EXPECT_NEAR(depth, k.depth, 1e-9);
            }
        }
    }
}

TEST_F(TriangleTest, FaceNormalExtentAndAPrimaryRay)
{
    auto triangle = make_triangle({0, 0, 2}, {2, 0, 2}, {0, 2, 2});
    Vector n;
    triangle->normal(n, Vector{0.5, 0.5, 2});
    // (v1 - v2) x (v3 - v2) = (-2, 0, 0) x (-2, 2, 0) = (0, 0, -4).
    expect_vector_near(n, {0, 0, -1}, 0);
    // Points p of the plane satisfy normal . p + distance = 0. Here (0, 0, -1) . (x, y, 2) = -2,
    // so the distance is +2.
    EXPECT_EQ(triangle->face.distance, 2.0);
    expect_vector_near(triangle->extent_low, {0, 0, 2}, 0);
    // Each side is 1e-5 longer than the vertices need, which gives the flat z side some thickness.
    // The low corner itself is not moved.
    expect_vector_near(triangle->extent_size, {2 + 1e-5, 2 + 1e-5, 1e-5}, 1e-15);
    // A triangle encloses no volume, so even a point on the face is not inside.
    EXPECT_EQ(triangle->inside(Vector{0.5, 0.5, 2}), 0);

    // A primary ray from the camera location: -(normal . location + distance) = -(0 + 2),
    // over normal . direction = -1.
    triangle->cache_camera_terms(Vector{0.5, 0.5, 0});
    Ray ray = make_ray({0.5, 0.5, 0}, {0, 0, 1});
    // The flag selects the terms cached just above, so the ray must start at the very location
    // given to cache_camera_terms.
    ray.primary = true;
    Istack& stack = open_istack();
    EXPECT_EQ(triangle->all_intersections(ray, stack), 1);
    // Exact comparison works because the depth is -2 / -1, with no rounding.
    EXPECT_EQ(stack.entries[0].depth, 2.0);
    EXPECT_EQ(stack.entries[0].object, triangle.get());
    close_istack(stack);
}

TEST_F(TriangleTest, DegenerateTrianglesAreNeverHitAndHaveAnEmptyExtent)
{
    struct Case {
        const char* name;
        Vector a, b, c;
    };
    // In the first three rows (v1 - v2) x (v3 - v2) is zero. In the last its z component is -1e200
    // * 1e200, which overflows to minus infinity, so a check for a short normal alone would not
    // catch it.
    const Case cases[] = {
        {"three equal vertices", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
        {"two equal vertices", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {"collinear", {0, 0, 0}, {1, 1, 0}, {2, 2, 0}},
        {"overflowing cross product", {0, 0, 0}, {1e200, 0, 0}, {0, 1e200, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto triangle = make_triangle(k.a, k.b, k.c);
        EXPECT_EQ(triangle->face.degenerate, 1);
        // Running the setup again must report failure again.
        EXPECT_EQ(triangle->triangle_setup(), 0);
        // Low above high on every axis.
        EXPECT_LT(triangle->extent_low.x + triangle->extent_size.x, triangle->extent_low.x);
        EXPECT_LT(triangle->extent_low.y + triangle->extent_size.y, triangle->extent_low.y);
        EXPECT_LT(triangle->extent_low.z + triangle->extent_size.z, triangle->extent_low.z);
        // Never hit, even by a ray through a vertex; transformations leave it alone.
        EXPECT_EQ(hit_depth(*triangle, k.a - Vector{0, 0, 1}, {0, 0, 1}), -1.0);
        triangle->translate(Vector{5, 5, 5});
        triangle->scale(Vector{2, 2, 2});
        triangle->rotate(Vector{0, 90, 0});
        expect_vector_near(triangle->face.vertex1, k.a, 0);
        // The copy must carry the degenerate flag along, as its vertices alone would not stop a
        // hit test from using a meaningless normal.
        const auto copied = triangle->copy();
        EXPECT_EQ(static_cast<const Triangle&>(*copied).face.degenerate, 1);
    }
    // One hit_depth call per row makes four tests: a ray at a degenerate triangle is still counted
    // as a test, but never as a success.
    EXPECT_EQ(Statistics.Triangle_Tests, 4);
    EXPECT_EQ(Statistics.Triangle_Tests_Succeeded, 0);
}

TEST_F(TriangleTest, TransformationsMoveTheFaceAndItsExtent)
{
    // The centroid (2/3, 2/3, 2) is hit after each transformation at its new place.
    const Vector centroid{2.0 / 3, 2.0 / 3, 2};
    Transform general;
    Transform step;
    compute_scaling_transform(general, Vector{1, 3, -2});
    compute_rotation_transform(step, Vector{10, 50, -30});
    // Unequal factors with a negative one, a rotation and a translation are combined, so the
    // general case covers stretching, mirroring, turning and moving at once.
    compose_transforms(general, step);
    compute_translation_transform(step, Vector{-1, 4, 2});
    compose_transforms(general, step);
    enum Kind { TRANSLATE, ROTATE, SCALE, TRANSFORM };
    struct Case {
        const char* name;
        Kind kind;
        Vector v;
    };
    const Case cases[] = {
        {"translate", TRANSLATE, {1, 2, 3}}, {"rotate", ROTATE, {0, 0, 90}}, {"mirror", SCALE, {-1, 1, 1}},
        {"scale", SCALE, {2, 0.5, 3}},       {"transform", TRANSFORM, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto triangle = make_triangle({0, 0, 2}, {2, 0, 2}, {0, 2, 2});
        Transform t;
        // Each branch applies the move to the triangle and builds the matching matrix in t, from
        // which the expected positions are computed independently of the triangle.
        switch (c.kind) {
            case TRANSLATE:
                triangle->translate(c.v);
                compute_translation_transform(t, c.v);
                break;
            case ROTATE:
                triangle->rotate(c.v);
                compute_rotation_transform(t, c.v);
                break;
            case SCALE:
                triangle->scale(c.v);
                compute_scaling_transform(t, c.v);
                break;
            case TRANSFORM:
                triangle->transform(general);
                t = general;
                break;
        }
        Vector moved;
        // These transforms are affine, so the moved centroid is still the centroid of the moved
        // vertices and lies well inside the face.
        transform_point(moved, centroid, t);
        Vector n;
        triangle->normal(n, moved);
        EXPECT_NEAR(length(n), 1.0, 1e-12);
        // Along the normal, from either side.
        EXPECT_NEAR(hit_depth(*triangle, moved - n * 3, n), 3.0, 1e-9);
        EXPECT_NEAR(hit_depth(*triangle, moved + n * 3, -n), 3.0, 1e-9);
        // The new extent is the box of the moved vertices.
        Vector low{1e30, 1e30, 1e30};
        for (const Vector& v : {Vector{0, 0, 2}, Vector{2, 0, 2}, Vector{0, 2, 2}}) {
            Vector w;
            transform_point(w, v, t);
            low = {std::fmin(low.x, w.x), std::fmin(low.y, w.y), std::fmin(low.z, w.z)};
        }
        // For the mirror row the vertices become (0, 0, 2), (-2, 0, 2) and (0, 2, 2), so the low
        // corner is (-2, 0, 2). Moving the old low corner (0, 0, 2) would give the wrong box.
        expect_vector_near(triangle->extent_low, low, 1e-12);
    }
}

class SmoothTriangleTest : public Shape_Test {};

// The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) with the given vertex normals
// (normalised unless too short), in the given order of its vertices.
std::unique_ptr<Smooth_Triangle> smooth(const Vector& n1, const Vector& n2, const Vector& n3,
                                        bool reversed = false)
{
    // A zero normal has no direction to normalise to, so it is passed on unchanged. The tests of
    // vanishing normals depend on this.
    const auto unit = [](const Vector& n) { return length(n) >= DEGENERATE_LENGTH ? normalize(n) : n; };
    const Vector points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector normals[3] = {unit(n1), unit(n2), unit(n3)};
    if (!reversed) return make_smooth_triangle(points, normals);
    // Points and normals are swapped together, so each vertex keeps its own normal and only the
    // winding changes.
    const Vector reversed_points[3] = {points[0], points[2], points[1]};
    const Vector reversed_normals[3] = {normals[0], normals[2], normals[1]};
    return make_smooth_triangle(reversed_points, reversed_normals);
}

// Vertex normals that lean out of the face (0, 0, 0), (1, 0, 0), (0, 1, 0).
const Vector N1{0, 0, 1};
const Vector N2 = normalize(Vector{1, 0, 1});
const Vector N3 = normalize(Vector{0, 1, 1});

Vector normal_at(const Object& object, const Vector& point)
{
    Vector n;
    object.normal(n, point);
    return n;
}

TEST_F(SmoothTriangleTest, NormalIsInterpolatedFromTheVertices)
{
    struct Case {
        const char* name;
        Vector point, normal;
    };
    // At a vertex only that vertex's normal counts. Halfway along edge 2-3, N2 and N3 weigh 0.5
    // each, and their sum points along (1, 1, 2). At the centroid the three weights are equal.
    const Case cases[] = {
        {"vertex1", {0, 0, 0}, N1},
        {"vertex2", {1, 0, 0}, N2},
        {"vertex3", {0, 1, 0}, N3},
        {"middle of edge 2-3", {0.5, 0.5, 0}, normalize(Vector{1, 1, 2})},
        {"middle of edge 1-2", {0.5, 0, 0}, normalize(N1 + N2)},
        {"centroid", {1.0 / 3, 1.0 / 3, 0}, normalize(N1 + N2 + N3)},
    };
    for (bool reversed : {false, true}) {
        const auto triangle = smooth(N1, N2, N3, reversed);
        // check_rays_at_faces in the property tests relies on BOTH_SIDES_LIT_FLAG to choose
        // between casting to Smooth_Triangle and to Triangle.
        EXPECT_EQ(triangle->type_flags, PATCH_FLAG | BOTH_SIDES_LIT_FLAG);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (reversed ? ", reversed" : ""));
            // The expected normal is the same for both windings: it follows the vertex normals,
            // not the orientation of the face.
            expect_vector_near(normal_at(*triangle, c.point), c.normal, 1e-12);
        }
        EXPECT_NEAR(hit_depth(*triangle, {0.25, 0.25, -1}, {0, 0, 1}), 1.0, 1e-12);
    }
}

TEST_F(SmoothTriangleTest, AVanishingInterpolatedNormalGivesWayToTheFaceNormal)
{
    // (v1 - v2) x (v3 - v2) = (-1, 0, 0) x (-1, 1, 0) = (0, 0, -1).
    const Vector face{0, 0, -1};
    struct Case {
        const char* name;
        Vector n1, n2, n3, point;
    };
    // At vertex1 the zero normal has the full weight. In the second row the point is the middle of
    // edge 2-3, where 0.5 * (0, 0, 1) and 0.5 * (0, 0, -1) add up to zero. Without the fallback
    // there would be nothing to normalise.
    const Case cases[] = {
        {"zero normal at vertex1", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}},
        {"opposite normals cancel", {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0.5, 0.5, 0}},
        {"all normals zero", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.2, 0.3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto triangle = smooth(c.n1, c.n2, c.n3);
        expect_vector_near(normal_at(*triangle, c.point), face, 0);
        // Still hit.
        EXPECT_NEAR(hit_depth(*triangle, {0.25, 0.25, -1}, {0, 0, 1}), 1.0, 1e-12);
    }
}

TEST_F(SmoothTriangleTest, TransformationsCarryTheVertexNormals)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(Smooth_Triangle&);
        Vector vertex2, normal2;  // where vertex2 lands, and its normal there
    };
    const Case cases[] = {
        {"translate",
         [](Smooth_Triangle& t) {
             t.translate(Vector{1, 2, 3});
         },
         {2, 2, 3},
         N2},
        {"rotate",
         [](Smooth_Triangle& t) {
             t.rotate(Vector{0, 0, 90});
         },
         {0, 1, 0},
         normalize(Vector{0, 1, 1})},
        // scale leaves the vertex normals as they were given.
        {"scale",
         [](Smooth_Triangle& t) {
             t.scale(Vector{2, 1, 1});
         },
         {2, 0, 0},
         N2},
        // transform maps them as normals: (1, 0, 1) / sqrt 2 times the inverse transpose.
        {"transform",
         [](Smooth_Triangle& t) {
             Transform s;
             compute_scaling_transform(s, Vector{2, 1, 1});
             // The inverse transpose of this scaling halves x, so (1, 0, 1) turns into (0.5, 0, 1)
             // before normalising. The same stretch through scale() is expected to keep N2.
             t.transform(s);
         },
         {2, 0, 0},
         normalize(Vector{0.5, 0, 1})},
        {"mirror",
         [](Smooth_Triangle& t) {
             t.scale(Vector{-1, 1, 1});
         },
         {-1, 0, 0},
         N2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto triangle = smooth(N1, N2, N3);
        c.change(*triangle);
        ASSERT_EQ(triangle->face.degenerate, 0);
        // Getting back the normal of vertex2 alone needs interpolation data that match the moved
        // vertices; data left from the old position would mix in the other normals.
        expect_vector_near(normal_at(*triangle, c.vertex2), c.normal2, 1e-12);
        const Vector middle = (triangle->face.vertex1 + triangle->face.vertex2 + triangle->face.vertex3) / 3;
        // The middle is taken from the moved face, so it lies inside the triangle in each row.
        // Starting one unit normal away from it gives depth 1.
        EXPECT_NEAR(hit_depth(*triangle, middle - triangle->face.normal, triangle->face.normal), 1.0, 1e-12);
        EXPECT_NEAR(length(normal_at(*triangle, middle)), 1.0, 1e-12);
    }
}

}  // namespace
}  // namespace zorvex
