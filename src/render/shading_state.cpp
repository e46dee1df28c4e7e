/*
 * Fills the calling thread's lighting record from the frame, then restarts parts of it between
 * samples and work items. init_shading_state must come first, since it sizes the per-light entries
 * that reset_shadow_caches walks. Seeding hashes the pixel and sample kind without reading earlier
 * generator state. Shading is thread_local, so both resets affect only the thread that calls them.
 */
#include "render/shading_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "base/report_streams.h"
#include "render/frame.h"
#include "render/light_source.h"
#include "render/render_loop.h"
#include "texture/noise.h"

namespace zorvex {

thread_local Shading_State_Record Shading;

namespace {

// The warning of a scene whose max_trace_level the settings lowered to the limit.
void warn_of_lowered_trace_level(const Render_Settings& settings)
{
    // Not a number is lowered too, and differs from the limit as from itself.
    if (settings.max_trace_level == Frame.Max_Trace_Level) return;
    std::fprintf(Streams.Output, "\nWarning: max_trace_level %g is too deep, %.0f levels are traced.\n",
                 Frame.Max_Trace_Level, settings.max_trace_level);
}

// The step between neighbouring samples along an axis of `size` samples, zero for one.
Vector axis_step(const Vector& axis, int size)
{
    // An axis of length 4 with 5 samples gives steps of length 1; the size test avoids dividing by
    // zero for one sample.
    return size > 1 ? axis / (size - 1) : Vector{};
}

Vector half_axis(const Vector& axis, int size)
{
    return size > 1 ? axis * 0.5 : Vector{};
}

}  // namespace

void init_shading_state(const Render_Settings& settings)
{
    warn_of_lowered_trace_level(settings);
    Render.Settings = &settings;
    Shading.random = Noise.Random_After_Init;
    Shading.lights.assign(Frame.Light_Sources.size(), Light_Shading_State{});
    std::size_t largest_grid = 0;
    for (std::size_t i = 0; i < Frame.Light_Sources.size(); ++i) {
        const Light_Source& light = *Frame.Light_Sources[i];
        if (!light.area_light) continue;
        Light_Shading_State& state = Shading.lights[i];
        state.axis1_step = axis_step(light.axis1, light.area_size1);
        state.axis2_step = axis_step(light.axis2, light.area_size2);
        // Centres the grid on the light: for that axis of length 4, samples run from -2 to +2
        // around the location.
        state.grid_offset =
            -(half_axis(light.axis1, light.area_size1) + half_axis(light.axis2, light.area_size2));
        // Widened before multiplying, so the product cannot overflow int.
        largest_grid = std::max(largest_grid, static_cast<std::size_t>(light.area_size1) *
                                                  static_cast<std::size_t>(light.area_size2));
    }
    Shading.area_samples.assign(largest_grid, Colour{});
}

std::uint64_t pixel_random_seed(int x, int y, Sample_Kind kind)
{
    // Going through 32 bits first stops a negative x from sign-extending over the half that holds
    // y.
    std::uint64_t h =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32 | static_cast<std::uint32_t>(x)) ^
        (static_cast<std::uint64_t>(kind) * 0x9E3779B97F4A7C15u);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return h;
}

void seed_pixel_random(int x, int y, Sample_Kind kind)
{
    seed_random(Shading.random, static_cast<std::uint32_t>(pixel_random_seed(x, y, kind)));
}

void reset_shadow_caches()
{
    // Clears only the pointers; the area-light steps in the same entries must survive.
    for (Light_Shading_State& light : Shading.lights) light.shadow_cache = nullptr;
}

}  // namespace zorvex
