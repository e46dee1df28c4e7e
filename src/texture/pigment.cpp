#include "texture/pigment.h"

namespace zorvex {

std::unique_ptr<Pigment> create_pigment()
{
    return std::make_unique<Pigment>();
}

std::unique_ptr<Pigment> copy_pigment(const Pigment* pigment)
{
    if (pigment == nullptr) {
        return nullptr;
    }
    auto copy = create_pigment();
    copy_pattern_header(*copy, *pigment);
    copy->colour = pigment->colour;
    copy->quick_colour = pigment->quick_colour;
    copy->colour_map = pigment->colour_map;
    copy->gradient = pigment->gradient;
    copy->agate_turb = pigment->agate_turb;
    copy->iterations = pigment->iterations;
    return copy;
}

void transform_pigment(Pigment* pigment, const Transform& t)
{
    if (pigment != nullptr) {
        transform_pattern(*pigment, t);
    }
}

void post_process_pigment(Pigment*) {}

// Pattern evaluation replaces these solid-colour stand-ins.
void pigment_colour(Colour& colour, const Pigment& pigment, const Vector&)
{
    if (pigment.pattern_type == COLOUR_PATTERN && pigment.colour) add_colour(colour, colour, *pigment.colour);
}

void colour_from_map(Colour& colour, const Pigment& pigment, double)
{
    colour = pigment.colour_map ? pigment.colour_map->entries.front().colour : Colour{};
}

}  // namespace zorvex
