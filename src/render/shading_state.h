// What lighting writes while rays are traced, kept apart from the scene records.
#pragma once

#include <vector>

#include "base/colour.h"
#include "base/random.h"
#include "base/vectors.h"

namespace zorvex {

class Object;

// One light's entry, at the light's index in Frame.Light_Sources.
struct Light_Shading_State {
    // The top-level object that last blocked the light completely: an entry of
    // Frame.Objects, or with the bounding hierarchy the object of it that held the hit (a
    // light's looks_like object stands there for the light); null until one has. Written by block_point_light (shadows.cpp) under
    // the cache rule there; a borrowed pointer into the frame.
    const Object* shadow_cache = nullptr;

    // Area lights only, written once by init_shading_state and read-only afterwards:
    // sample (u, v) lies at location + grid_offset + axis1_step * u + axis2_step * v.
    // axis1_step is axis1 / (area_size1 - 1), and grid_offset holds -axis1 / 2; both
    // are zero when area_size1 is 1 (likewise for axis2).
    Vector axis1_step;
    Vector axis2_step;
    Vector grid_offset;
};

// The render-time state of lighting, one record per tracing thread (one thread today:
// the instance Shading). Reset by init_shading_state before the first row; the scene
// records (frame, objects, textures, lights) are only read from then on.
struct Shading_State {
    // The random generator of crand and area-light jitter. init_shading_state starts it
    // where init_noise left its own (Noise.Random_After_Init); add_diffuse (crand) and
    // the area-light sampling draw from it, in the order pixels are traced.
    Random_Generator random;

    // One entry per light, indexed like Frame.Light_Sources; sized by init_shading_state.
    std::vector<Light_Shading_State> lights;

    // Scratch of one top-level area-light evaluation: the shadow-filtered colour of
    // every grid sample, cell (u, v) at u * area_size2 + v, red below 0 for a sample not
    // taken yet. Sized by init_shading_state for the largest area light; reset and
    // filled by block_area_light, which shares samples only within one call.
    std::vector<Colour> area_samples;
};

extern Shading_State Shading;

// Prepares Shading for a render of the frame as parsed: a max_trace_level above 1000
// (or not a number) is lowered to 1000 with a warning on the output stream, since
// every level of secondary rays takes stack; the random generator continues
// from Noise.Random_After_Init (so init_noise must have run), every light's shadow cache
// is empty, the area-light steps are worked out and the sample grid is made. The render
// loop calls it once before the first row.
void init_shading_state();

}  // namespace zorvex
