#include "render/shading_state.h"

#include <algorithm>
#include <cstddef>

#include "render/frame.h"
#include "render/light_source.h"
#include "texture/noise.h"

namespace zorvex {

Shading_State Shading;

namespace {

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
    Shading.random = Noise.Random_After_Init;
    Shading.lights.assign(Frame.Light_Sources.size(), Light_Shading_State{});
    std::size_t largest_grid = 0;
    for (std::size_t i = 0; i < Frame.Light_Sources.size(); ++i) {
        const Light_Source& light = *Frame.Light_Sources[i];
        if (!light.area_light) continue;
        Light_Shading_State& state = Shading.lights[i];
        state.axis1_step = axis_step(light.axis1, light.area_size1);
        state.axis2_step = axis_step(light.axis2, light.area_size2);
        state.grid_offset = -(half_axis(light.axis1, light.area_size1) + half_axis(light.axis2, light.area_size2));
        largest_grid = std::max(largest_grid, static_cast<std::size_t>(light.area_size1) *
                                                  static_cast<std::size_t>(light.area_size2));
    }
    Shading.area_samples.assign(largest_grid, Colour{});
}

}  // namespace zorvex
