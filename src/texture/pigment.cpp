/*
 * Creates, copies and transforms pigments, and prepares them for rendering. Post-processing
 * settles the type and colour map once, guarded by a flag in pattern_flags, then derives the
 * integer period and phase that checker and hexagon evaluation read. It has to run before
 * pigment_colour, and again after a change to the map, frequency or phase.
 */
#include "texture/pigment.h"

#include <climits>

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
    // The transform is held by a unique_ptr, so the struct cannot be copied whole. A field added
    // to Pigment must be added below too, or copies keep its default.
    copy_pattern_header(*copy, *pigment);
    copy->colour = pigment->colour;
    copy->quick_colour = pigment->quick_colour;
    copy->colour_map = pigment->colour_map;
    copy->gradient = pigment->gradient;
    copy->agate_turb = pigment->agate_turb;
    copy->iterations = pigment->iterations;
    copy->checker_period = pigment->checker_period;
    copy->whole_phase = pigment->whole_phase;
    return copy;
}

void transform_pigment(Pigment* pigment, const Transform& t)
{
    if (pigment != nullptr) {
        transform_pattern(*pigment, t);
    }
}

namespace {

// The built-in map of each pattern that has one; null for the others.
std::shared_ptr<const Colour_Map> default_colour_map(int pattern_type)
{
    switch (pattern_type) {
        case BOZO_PATTERN:
            return Default_Colour_Maps.Bozo;
        case MARBLE_PATTERN:
            return Default_Colour_Maps.Marble;
        case WOOD_PATTERN:
            return Default_Colour_Maps.Wood;
        case SPOTTED_PATTERN:
        case GRANITE_PATTERN:
        case GRADIENT_PATTERN:
        case ONION_PATTERN:
        case LEOPARD_PATTERN:
            return Default_Colour_Maps.Black_White;
        case AGATE_PATTERN:
            return Default_Colour_Maps.Agate;
        case MANDEL_PATTERN:
            return Default_Colour_Maps.Mandel;
        case RADIAL_PATTERN:
            return Default_Colour_Maps.Radial;
        default:
            return nullptr;
    }
}

// The checker's repeat n = (int)(colour count / frequency), 1 wherever that would not be
// a whole number of at least 1 (a frequency above the count, 0, negative or not finite).
int checker_period(const Pigment& pigment)
{
    if (!pigment.colour_map || pigment.frequency == 0.0) return 1;
    const double n = static_cast<double>(pigment.colour_map->entries.size()) / pigment.frequency;
    // Written as negated comparisons so that a NaN quotient also gives 1. Two colours at frequency
    // 1 give 2; at frequency 4 the quotient 0.5 gives 1, since a period of 0 would have
    // checker_colour divide by zero.
    if (!(n >= 1.0) || !(n < static_cast<double>(INT_MAX) + 1.0)) return 1;
    return static_cast<int>(n);
}

}  // namespace

Post_Process_Report post_process_pigment(Pigment* pigment)
{
    Post_Process_Report report;
    if (pigment == nullptr) {
        report.error = "Missing pigment";
        return report;
    }
    // The flag travels with copy_pigment, so a copy of a processed pigment skips this block.
    if (!(pigment->pattern_flags & POST_PROCESSED_FLAG)) {
        if (pigment->pattern_type == NO_PATTERN) {
            pigment->pattern_type = COLOUR_PATTERN;
            pigment->colour = Colour{};
            report.untyped_pigments = 1;
        }
        pigment->pattern_flags |= POST_PROCESSED_FLAG;
        // Also reached by a pigment just turned black above, which therefore loses its transform
        // and turbulence too.
        if (pigment->pattern_type == COLOUR_PATTERN) {
            pigment->transform.reset();
            pigment->turbulence = Vector{};
        }
        if (!pigment->colour_map) {
            pigment->colour_map = default_colour_map(pigment->pattern_type);
        }
    }
    pigment->checker_period = checker_period(*pigment);
    // Truncation is towards zero: a phase of 2.7 gives 2 and -0.5 gives 0.
    pigment->whole_phase = truncate_to_int(pigment->phase);
    return report;
}

}  // namespace zorvex
