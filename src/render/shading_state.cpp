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

// The deepest nesting of secondary rays traced. Each level of reflection or refraction
// takes about 1.7 KB of stack (2.7 KB in the sanitizer build), so 1000 levels stay well
// inside an 8 MB stack; a deeper limit could overflow it.
constexpr double MAX_TRACE_LEVEL_LIMIT = 1000.0;

// Takes the frame's max_trace_level, lowering one beyond the limit (or not a number) to
// the limit with a warning.
void limit_trace_level()
{
    Render.Max_Trace_Level = Frame.Max_Trace_Level;
    if (Render.Max_Trace_Level <= MAX_TRACE_LEVEL_LIMIT) return;
    std::fprintf(Streams.Output, "\nWarning: max_trace_level %g is too deep, %.0f levels are traced.\n",
                 Render.Max_Trace_Level, MAX_TRACE_LEVEL_LIMIT);
    Render.Max_Trace_Level = MAX_TRACE_LEVEL_LIMIT;
}

// The step between neighbouring samples along an axis of `size` samples, zero for one.
Vector axis_step(const Vector& axis, int size)
{
    return size > 1 ? axis / (size - 1) : Vector{};
}

Vector half_axis(const Vector& axis, int size)
{
    return size > 1 ? axis * 0.5 : Vector{};
}

}  // namespace

void init_shading_state()
{
    limit_trace_level();
    Shading.random = Noise.Random_After_Init;
    Shading.lights.assign(Frame.Light_Sources.size(), Light_Shading_State{});
    std::size_t largest_grid = 0;
    for (std::size_t i = 0; i < Frame.Light_Sources.size(); ++i) {
        const Light_Source& light = *Frame.Light_Sources[i];
        if (!light.area_light) continue;
        Light_Shading_State& state = Shading.lights[i];
        state.axis1_step = axis_step(light.axis1, light.area_size1);
        state.axis2_step = axis_step(light.axis2, light.area_size2);
        state.grid_offset =
            -(half_axis(light.axis1, light.area_size1) + half_axis(light.axis2, light.area_size2));
        largest_grid = std::max(largest_grid, static_cast<std::size_t>(light.area_size1) *
                                                  static_cast<std::size_t>(light.area_size2));
    }
    Shading.area_samples.assign(largest_grid, Colour{});
}

std::uint64_t pixel_random_seed(int x, int y, Sample_Kind kind)
{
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
    for (Light_Shading_State& light : Shading.lights) light.shadow_cache = nullptr;
}

}  // namespace zorvex
