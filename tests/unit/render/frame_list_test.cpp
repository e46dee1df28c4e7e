#include "render/frame_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "geometry/bounding_slabs.h"
#include "unit/render/shading_test_support.h"

namespace zorvex {
namespace {

class Frame_List_Test : public Shading_Test {
   protected:
    // Colours (and at the end the counters) of every ray traced in turn, from a fresh
    // lighting state, so that the shadow caches evolve alike.
    std::vector<Colour> trace_all(const std::vector<Ray>& rays, Statistics_Record& counted)
    {
        Statistics = Statistics_Record{};
        init_shading_state(settings);
        std::vector<Colour> colours;
        for (const Ray& ray : rays) colours.push_back(retrace(ray));
        counted = Statistics;
        return colours;
    }
};

TEST_F(Frame_List_Test, PackedSpheresTraceAndShadowAsTheObjectByObjectWalk)
{
    // Runs of plain spheres broken by a plane, a transformed sphere and a sphere with a
    // clipped_by list; opaque, filtering and shadowless spheres; the camera inside one
    // sphere. Camera rays and rays from anywhere see the very colours and counters
    // through the packed list (with AVX and with SSE2 pairs) as through Frame.Objects.
    const Finish mirror{.reflection = 0.5};
    add_light({-6, 12, -8});
    add_plane({0, 1, 0}, 1, solid_texture({0.6, 0.6, 0.6, 0.0}, mirror));
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> coordinate(-4, 4);
    for (int i = 0; i < 11; ++i) {
        const double filter = i % 3 == 1 ? 0.7 : 0.0;
        Sphere& sphere =
            add_sphere({coordinate(generator), coordinate(generator) * 0.3, coordinate(generator) + 2},
                       0.4 + 0.1 * (i % 5), solid_texture({0.9, 0.4, 0.2, filter}, mirror));
        if (i == 4) sphere.no_shadow = 1;
        if (i == 6) scale_object(&sphere, {1.0, 1.5, 1.0});
        if (i == 8) {
            sphere.own_lists().clipped_by = std::make_shared<Object_List>();
            sphere.own_lists().clipped_by->push_back(make_plane({0, 0, 1}, -2));
        }
    }
    Frame.Camera = new_camera();
    Frame.Camera->Location = {0.2, 0.1, -5};
    add_sphere(Frame.Camera->Location + Vector{0.1, 0, 0}, 0.5, solid_texture({0.2, 0.9, 0.2, 0.6}));
    init_render_buffers();
    ASSERT_EQ(Frame.List.object_count, Frame.Objects.size());
    ASSERT_GE(Frame.List.groups.size(), 3u);

    std::vector<Ray> rays;
    for (int i = 0; i < 600; ++i) {
        const bool primary = i % 2 == 0;
        const Vector origin =
            primary ? Frame.Camera->Location : Vector{coordinate(generator), coordinate(generator), -6};
        const Vector target{coordinate(generator), coordinate(generator) * 0.5, coordinate(generator) + 2};
        Ray ray = make_ray(origin, target - origin);
        ray.primary = primary;
        rays.push_back(ray);
    }
    const Frame_List packed = Frame.List;
    Frame.List = Frame_List{};
    Statistics_Record walked_counts;
    const std::vector<Colour> walked = trace_all(rays, walked_counts);
    EXPECT_GT(walked_counts.Sphere_Tests_Succeeded, 200);
    EXPECT_GT(walked_counts.Shadow_Rays_Succeeded, 50);
    for (const bool avx : {false, true}) {
        if (avx && !processor_has_avx()) continue;
        SCOPED_TRACE(avx ? "AVX" : "SSE2 pairs");
        Frame.List = packed;
        Frame.List.avx_lanes = avx;
        Statistics_Record packed_counts;
        const std::vector<Colour> seen = trace_all(rays, packed_counts);
        EXPECT_EQ(std::memcmp(&packed_counts, &walked_counts, sizeof walked_counts), 0);
        for (std::size_t i = 0; i < rays.size(); ++i)
            EXPECT_EQ(std::memcmp(&seen[i], &walked[i], sizeof(Colour)), 0) << "ray " << i;
    }
}

}  // namespace
}  // namespace zorvex
