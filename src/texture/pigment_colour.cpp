#include "texture/pigment_colour.h"

#include <cmath>
#include <numbers>

#include "platform/console.h"
#include "platform/stop_signals.h"
#include "texture/image_mapping.h"
#include "texture/noise.h"

namespace zorvex {

void colour_from_map(Colour& colour, const Pigment& pigment, double value)
{
    if (!pigment.colour_map) {
        colour = Colour{};
        return;
    }
    // 1.00001 rather than 1, so that a value of exactly 1 stays 1 and selects the last entry.
    double v = std::fmod(value * pigment.frequency + pigment.phase, 1.00001);
    if (v < 0.0) v -= std::floor(v);
    colour = interpolated_colour(*pigment.colour_map, v);
}

namespace {

// The mandel pattern's loop looks at the stop request once in this many steps (a power
// of two: a mask and one atomic load, nothing against the step's own work).
constexpr int MANDEL_STOP_CHECK = 1 << 16;

void add_from_map(Colour& colour, const Pigment& pigment, double value)
{
    Colour mapped;
    colour_from_map(mapped, pigment, value);
    add_colour(colour, colour, mapped);
}

double marble_value(const Pigment& pigment, const Vector& p)
{
    double t = 0.0;
    if (pigment.pattern_flags & TURBULENCE_FLAG) {
        t = scalar_turbulence(p, pigment.omega, pigment.lambda, pigment.octaves) * pigment.turbulence.x;
    }
    return triangle_wave(p.x + t);
}

// Rings about the z axis. The turbulence is summed whether or not the pigment has any
// (with none it is multiplied by 0), which the noise call counts show.
double wood_value(const Pigment& pigment, const Vector& p)
{
    const Vector d = vector_turbulence(p, pigment.omega, pigment.lambda, pigment.octaves);
    const double px = p.x + cycloidal((p.x + d.x) * pigment.turbulence.x);
    const double py = p.y + cycloidal((p.y + d.y) * pigment.turbulence.y);
    return triangle_wave(std::sqrt(px * px + py * py));
}

double agate_value(const Pigment& pigment, const Vector& p)
{
    const double t =
        scalar_turbulence(p, pigment.omega, pigment.lambda, pigment.octaves) * pigment.agate_turb;
    const double v = (cycloidal(1.3 * t + 1.1 * p.z) + 1.0) * 0.5;
    if (v <= 0.0) return 0.0;
    return std::pow(std::fmin(v, 1.0), 0.77);
}

double granite_value(const Vector& p)
{
    double sum = 0.0;
    double f = 1.0;
    for (int i = 0; i < 6; i++) {
        sum += std::fabs(0.5 - noise(4.0 * f * p.x, 4.0 * f * p.y, 4.0 * f * p.z)) / f;
        f *= 2.0;
    }
    return sum;
}

// Only whether a component of the gradient vector is zero matters.
double gradient_value(const Pigment& pigment, const Vector& p)
{
    double v = 0.0;
    const double axes[3][2] = {
        {pigment.gradient.x, p.x}, {pigment.gradient.y, p.y}, {pigment.gradient.z, p.z}};
    for (const auto& [direction, w] : axes) {
        if (direction != 0.0) {
            const double a = std::fabs(w);
            v += a - std::floor(a);
        }
    }
    if (v > 1.0) v = std::fmod(v, 1.0);
    return v;
}

double onion_value(const Vector& p)
{
    return std::fmod(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0);
}

double leopard_value(const Vector& p)
{
    const double s = (std::sin(p.x) + std::sin(p.y) + std::sin(p.z)) / 3.0;
    return s * s;
}

// The steps the point (x, y) takes under z = z^2 + c before it leaves the circle of
// radius 2, as a fraction of the iteration limit; 0 for a limit below 1. Every
// MANDEL_STOP_CHECK steps it looks at the stop request and gives up when a signal asked
// the render to stop (the render then never uses the value).
double mandel_value(int iterations, const Vector& p)
{
    if (iterations <= 0) return 0.0;
    double zx = p.x;
    double zy = p.y;
    int i = 0;
    while (i < iterations) {
        if (i % MANDEL_STOP_CHECK == MANDEL_STOP_CHECK - 1 && stop_signal_received()) break;
        const double next_x = zx * zx - zy * zy + p.x;
        zy = 2.0 * zx * zy + p.y;
        zx = next_x;
        if (zx * zx + zy * zy > 4.0) break;
        i++;
    }
    return static_cast<double>(i) / iterations;
}

double radial_value(const Vector& p)
{
    if (std::fabs(p.x) < 0.001 && std::fabs(p.z) < 0.001) return 0.25;
    return (std::atan2(p.x, p.z) + std::numbers::pi) / (2.0 * std::numbers::pi) + 0.25;
}

// The checker cell of the point, counted through the colour list: each coordinate is
// taken modulo the pigment's period (shifted by 0.001 so that whole numbers fall inside
// a cell), the cells are summed, scaled by the frequency and moved by the phase.
void checker_colour(Colour& colour, const Pigment& pigment, const Vector& p)
{
    const Colour_Map& map = *pigment.colour_map;
    const double n = pigment.checker_period;
    auto cell = [n](double w) {
        const double w1 = w + 0.001;
        return signed_floor(w1 - (n * signed_floor(w1 / n) - 0.001));
    };
    const double sum = cell(p.x) + cell(p.y) + cell(p.z);
    const double v = pigment.whole_phase + sum * pigment.frequency;
    const double k = std::fmod(signed_floor(v), static_cast<double>(map.entries.size()));
    add_colour(colour, colour, first_colour_at_least(map, k));
}

// The cell of a hexagon coordinate already reduced to 0..6: 0..5, whatever rounding left
// of the reduction far from the origin.
int hexagon_cell(double s)
{
    const int cell = truncate_to_int(signed_floor(s)) % 6;
    return cell < 0 ? cell + 6 : cell;
}

// Which of the three colours the hexagon tiling of the x-z plane shows at the point.
int hexagon_index(const Vector& p)
{
    const double x = std::fabs(p.x);
    const double z = p.z < 0.0 ? 5.196152424 - std::fabs(p.z) : p.z;
    double xs = 2.0 * x;
    double zs = z * 1.1547005380918363;
    xs -= 6.0 * std::floor(xs / 6.0);
    zs -= 6.0 * std::floor(zs / 6.0);
    const int xm = hexagon_cell(xs);
    const int zm = hexagon_cell(zs);
    // By zm, for columns xm 0 and 5, for columns 2 and 3, and for the slanted columns 1
    // and 4 below and above their diagonal.
    constexpr int EDGE_COLUMN[6] = {0, 1, 1, 2, 2, 0};
    constexpr int MIDDLE_COLUMN[6] = {2, 2, 0, 0, 1, 1};
    constexpr int BELOW_DIAGONAL[6] = {0, 2, 1, 0, 2, 1};
    constexpr int ABOVE_DIAGONAL[6] = {2, 1, 0, 2, 1, 0};
    switch (xm) {
        case 0:
        case 5:
            return EDGE_COLUMN[zm];
        case 2:
        case 3:
            return MIDDLE_COLUMN[zm];
        default: {
            double fx = xs - xm;
            const double fz = zs - zm;
            if ((xm + zm) % 2 != 0) fx = 1.0 - fx;
            if (fx == 0.0) fx = 0.0001;
            return fz / fx < 1.0 ? BELOW_DIAGONAL[zm] : ABOVE_DIAGONAL[zm];
        }
    }
}

void hexagon_colour(Colour& colour, const Pigment& pigment, const Vector& p)
{
    const double v = std::fmod(static_cast<double>(pigment.whole_phase) + hexagon_index(p), 3.0);
    add_colour(colour, colour, first_colour_at_least(*pigment.colour_map, v));
}

// The picture's colour at the point. Where the picture gives the point no position the
// surface is white and fully transparent, so it shows what lies behind it.
void image_map_colour(Surface_Colour& colour, const Pigment& pigment, const Vector& p)
{
    const std::optional<Picture_Position> position = map_to_picture(p, *pigment.picture);
    if (!position) {
        colour = Surface_Colour{{1.0, 1.0, 1.0, 1.0}};
        return;
    }
    sample_picture(*pigment.picture, position->u, position->v, colour);
}

void painted1_colour(Colour& colour, const Vector& p)
{
    if (pattern_debugging()) console_printf("painted1 %g %g %g\n", p.x, p.y, p.z);
    const Vector d = dnoise(p);
    colour.red += d.x;
    colour.green += d.y;
    colour.blue += d.z;
}

// A two-colour checker in x and z that replaces the colour: the map's colours at 0.1 and
// 0.9 when there is a map, white and green otherwise.
void painted2_colour(Colour& colour, const Pigment& pigment, const Vector& p)
{
    if (pattern_debugging()) console_printf("checker %g %g %g\n", p.x, p.y, p.z);
    const long long sum =
        static_cast<long long>(truncate_to_int(signed_floor(p.x))) + truncate_to_int(signed_floor(p.z));
    const bool odd = sum % 2 != 0;
    if (pigment.colour_map) {
        colour_from_map(colour, pigment, odd ? 0.1 : 0.9);
    } else {
        colour = odd ? Colour{1.0, 1.0, 1.0, 0.0} : Colour{0.0, 1.0, 0.0, 0.0};
    }
}

// Every pattern but the solid colour and none, at a point already in pattern space.
void pattern_colour(Surface_Colour& colour, const Pigment& pigment, const Vector& p)
{
    switch (pigment.pattern_type) {
        case BOZO_PATTERN:
        case SPOTTED_PATTERN:
            add_from_map(colour, pigment, noise(p));
            break;
        case MARBLE_PATTERN:
            add_from_map(colour, pigment, marble_value(pigment, p));
            break;
        case WOOD_PATTERN:
            add_from_map(colour, pigment, wood_value(pigment, p));
            break;
        case CHECKER_PATTERN:
            if (pigment.colour_map) checker_colour(colour, pigment, p);
            break;
        case AGATE_PATTERN:
            add_from_map(colour, pigment, agate_value(pigment, p));
            break;
        case GRANITE_PATTERN:
            add_from_map(colour, pigment, granite_value(p));
            break;
        case GRADIENT_PATTERN:
            add_from_map(colour, pigment, gradient_value(pigment, p));
            break;
        case IMAGE_MAP_PATTERN:
            image_map_colour(colour, pigment, p);
            break;
        case PAINTED1_PATTERN:
            painted1_colour(colour, p);
            break;
        case PAINTED2_PATTERN:
            painted2_colour(colour, pigment, p);
            break;
        case ONION_PATTERN:
            add_from_map(colour, pigment, onion_value(p));
            break;
        case LEOPARD_PATTERN:
            add_from_map(colour, pigment, leopard_value(p));
            break;
        case MANDEL_PATTERN:
            add_from_map(colour, pigment, mandel_value(pigment.iterations, p));
            break;
        case HEXAGON_PATTERN:
            if (pigment.colour_map) hexagon_colour(colour, pigment, p);
            break;
        case RADIAL_PATTERN:
            add_from_map(colour, pigment, radial_value(p));
            break;
        default:
            break;
    }
}

}  // namespace

void pigment_colour(Surface_Colour& colour, const Pigment& pigment, const Vector& point)
{
    if (pigment.pattern_type == NO_PATTERN) {
        colour = Surface_Colour{};
        return;
    }
    if (pigment.pattern_type == COLOUR_PATTERN) {
        if (pigment.colour) add_colour(colour, colour, *pigment.colour);
        return;
    }
    Vector p = pattern_space_point(pigment, point);
    // Marble and wood apply their turbulence themselves.
    if (pigment.pattern_type != MARBLE_PATTERN && pigment.pattern_type != WOOD_PATTERN) {
        p = turbulent_point(pigment, p);
    }
    pattern_colour(colour, pigment, limited_point(p));
}

}  // namespace zorvex
