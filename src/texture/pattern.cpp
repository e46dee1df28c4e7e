/*
 * Copies and transforms the header shared by both pattern kinds and readies points for evaluation.
 * Callers run pattern_space_point, then turbulent_point where it applies, then limited_point, so
 * the limit also catches what turbulence added. The rest are small numeric helpers and the debug
 * switch.
 */
#include "texture/pattern.h"

#include <climits>
#include <cmath>

#include "base/option_record.h"
#include "texture/noise.h"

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
    // The copy owns its own transform, so transforming it later leaves the source alone.
    to.transform = copy_transform(from.transform.get());
}

void transform_pattern(Pattern& pattern, const Transform& t)
{
    if (!pattern.transform) {
        pattern.transform = create_transform();
    }
    compose_transforms(*pattern.transform, t);
}

Vector pattern_space_point(const Pattern& pattern, const Vector& point)
{
    if (!pattern.transform) return point;
    Vector p;
    inverse_transform_point(p, point, *pattern.transform);
    return p;
}

Vector turbulent_point(const Pattern& pattern, const Vector& p)
{
    // The flag decides, not the amounts; without it no noise is sampled.
    if (!(pattern.pattern_flags & TURBULENCE_FLAG)) return p;
    const Vector d = vector_turbulence(p, pattern.omega, pattern.lambda, pattern.octaves);
    return p + multiply(d, pattern.turbulence);
}

namespace {

double limited_coordinate(double v)
{
    if (v > MAX_PATTERN_COORDINATE) return MAX_PATTERN_COORDINATE;
    if (v < -MAX_PATTERN_COORDINATE) return -MAX_PATTERN_COORDINATE;
    // NaN fails both comparisons above, so it needs its own test; infinities were already clamped.
    return std::isnan(v) ? 0.0 : v;
}

}  // namespace

Vector limited_point(const Vector& p)
{
    return {limited_coordinate(p.x), limited_coordinate(p.y), limited_coordinate(p.z)};
}

bool pattern_debugging()
{
    return (Options.Option_Flags & OPT_DEBUG) != 0;
}

double signed_floor(double x)
{
    // For -1.5: floor(1.5) is 1, giving -2.
    return x >= 0.0 ? std::floor(x) : -std::floor(-x) - 1.0;
}

int truncate_to_int(double v)
{
    // Range checks precede the cast, which is undefined for values an int cannot hold.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return std::isnan(v) ? 0 : static_cast<int>(v);
}

}  // namespace zorvex
