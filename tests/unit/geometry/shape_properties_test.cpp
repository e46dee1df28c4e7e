// Property checks over random transforms, with fixed seeds: at the first hit of a ray
// that enters a shape, the normal is unit length and faces the ray, and the shape's
// inside begins just behind the hit point.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "geometry/plane.h"
#include "geometry/sphere.h"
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

// Runs `rays` rays from outside the shape to a point inside it, for seeds 1..seeds.
void check_entering_rays(const Shape_Maker& make_shape, unsigned seeds)
{
    constexpr double STEP = 1e-5;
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
        EXPECT_LE(hit.depth, length(target - origin) + 1e-9) << "seed " << seed;
        if (finite) {
            const Vector from_low = hit.point - shape->extent_low;
            EXPECT_TRUE(from_low.x >= -1e-9 && from_low.y >= -1e-9 && from_low.z >= -1e-9 &&
                        from_low.x <= shape->extent_size.x + 1e-9 &&
                        from_low.y <= shape->extent_size.y + 1e-9 &&
                        from_low.z <= shape->extent_size.z + 1e-9)
                << "seed " << seed << ": hit outside the extent";
        }
        // Too close to the ends of the segment for a step of STEP either way to be clear.
        if (hit.depth < 10 * STEP || length(target - hit.point) < 10 * STEP) continue;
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

}  // namespace
}  // namespace zorvex
