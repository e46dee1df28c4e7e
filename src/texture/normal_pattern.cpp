#include "texture/normal_pattern.h"

#include <cmath>

#include "platform/console.h"
#include "texture/image_mapping.h"
#include "texture/noise.h"

namespace zorvex {

std::unique_ptr<Normal_Pattern> create_normal_pattern()
{
    return std::make_unique<Normal_Pattern>();
}

std::unique_ptr<Normal_Pattern> copy_normal_pattern(const Normal_Pattern* pattern)
{
    if (pattern == nullptr) {
        return nullptr;
    }
    auto copy = create_normal_pattern();
    copy_pattern_header(*copy, *pattern);
    copy->amount = pattern->amount;
    return copy;
}

void transform_normal_pattern(Normal_Pattern* pattern, const Transform& t)
{
    if (pattern != nullptr) {
        transform_pattern(*pattern, t);
    }
}

Post_Process_Report post_process_normal_pattern(Normal_Pattern* pattern)
{
    Post_Process_Report report;
    if (pattern == nullptr) return report;
    if (pattern->pattern_type == 0) {
        report.error = "No normal type given";
        return report;
    }
    pattern->pattern_flags |= POST_PROCESSED_FLAG;
    return report;
}

namespace {

// From the point to a wave source, and that distance (1 at the source itself, where the
// offset is 0 and the source adds nothing).
struct Wave_Offset {
    Vector d;
    double length;
};

Wave_Offset wave_offset(const Vector& p, const Vector& source)
{
    const Vector d = p - source;
    double length_squared = dot(d, d);
    if (length_squared == 0.0) length_squared = 1.0;
    return {d, std::sqrt(length_squared)};
}

void ripples(Vector& normal, const Normal_Pattern& pattern, const Vector& p)
{
    if (pattern_debugging()) console_printf("ripples %g %g %g", p.x, p.y, p.z);
    for (const Vector& source : Noise.Wave_Sources) {
        const Wave_Offset w = wave_offset(p, source);
        const double v = w.length * pattern.frequency + pattern.phase;
        const double scalar = cycloidal(v) * pattern.amount;
        if (pattern_debugging()) console_printf(" index %g scalar %g length %g\n", v, scalar, w.length);
        normal = normal + w.d * (scalar / w.length * 0.1);
    }
}

void waves(Vector& normal, const Normal_Pattern& pattern, const Vector& p)
{
    if (pattern_debugging()) console_printf("waves %g %g %g\n", p.x, p.y, p.z);
    for (int i = 0; i < NUMBER_OF_WAVES; i++) {
        const double f = Noise.Wave_Frequencies[i];
        const Wave_Offset w = wave_offset(p, Noise.Wave_Sources[i]);
        const double wave = cycloidal(w.length * pattern.frequency * f + pattern.phase);
        normal = normal + w.d * ((wave * pattern.amount / f) / w.length * 0.1);
    }
}

void bumps(Vector& normal, const Normal_Pattern& pattern, const Vector& p)
{
    if (pattern_debugging()) console_printf("bumps %g %g %g\n", p.x, p.y, p.z);
    normal = normal + dnoise(p) * pattern.amount;
}

void dents(Vector& normal, const Normal_Pattern& pattern, const Vector& p)
{
    const double n = noise(p);
    const double s = n * n * n * pattern.amount;
    if (pattern_debugging()) console_printf("dents %g %g %g noise %g\n", p.x, p.y, p.z, s);
    normal = normal + dnoise(p) * s;
}

void wrinkles(Vector& normal, const Normal_Pattern& pattern, const Vector& p)
{
    if (pattern_debugging()) console_printf("wrinkles %g %g %g\n", p.x, p.y, p.z);
    Vector sum;
    double f = 1.0;
    for (int i = 0; i < 10; i++) {
        const Vector d = dnoise(p * f);
        sum = sum + Vector{std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)} / f;
        f *= 2.0;
    }
    normal = normal + sum * pattern.amount;
}

// The height the picture gives at (u, v): the brightness of its colour there, or under
// use_index the palette index of a palette picture; times the bump size.
double bump_height(const Normal_Pattern& pattern, const Picture_Position& at)
{
    const Picture& picture = *pattern.picture;
    Surface_Colour colour;
    const int index = sample_picture(picture, at.u, at.v, colour);
    if (has_palette(picture) && picture.use_colour == 0) {
        return index * pattern.amount;
    }
    return (0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue) * pattern.amount;
}

// The surface's tangent frame: N the normal, T = N x (0, 1, 0) along the surface and
// B = T x N. A normal along the y axis has no such T; it is taken as straight up or
// down and T as the x axis.
struct Surface_Frame {
    Vector t;
    Vector n;
    Vector b;
};

Surface_Frame surface_frame(const Vector& normal)
{
    Surface_Frame frame{{-normal.z, 0.0, normal.x}, normal, {}};
    const double t_length = length(frame.t);
    if (t_length < 1e-9) {
        frame.n = std::fabs(normal.y - 1.0) >= 0.001 ? Vector{0.0, -1.0, 0.0} : Vector{0.0, 1.0, 0.0};
        frame.t = {1.0, 0.0, 0.0};
    } else {
        frame.t = frame.t / t_length;
    }
    frame.b = normalize(cross(frame.t, frame.n));
    return frame;
}

// Replaces the normal by the slope of the picture's heights around the point, false
// where the picture gives the point no position and the normal stays as it is. The
// heights at (u, v), (u - 1, v + 1) and (u + 1, v + 1) stand at (0, h0, 0), (0, h1, 1)
// and (1, h2, 1) of the surface's frame, whose plane gives the new normal.
bool bump_map(Vector& normal, const Normal_Pattern& pattern, const Vector& p)
{
    const Picture& picture = *pattern.picture;
    const std::optional<Picture_Position> at = map_to_picture(p, picture);
    if (!at) return false;
    const Picture_Position samples[3] = {
        wrapped_position(picture, at->u, at->v),
        wrapped_position(picture, at->u - 1.0, at->v + 1.0),
        wrapped_position(picture, at->u + 1.0, at->v + 1.0),
    };
    const double h0 = bump_height(pattern, samples[0]);
    const double h1 = bump_height(pattern, samples[1]);
    const double h2 = bump_height(pattern, samples[2]);
    if (pattern_debugging()) {
        console_printf("Bump Map %g %g %g xcoor %g ycoor %g\n", p.x, p.y, p.z, samples[2].u, samples[2].v);
    }
    const Vector m = normalize(Vector{h1 - h2, 1.0, h0 - h1});
    const Surface_Frame frame = surface_frame(normal);
    normal = frame.t * m.x + frame.n * m.y + frame.b * m.z;
    return true;
}

// The perturbation of each type, added to the normal; false where the type leaves the
// normal exactly as it is.
bool add_perturbation(Vector& normal, const Normal_Pattern& pattern, const Vector& p)
{
    switch (pattern.pattern_type) {
        case RIPPLES_NORMAL:
            ripples(normal, pattern, p);
            return true;
        case WAVES_NORMAL:
            waves(normal, pattern, p);
            return true;
        case BUMPS_NORMAL:
            if (pattern.amount == 0.0) return false;
            bumps(normal, pattern, p);
            return true;
        case DENTS_NORMAL:
            if (pattern.amount == 0.0) return false;
            dents(normal, pattern, p);
            return true;
        case WRINKLES_NORMAL:
            if (pattern.amount == 0.0) return false;
            wrinkles(normal, pattern, p);
            return true;
        case BUMP_MAP_NORMAL:
            return bump_map(normal, pattern, p);
        default:  // bumpy1, bumpy2, bumpy3
            return false;
    }
}

}  // namespace

void perturb_normal(Vector& normal, const Normal_Pattern& pattern, const Vector& point)
{
    // Unlike pigments, turbulence applies to every type. Limiting the point keeps the
    // wave sums finite however far away it is.
    const Vector p = limited_point(turbulent_point(pattern, pattern_space_point(pattern, point)));
    Vector perturbed = normal;
    if (!add_perturbation(perturbed, pattern, p)) return;
    const double size = length(perturbed);
    if (size > 0.0 && std::isfinite(size)) normal = perturbed / size;
}

}  // namespace zorvex
