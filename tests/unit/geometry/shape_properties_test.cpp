// Property checks over random transforms, with fixed seeds: at the first hit of a ray
// that enters a shape, the normal is unit length and faces the ray, and the shape's
// inside begins just behind the hit point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <utility>

#include "base/statistics.h"
#include "geometry/blob.h"
#include "geometry/box.h"
#include "geometry/cone.h"
#include "geometry/disc.h"
#include "geometry/istack.h"
#include "geometry/plane.h"
#include "geometry/polynomial_surface.h"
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

// Picks the two ends of a ray: an origin outside the shape and a target inside it.
using Segment_Picker = std::function<void(std::mt19937&, const Object&, Vector& origin, Vector& target)>;

// Both ends at random near the shape's extent (near the origin for an infinite one).
void pick_in_extent(std::mt19937& generator, const Object& shape, Vector& origin, Vector& target)
{
    const bool finite = shape.extent_size.x < HUGE_EXTENT;
    const Vector centre = finite ? shape.extent_low + shape.extent_size * 0.5 : Vector{};
    const double half =
        finite ? 0.5 * std::max({shape.extent_size.x, shape.extent_size.y, shape.extent_size.z}) : 20.0;
    do target = random_point(generator, centre, half);
    while (!inside_object(target, shape));
    do origin = random_point(generator, centre, 3 * half);
    while (inside_object(origin, shape));
}

struct Entering_Ray_Options {
    // How far behind and in front of the hit inside is asked. Shapes whose inside has a
    // margin around the surface need a step that clears it.
    double step = 1e-5;
    // Hits whose normal meets the ray at a smaller cosine are left unchecked: there the
    // step crosses the surface by too little to clear a margin.
    double min_cosine = 0.0;
    Segment_Picker pick = pick_in_extent;
    // Hits nearer than this many steps to either end of the ray are left unchecked.
    double end_clearance = 10.0;
};

// Runs one ray from outside the shape to a point inside it, for seeds 1..seeds.
void check_entering_rays(const Shape_Maker& make_shape, unsigned seeds,
                         const Entering_Ray_Options& options = {})
{
    const double step = options.step;
    reset_istack_pool();
    int checked = 0;
    for (unsigned seed = 1; seed <= seeds; seed++) {
        std::mt19937 generator(seed);
        const std::unique_ptr<Object> shape = make_shape(generator);
        const bool finite = shape->extent_size.x < HUGE_EXTENT;
        Vector target;
        Vector origin;
        options.pick(generator, *shape, origin, target);

        Ray ray;
        ray.initial = origin;
        ray.direction = normalize(target - origin);
        Intersection hit;
        if (!intersect_object(hit, shape.get(), ray)) {
            ADD_FAILURE() << "seed " << seed << ": the ray from outside to inside found no hit";
            continue;
        }
        // A target within the surface band may lie just in front of the surface.
        EXPECT_LE(hit.depth, length(target - origin) + step) << "seed " << seed;
        if (finite) {
            const Vector from_low = hit.point - shape->extent_low;
            EXPECT_TRUE(from_low.x >= -1e-9 && from_low.y >= -1e-9 && from_low.z >= -1e-9 &&
                        from_low.x <= shape->extent_size.x + 1e-9 &&
                        from_low.y <= shape->extent_size.y + 1e-9 &&
                        from_low.z <= shape->extent_size.z + 1e-9)
                << "seed " << seed << ": hit outside the extent";
        }
        // Too close to the ends of the segment for a step either way to be clear.
        const double clearance = options.end_clearance * step;
        if (hit.depth < clearance || length(target - hit.point) < clearance) continue;
        Vector n;
        hit.object->normal(n, hit.point);
        EXPECT_NEAR(length(n), 1.0, 1e-9) << "seed " << seed;
        EXPECT_LT(dot(n, ray.direction), 0.0) << "seed " << seed;
        if (-dot(n, ray.direction) < options.min_cosine) continue;
        checked++;
        EXPECT_EQ(inside_object(hit.point + ray.direction * step, *shape), 1) << "seed " << seed;
        EXPECT_EQ(inside_object(hit.point - ray.direction * step, *shape), 0) << "seed " << seed;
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

std::unique_ptr<Box> random_box(std::mt19937& generator)
{
    std::uniform_real_distribution<double> size(0.5, 3.0);
    const Vector corner = random_point(generator, {}, 5);
    return make_box(corner, corner + Vector{size(generator), -size(generator), size(generator)});
}

TEST(ShapeProperties, TransformedBoxes)
{
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            auto box = random_box(generator);
            transform_object(box.get(), random_transform(generator));
            return box;
        },
        300);
}

TEST(ShapeProperties, BoxesMovedByElementaryOperations)
{
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> factor(0.3, 2.0);
            std::uniform_real_distribution<double> angle(-180, 180);
            auto box = random_box(generator);
            // Moved and scaled (one axis mirrored) by its corners, then turned every other
            // time, after which the moves go into its transform.
            scale_object(box.get(), Vector{-factor(generator), factor(generator), factor(generator)});
            translate_object(box.get(), random_point(generator, {}, 5));
            if (generator() % 2) {
                rotate_object(box.get(), Vector{angle(generator), angle(generator), angle(generator)});
                scale_object(box.get(), Vector{factor(generator), factor(generator), factor(generator)});
                translate_object(box.get(), random_point(generator, {}, 5));
            }
            return box;
        },
        300);
}

// The surfaces of discs and cones have an inside margin of 1e-5 in object space.
Entering_Ray_Options with_margin()
{
    Entering_Ray_Options options;
    options.step = 4e-3;
    options.min_cosine = 0.15;
    return options;
}

TEST(ShapeProperties, TransformedDiscs)
{
    // The inside of a disc is a half space, so a ray from outside to inside need not meet
    // the disc: aim at a point of the disc and go on beyond it.
    Entering_Ray_Options options = with_margin();
    options.pick = [](std::mt19937& generator, const Object& shape, Vector& origin, Vector& target) {
        const Disc& disc = static_cast<const Disc&>(shape);
        const Vector helper = std::fabs(disc.normal_vector.x) < 0.9 ? Vector{1, 0, 0} : Vector{0, 1, 0};
        const Vector across = normalize(cross(disc.normal_vector, helper));
        const Vector along = cross(disc.normal_vector, across);
        std::uniform_real_distribution<double> fraction(0.05, 0.95);
        std::uniform_real_distribution<double> turn(0.0, 6.28318530718);
        const double inner = std::sqrt(disc.inner_radius_squared);
        const double r = inner + (std::sqrt(disc.radius_squared) - inner) * fraction(generator);
        const double angle = turn(generator);
        Vector on_disc;
        transform_point(on_disc, disc.center + across * (r * std::cos(angle)) + along * (r * std::sin(angle)),
                        disc.trans);
        // Grazing rays are left unchecked: draw few of them.
        Vector n;
        disc.normal(n, on_disc);
        const double half = 0.5 * std::max({shape.extent_size.x, shape.extent_size.y, shape.extent_size.z});
        do origin = random_point(generator, on_disc, 3 * half);
        while (inside_object(origin, shape) || std::fabs(dot(normalize(on_disc - origin), n)) < 0.2);
        target = on_disc + (on_disc - origin) * 0.5;
    };
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> value(-3.0, 3.0);
            std::uniform_real_distribution<double> radius(0.5, 3.0);
            Vector n;
            do n = Vector{value(generator), value(generator), value(generator)};
            while (length(n) < 0.1);
            const double outer = radius(generator);
            auto disc =
                make_disc(random_point(generator, {}, 5), n, outer, generator() % 2 ? outer / 3 : 0.0);
            transform_object(disc.get(), random_transform(generator));
            return disc;
        },
        300, options);
}

TEST(ShapeProperties, TransformedConesAndCylinders)
{
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> radius(0.5, 2.0);
            std::uniform_real_distribution<double> length(0.5, 3.0);
            auto shape = std::make_unique<Cone>();
            shape->base = random_point(generator, {}, 5);
            Vector axis;
            do axis = random_point(generator, {}, 1);
            while (::zorvex::length(axis) < 0.1);
            shape->apex = shape->base + normalize(axis) * length(generator);
            shape->apex_radius = radius(generator);
            // Every other shape a cylinder; cones narrow to between a quarter and three
            // quarters of their wide radius, either end first.
            std::uniform_real_distribution<double> narrowing(0.25, 0.75);
            shape->base_radius =
                generator() % 2 ? shape->apex_radius : shape->apex_radius * narrowing(generator);
            if (generator() % 2) std::swap(shape->apex_radius, shape->base_radius);
            EXPECT_EQ(shape->cone_setup(), Cone_Setup::READY);
            transform_object(shape.get(), random_transform(generator));
            return shape;
        },
        300, with_margin());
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
        300, {.step = QUADRIC_STEP, .end_clearance = 3.0});
}

TEST(ShapeProperties, TransformedBlobs)
{
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> radius(1.0, 2.0);
            std::uniform_real_distribution<double> strength(0.7, 2.0);
            std::vector<Blob_Component_Values> components;
            for (int i = 0; i < 3; i++)
                components.push_back(
                    {strength(generator), radius(generator), random_point(generator, {}, 1)});
            auto blob = make_blob(0.5, components, generator() % 2);
            transform_object(blob.get(), random_transform(generator));
            return blob;
        },
        // Points less than 1e-6 below the threshold count as inside: the step must
        // clear that band where the field changes slowly.
        300, {.step = 0.005, .min_cosine = 0.05, .end_clearance = 3.0});
}

TEST(ShapeProperties, TransformedTori)
{
    // Points where the polynomial is below 0.001 count as inside; its gradient on these
    // tori is above 1, so the band is under 0.001 thick before the transform.
    check_entering_rays(
        [](std::mt19937& generator) -> std::unique_ptr<Object> {
            std::uniform_real_distribution<double> major(1.5, 3.0);
            std::uniform_real_distribution<double> minor(0.4, 1.0);
            auto torus = make_torus(major(generator), minor(generator));
            // Every other torus is solved by the Sturm solver.
            torus->sturm = generator() % 2;
            transform_object(torus.get(), random_transform(generator));
            return torus;
        },
        300, {.step = 0.02, .end_clearance = 3.0});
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
        const Vector target =
            face.vertex1 * (w1 / sum) + face.vertex2 * (w2 / sum) + face.vertex3 * (w3 / sum);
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
        EXPECT_TRUE(from_low.x >= 0 && from_low.y >= 0 && from_low.z >= 0 &&
                    from_low.x <= shape->extent_size.x && from_low.y <= shape->extent_size.y &&
                    from_low.z <= shape->extent_size.z)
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
