// The texture layers seen at a surface point: resolving tiles and material maps to a
// plain texture, each layer's colour, and the walk down the layers while light still
// passes through the ones above.
#pragma once

#include <cmath>

#include "base/colour.h"
#include "base/option_record.h"  // the QUALITY_* bits
#include "base/vectors.h"
#include "render/render_loop.h"
#include "texture/finish.h"
#include "texture/textures.h"

namespace zorvex {

// A colour component or filter whose magnitude is not above this counts as zero.
constexpr double NEGLIGIBLE_COLOUR = 0.003;

// Whether red, green and blue are all below (or all at most) the limit in magnitude.
inline bool rgb_below(const Colour& colour, double limit)
{
    return std::fabs(colour.red) < limit && std::fabs(colour.green) < limit && std::fabs(colour.blue) < limit;
}
inline bool rgb_at_most(const Colour& colour, double limit)
{
    return std::fabs(colour.red) <= limit && std::fabs(colour.green) <= limit &&
           std::fabs(colour.blue) <= limit;
}

// Whether the render's quality includes the QUALITY_* bit (option_record.h).
inline bool quality(int flag)
{
    return (Render.Settings->quality_flags & flag) != 0;
}

// The plain texture that stands for the texture at the point: tiles and material maps
// are replaced by the texture they choose there until a plain one is reached. Null for
// null (and for a tiles or material texture that holds nothing to choose). Any other
// kind prints "Bad texture type: %d\n" and ends the run with status 1.
const Texture* resolve_texture(const Texture* texture, const Vector& point);

// A plain layer's finish, or the default finish for a layer without one.
const Finish& layer_finish(const Texture& layer);

// The colour of a plain layer at the point: under QUALITY_QUICK_COLOUR the quick colour
// of the top layer's pigment (for every layer), otherwise the layer's own pigment
// evaluated from black. Black for a layer without a pigment.
void layer_colour(Colour& colour, const Texture& top, const Texture& layer, const Vector& point);

// transparency = transparency x colour, all four components.
inline void filter_through(Colour& transparency, const Colour& colour)
{
    transparency = {transparency.red * colour.red, transparency.green * colour.green,
                    transparency.blue * colour.blue, transparency.filter * colour.filter};
}

// Walks the layers from the resolved top layer down while the light passing the layers
// above (the transparency accumulator, starting at (1, 1, 1, 1)) still has a filter
// above NEGLIGIBLE_COLOUR. For each layer, resolved to a plain texture, it calls
// visit(layer, layer colour, transparency); the visit may change the layer colour before
// the accumulator is multiplied by it. Answers the accumulator.
template <typename Visit>
Colour visit_layers(const Texture& top, const Vector& point, Visit visit)
{
    Colour transparency{1.0, 1.0, 1.0, 1.0};
    for (const Texture* layer = &top; layer != nullptr && std::fabs(transparency.filter) > NEGLIGIBLE_COLOUR;
         layer = layer->next_layer.get()) {
        const Texture* plain = resolve_texture(layer, point);
        if (plain == nullptr) break;
        Colour colour;
        layer_colour(colour, top, *plain, point);
        visit(*plain, colour, transparency);
        filter_through(transparency, colour);
    }
    return transparency;
}

}  // namespace zorvex
