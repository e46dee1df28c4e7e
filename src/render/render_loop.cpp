#include "render/render_loop.h"

#include <cmath>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "geometry/object_model.h"
#include "render/containing_stack.h"
#include "render/frame.h"
#include "render/frame_camera_terms.h"
#include "render/row_pipeline.h"
#include "render/shading_state.h"
#include "render/trace.h"
#include "texture/noise.h"

namespace zorvex {

constinit thread_local Render_State_Record Render{};

namespace {

// The first jitter table index of every supersampled pixel.
constexpr int FIRST_JITTER_INDEX = 10;
// jitter_fraction's look-ups stay within the hash table and the CRC table, and it keeps
// 15 bits of the result, a fraction of JITTER_RANGE.
constexpr int HASH_INDEX_MASK = HASH_TABLE_SIZE - 1;
constexpr int CRC_INDEX_MASK = static_cast<int>(CRC16_Table.size()) - 1;
constexpr int JITTER_VALUE_MASK = 0x7FFF;
constexpr double JITTER_RANGE = 32768.0;

// One ray through the screen point, its colour clipped to 0..1.
void trace_sample(Colour& colour, double x, double y)
{
    const Render_Settings& settings = *Render.Settings;
    create_camera_ray(Render.Camera_Ray, settings.image_width, settings.image_height, x, y);
    Render.Trace_Level = 0;
    trace_ray(Render.Camera_Ray, colour);
    clip_colour(colour, colour);
}

// A fixed pseudo-random offset in 0..1 for the pixel and index: table look-ups only, so
// the same pixel always gets the same jitter, also in a continued render.
double jitter_fraction(int x, int y, int k)
{
    const int hash = Noise.Hash_Table[(Noise.Hash_Table[(x + k) & HASH_INDEX_MASK] ^ y) & HASH_INDEX_MASK];
    const int r = CRC16_Table[hash & CRC_INDEX_MASK] & JITTER_VALUE_MASK;
    return r / JITTER_RANGE;
}

}  // namespace

void init_render_buffers(unsigned threads)
{
    if (!Frame.Camera) Frame.Camera = new_camera();
    Render.Camera_Ray.initial = Frame.Camera->Location;
    Render.Camera_Ray.primary = true;
    prepare_frame_camera_terms(Frame.Camera->Location, threads);
    prepare_frame_list();
    reset_istack_pool(Frame.Max_Intersections);
}

void create_camera_ray(Ray& ray, int width, int height, double x, double y)
{
    const Camera& camera = *Frame.Camera;
    double dx = (x - width * 0.5) / width;
    double dy = ((height - 1) - y - height * 0.5) / height;
    Vector direction = camera.Up * dy + camera.Right * dx + camera.Direction;
    ray.direction = direction / length(direction);
    init_containing_stack(ray);
    ray.primary = true;
}

void render_image(const Render_Settings& settings, const Row_Sink& rows, const Resume_Row* resume_from,
                  const Resume_Sink& resume_rows)
{
    init_shading_state(settings);  // lighting's render-time state, before the first row
    render_rows(settings, rows, resume_from, resume_rows);
}

void trace_centre_sample(Colour& colour, int x, int y)
{
    seed_pixel_random(x, y, Sample_Kind::CENTRE);
    trace_sample(colour, x, y);
}

void supersample_pixel(Colour& colour, int x, int y)
{
    ++Statistics.Pixels_Supersampled;
    reset_shadow_caches();
    seed_pixel_random(x, y, Sample_Kind::SUPERSAMPLES);
    colour = Colour{};
    const Render_Settings& settings = *Render.Settings;
    const int n = static_cast<int>(settings.supersample_depth);
    if (n <= 1) {
        trace_sample(colour, x, y);
        return;
    }

    // An n x n grid of cells d wide centred on the pixel's point: odd n puts a sample on
    // the point itself (offsets i / n), even n straddles it (offsets i / 2n, i odd).
    const double d = 1.0 / n;
    const double half = d * 0.5;
    const int step = (n % 2 == 1) ? 1 : 2;
    const int h = (n % 2 == 1) ? (n - 1) / 2 : n - 1;
    const double weight = 1.0 / (n * n);
    const bool jitter = settings.jitter;
    int k = FIRST_JITTER_INDEX;

    for (int i = -h; i <= h; i += step) {
        for (int j = -h; j <= h; j += step) {
            double jx = 0.0;
            double jy = 0.0;
            if (jitter) {
                jx = jitter_fraction(x, y, k) * d - half;
                ++k;
                jy = jitter_fraction(x, y, k) * d - half;
                ++k;
            }
            jx *= settings.jitter_amount;
            jy *= settings.jitter_amount;
            Colour sample;
            trace_sample(sample, x + jx + i * d / step, y + jy + j * d / step);
            scale_colour(sample, sample, weight);
            add_colour(colour, colour, sample);
        }
    }
}

}  // namespace zorvex
