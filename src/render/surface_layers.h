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
void layer_colour(Surface_Colour& colour, const Texture& top, const Texture& layer, const Vector& point);

// The transparency accumulator past one more layer. The light the layers pass is
// red x filter (and likewise green and blue) of the accumulator, and a layer passes
// filter x colour + transmit of each. Without transmit: transparency x colour, all four
// components. With it the accumulator's filter takes filter + transmit, the amount that
// passes, and its colour the tint of that light.
inline void filter_through(Colour& transparency, const Surface_Colour& colour)
{
    const double passing = colour.filter + colour.transmit;
    if (colour.transmit <= 0.0 || passing == 0.0) {
        transparency = {transparency.red * colour.red, transparency.green * colour.green,
                        transparency.blue * colour.blue, transparency.filter * colour.filter};
        return;
    }
    auto tint = [&](double c) { return (colour.filter * c + colour.transmit) / passing; };
    transparency = {transparency.red * tint(colour.red), transparency.green * tint(colour.green),
                    transparency.blue * tint(colour.blue), transparency.filter * passing};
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
        Surface_Colour colour;
        layer_colour(colour, top, *plain, point);
        visit(*plain, colour, transparency);
        filter_through(transparency, colour);
    }
    return transparency;
}

}  // namespace zorvex
