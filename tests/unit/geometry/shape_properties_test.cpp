// Property checks over random transforms, with fixed seeds: at the first hit of a ray
// that enters a shape, the normal is unit length and faces the ray, and the shape's
// inside begins just behind the hit point. Shapes without an inside (triangles) are hit
// where a ray aims at a point of their face, with a unit normal.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "geometry/plane.h"
#include "geometry/quadric.h"
#include "geometry/sphere.h"
#include "geometry/triangle.h"
#include "unit/geometry/random_transforms.h"

namespace zorvex {
namespace {

using Shape_Maker = std::function<std::unique_ptr<Object>(std::mt19937&)>;

// A random point of the box around the centre with the given half size.
Vector random_point(std::mt19937& generator, const Vector& centre, double half_size)
{
    std::uniform_real_distribution<double> offset(-half_size, half_size);
    return centre + Vector{offset(generator), offset(generator), offset(generator)};
}

// Runs `rays` rays from outside the shape to a point inside it, for seeds 1..seeds. The
// inside is tested `step` behind and in front of the hit: wider than the band of
// points on the surface that a shape counts as inside.
void check_entering_rays(const Shape_Maker& make_shape, unsigned seeds, double step = 1e-5)
{
    const double STEP = step;
    reset_istack_pool();
    int checked = 0;
    for (unsigned seed = 1; seed <= seeds; seed++) {
        std::mt19937 generator(seed);
        const std::unique_ptr<Object> shape = make_shape(generator);
        // The extent of a plane is infinite: sample near the origin then.
        const bool finite = shape->extent_size.x < HUGE_EXTENT;
        const Vector centre = finite ? shape->extent_low + shape->extent_size * 0.5 : Vector{};
        const double half =
            finite ? 0.5 * std::max({shape->extent_size.x, shape->extent_size.y, shape->extent_size.z})
                   : 20.0;
        Vector target;
        Vector origin;
        do target = random_point(generator, centre, half);
        while (!inside_object(target, *shape));
        do origin = random_point(generator, centre, 3 * half);
        while (inside_object(origin, *shape));

        Ray ray;
        ray.initial = origin;
        ray.direction = normalize(target - origin);
        Intersection hit;
        if (!intersect_object(hit, shape.get(), ray)) {
            ADD_FAILURE() << "seed " << seed << ": the ray from outside to inside found no hit";
            continue;
        }
        // A target within the surface band may lie just in front of the surface.
        EXPECT_LE(hit.depth, length(target - origin) + STEP) << "seed " << seed;
        if (finite) {
            const Vector from_low = hit.point - shape->extent_low;
            EXPECT_TRUE(from_low.x >= -1e-9 && from_low.y >= -1e-9 && from_low.z >= -1e-9 &&
                        from_low.x <= shape->extent_size.x + 1e-9 &&
                        from_low.y <= shape->extent_size.y + 1e-9 &&
                        from_low.z <= shape->extent_size.z + 1e-9)
                << "seed " << seed << ": hit outside the extent";
        }
        // Too close to the ends of the segment for a step of STEP either way to be clear.
        if (hit.depth < 3 * STEP || length(target - hit.point) < 3 * STEP) continue;
        checked++;
        Vector n;
        hit.object->normal(n, hit.point);
        EXPECT_NEAR(length(n), 1.0, 1e-9) << "seed " << seed;
        EXPECT_LT(dot(n, ray.direction), 0.0) << "seed " << seed;
        EXPECT_EQ(inside_object(hit.point + ray.direction * STEP, *shape), 1) << "seed " << seed;
        EXPECT_EQ(inside_object(hit.point - ray.direction * STEP, *shape), 0) << "seed " << seed;
    }
    EXPECT_GT(checked, static_cast<int>(seeds) * 9 / 10);
    reset_istack_pool();
}

TEST(ShapeProperties, TransformedSpheres)
{
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> radius(0.5, 3.0);
            auto sphere = make_sphere(random_point(generator, {}, 5), radius(generator));
            transform_object(sphere.get(), random_transform(generator));
            return sphere;
        },
        300);
}

TEST(ShapeProperties, SpheresMovedByElementaryOperations)
{
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> value(0.5, 3.0);
            std::uniform_real_distribution<double> angle(-180, 180);
            auto sphere = make_sphere(random_point(generator, {}, 5), value(generator));
            rotate_object(sphere.get(), Vector{angle(generator), angle(generator), angle(generator)});
            const double uniform = value(generator);
            scale_object(sphere.get(), Vector{uniform, uniform, uniform});
            translate_object(sphere.get(), random_point(generator, {}, 5));
            // Every other sphere becomes an ellipsoid.
            if (generator() % 2)
                scale_object(sphere.get(), Vector{value(generator), value(generator), value(generator)});
            rotate_object(sphere.get(), Vector{angle(generator), angle(generator), angle(generator)});
            return sphere;
        },
        300);
}

TEST(ShapeProperties, TransformedPlanes)
{
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> value(-3.0, 3.0);
            Vector n;
            do n = Vector{value(generator), value(generator), value(generator)};
            while (length(n) < 0.1);
            auto plane = make_plane(normalize(n), value(generator));
            if (generator() % 2) invert_object(plane.get());
            transform_object(plane.get(), random_transform(generator));
            return plane;
        },
        300);
}

TEST(ShapeProperties, TransformedQuadricEllipsoids)
{
    // Points where the polynomial is below 0.001 count as inside; its gradient here is
    // at least about 0.07, so the band is under 0.015 thick.
    constexpr double QUADRIC_STEP = 0.02;
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> semi_axis(0.5, 3.0);
            const Vector axes{semi_axis(generator), semi_axis(generator), semi_axis(generator)};
            // x^2 / a^2 + y^2 / b^2 + z^2 / c^2 - 1 = 0
            auto quadric = make_quadric({1 / (axes.x * axes.x), 1 / (axes.y * axes.y), 1 / (axes.z * axes.z)},
                                        {0, 0, 0}, {0, 0, 0}, -1);
            const Transform t = random_transform(generator);
            transform_object(quadric.get(), t);
            // The box a bounded_by would give, so that the rays are aimed near the surface.
            quadric->extent_low = -axes;
            quadric->extent_size = axes * 2;
            transform_extent(quadric->extent_low, quadric->extent_size, t);
            return quadric;
        },
        300, QUADRIC_STEP);
}

// Aims rays from random points at random points of the face of random triangles
// moved by random transforms: each is hit there, inside the extent, with a unit normal.
void check_rays_at_faces(const Shape_Maker& make_shape, unsigned seeds)
{
    reset_istack_pool();
    for (unsigned seed = 1; seed <= seeds; seed++) {
        std::mt19937 generator(seed);
        const std::unique_ptr<Object> shape = make_shape(generator);
        const auto& face = shape->type_flags & BOTH_SIDES_LIT_FLAG
                               ? static_cast<const Smooth_Triangle&>(*shape).face
                               : static_cast<const Triangle&>(*shape).face;
        ASSERT_EQ(face.degenerate, 0) << "seed " << seed;
        // Weights of the three vertices, each at least 0.05.
        std::uniform_real_distribution<double> weight(0.05, 1.0);
        double w1 = weight(generator);
        double w2 = weight(generator);
        double w3 = weight(generator);
        const double sum = w1 + w2 + w3;
        const Vector target = face.vertex1 * (w1 / sum) + face.vertex2 * (w2 / sum) + face.vertex3 * (w3 / sum);
        Vector origin;
        // Far enough from the plane that the ray is well away from parallel.
        do origin = random_point(generator, target, 20);
        while (std::fabs(dot(normalize(origin - target), face.normal)) < 0.05);

        Ray ray;
        ray.initial = origin;
        ray.direction = normalize(target - origin);
        Intersection hit;
        if (!intersect_object(hit, shape.get(), ray)) {
            ADD_FAILURE() << "seed " << seed << ": the ray aimed at the face found no hit";
            continue;
        }
        EXPECT_NEAR(hit.depth, length(target - origin), 1e-9) << "seed " << seed;
        const Vector from_low = hit.point - shape->extent_low;
        EXPECT_TRUE(from_low.x >= 0 && from_low.y >= 0 && from_low.z >= 0 && from_low.x <= shape->extent_size.x &&
                    from_low.y <= shape->extent_size.y && from_low.z <= shape->extent_size.z)
            << "seed " << seed << ": hit outside the extent";
        Vector n;
        hit.object->normal(n, hit.point);
        EXPECT_NEAR(length(n), 1.0, 1e-9) << "seed " << seed;
        EXPECT_EQ(shape->inside(hit.point), 0) << "seed " << seed;
    }
    reset_istack_pool();
}

// Three vertices in the box around the origin that span a triangle of some size.
void random_vertices(std::mt19937& generator, Vector vertices[3])
{
    do {
        for (int i = 0; i < 3; i++) vertices[i] = random_point(generator, {}, 5);
    } while (length(cross(vertices[0] - vertices[1], vertices[2] - vertices[1])) < 1.0);
}

TEST(ShapeProperties, TransformedTriangles)
{
    check_rays_at_faces(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            Vector v[3];
            random_vertices(generator, v);
            auto triangle = make_triangle(v[0], v[1], v[2]);
            transform_object(triangle.get(), random_transform(generator));
            return triangle;
        },
        300);
}

TEST(ShapeProperties, SmoothTrianglesMovedByElementaryOperations)
{
    check_rays_at_faces(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> value(0.5, 3.0);
            std::uniform_real_distribution<double> angle(-180, 180);
            Vector v[3];
            random_vertices(generator, v);
            Vector normals[3];
            for (Vector& n : normals) n = normalize(random_point(generator, {}, 1) + Vector{0, 0, 2});
            auto triangle = make_smooth_triangle(v, normals);
            rotate_object(triangle.get(), Vector{angle(generator), angle(generator), angle(generator)});
            scale_object(triangle.get(), Vector{value(generator), -value(generator), value(generator)});
            translate_object(triangle.get(), random_point(generator, {}, 5));
            Transform t = random_transform(generator);
            transform_object(triangle.get(), t);
            return triangle;
        },
        300);
}

}  // namespace
}  // namespace zorvex
