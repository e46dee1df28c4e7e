// Any scene that parses is rendered as the program renders it, into a tiny image on one
// thread: preprocessing and tracing never touch memory they do not own, never hang and
// never give a pixel a colour that is NaN or infinite (the harness traps).
#include <cmath>

#include "base/colour.h"
#include "base/option_record.h"
#include "base/program_exit.h"
#include "control/driver.h"
#include "control/settings_resolution.h"
#include "fuzz/scene_input.h"
#include "render/frame.h"
#include "render/render_loop.h"
#include "render/shading_state.h"
#include "render/trace.h"
#include "texture/noise.h"

namespace zorvex {
namespace {

bool is_finite(const Colour& c)
{
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.filter);
}

// The render loop clips the colours it hands out to 0..1, which turns a NaN into 0: so
// every pixel's centre ray is traced once more and its colour checked before clipping.
void check_centre_colours(const Render_Settings& settings)
{
    for (int y = 0; y < settings.image_height; y++) {
        for (int x = 0; x < settings.image_width; x++) {
            seed_pixel_random(x, y, Sample_Kind::CENTRE);
            create_camera_ray(Render.Camera_Ray, settings.image_width, settings.image_height, x, y);
            Render.Trace_Level = 0;
            Colour colour;
            trace_ray(Render.Camera_Ray, colour);
            if (!is_finite(colour)) __builtin_trap();
        }
    }
}

}  // namespace
}  // namespace zorvex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zorvex;
    if (!parse_fuzz_scene(data, size, "+W8 +H6 +MT1")) return 0;
    try {
        if (Options.Use_Bounding_Slabs) build_bounding_hierarchy();
        init_render_buffers();
        init_noise();
        const Render_Settings settings = resolve_render_settings();
        render_image(settings, Row_Sink());
        check_centre_colours(settings);
    } catch (const Program_Exit&) {
    }
    return 0;
}
