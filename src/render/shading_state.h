// What lighting writes while rays are traced, kept apart from the scene records.
#pragma once

#include <cstdint>
#include <vector>

#include "base/colour.h"
#include "base/random.h"
#include "base/vectors.h"
#include "render/render_settings.h"

namespace zorvex {

class Object;

// One light's entry, at the light's index in Frame.Light_Sources.
struct Light_Shading_State {
    // The top-level object that last blocked the light completely: an entry of
    // Frame.Objects, or with the bounding hierarchy the object of it that held the hit (a
    // light's looks_like object stands there for the light); null until one has. Written by block_point_light
    // (shadows.cpp) under the cache rule there; a borrowed pointer into the frame.
    const Object* shadow_cache = nullptr;

    // Area lights only, written once by init_shading_state and read-only afterwards:
    // sample (u, v) lies at location + grid_offset + axis1_step * u + axis2_step * v.
    // axis1_step is axis1 / (area_size1 - 1), and grid_offset holds -axis1 / 2; both
    // are zero when area_size1 is 1 (likewise for axis2).
    Vector axis1_step;
    Vector axis2_step;
    Vector grid_offset;
};

// The render-time state of lighting, one record per tracing thread (the thread_local
// Shading). init_shading_state prepares the main thread's record before the first row and
// every tracing thread starts from a copy of it; the scene records (frame, objects,
// textures, lights) are only read from then on.
struct Shading_State_Record {
    // The random generator of crand and area-light jitter. seed_pixel_random seeds it
    // before each pixel's centre sample and again before its supersamples; add_diffuse
    // (crand) and the area-light sampling draw from it.
    Random_Generator random;

    // One entry per light, indexed like Frame.Light_Sources; sized by init_shading_state.
    std::vector<Light_Shading_State> lights;

    // Scratch of one top-level area-light evaluation: the shadow-filtered colour of
    // every grid sample, cell (u, v) at u * area_size2 + v, red below 0 for a sample not
    // taken yet. Sized by init_shading_state for the largest area light; reset and
    // filled by block_area_light, which shares samples only within one call.
    std::vector<Colour> area_samples;
};

extern thread_local Shading_State_Record Shading;

// The kinds of sample a pixel draws random numbers for, each with a stream of its own.
enum class Sample_Kind : std::uint32_t { CENTRE = 1, SUPERSAMPLES = 2 };

// Seeds Shading.random for the samples of one kind at pixel (x, y): the state is the low
// 32 bits of pixel_random_seed. A pixel's crand and area-light jitter then do not depend
// on the pixels traced before it, on the thread that traces it or on a continued render.
void seed_pixel_random(int x, int y, Sample_Kind kind);
// The 64-bit finaliser of MurmurHash3 (xor-shift 33, multiply by 0xFF51AFD7ED558CCD,
// xor-shift 33, multiply by 0xC4CEB9FE1A85EC53, xor-shift 33) applied to
// (y << 32 | x) xor (kind x 0x9E3779B97F4A7C15), x and y taken as 32-bit unsigned: every
// input bit reaches every output bit, so neighbouring pixels get unrelated streams.
std::uint64_t pixel_random_seed(int x, int y, Sample_Kind kind);
// Empties every light's shadow cache: each work item of the render starts so.
void reset_shadow_caches();

// Prepares the main thread's render state for a render of the frame as parsed with the
// settings: a warning on the output stream when the settings lowered the scene's
// max_trace_level (above MAX_TRACE_LEVEL_LIMIT, or not a number), Render.Settings
// pointing to the settings (which must outlive the render); in Shading the random
// generator continues from Noise.Random_After_Init (so init_noise must have run; every
// pixel reseeds it), every light's shadow cache is empty, the area-light steps are
// worked out and the sample grid is made. Called once before the first row of a render,
// a band or a merge.
void init_shading_state(const Render_Settings& settings);

}  // namespace zorvex
