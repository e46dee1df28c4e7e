#include "render/surface_layers.h"

#include <cstdio>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "texture/pigment.h"
#include "texture/pigment_colour.h"

namespace zorvex {

namespace {

// What a layer without a finish of its own is shaded with (the parser always gives one).
const Finish DEFAULT_FINISH{};

}  // namespace

const Texture* resolve_texture(const Texture* texture, const Vector& point)
{
    while (texture != nullptr && texture->texture_type != PLAIN_TEXTURE) {
        switch (texture->texture_type) {
            case TILES_TEXTURE:
                texture = select_tile(point, *texture);
                break;
            case MATERIAL_TEXTURE:
                texture = select_material(point, *texture);
                break;
            default:
                // The run's end closes the output file first, so finished rows are kept.
                std::fprintf(Streams.Error, "Bad texture type: %d\n", texture->texture_type);
                end_run(EXIT_STATUS_ERROR);
        }
    }
    return texture;
}

const Finish& layer_finish(const Texture& layer)
{
    return layer.finish ? *layer.finish : DEFAULT_FINISH;
}

void layer_colour(Surface_Colour& colour, const Texture& top, const Texture& layer, const Vector& point)
{
    colour = Surface_Colour{};
    if (quality(QUALITY_QUICK_COLOUR)) {
        if (top.pigment) static_cast<Colour&>(colour) = top.pigment->quick_colour;
    } else if (layer.pigment) {
        pigment_colour(colour, *layer.pigment, point);
    }
}

}  // namespace zorvex
