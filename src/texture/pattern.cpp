#include "texture/pattern.h"

namespace zorvex {

void copy_pattern_header(Pattern& to, const Pattern& from)
{
    to.pattern_type = from.pattern_type;
    to.octaves = from.octaves;
    to.pattern_flags = from.pattern_flags;
    to.turbulence = from.turbulence;
    to.omega = from.omega;
    to.lambda = from.lambda;
    to.frequency = from.frequency;
    to.phase = from.phase;
    to.picture = from.picture;
    to.transform = copy_transform(from.transform.get());
}

void transform_pattern(Pattern& pattern, const Transform& t)
{
    if (!pattern.transform) {
        pattern.transform = create_transform();
    }
    compose_transforms(*pattern.transform, t);
}

}  // namespace zorvex
