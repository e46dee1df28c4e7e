#include "texture/image_mapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/console.h"
#include "texture/pattern.h"

namespace zorvex {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWO_PI = 2.0 * std::numbers::pi;

// Mapped positions are moved by this much before they are turned into pixels, so that
// a point on a pixel's edge reads the pixel it starts.
constexpr double POSITION_SHIFT = 0.001;

// acos and asin of a ratio of lengths, which rounding can carry a hair past +-1.
double limited_acos(double ratio)
{
    return std::acos(std::clamp(ratio, -1.0, 1.0));
}
double limited_asin(double ratio)
{
    return std::asin(std::clamp(ratio, -1.0, 1.0));
}

// The angle of (a, b) about the origin, 0..2pi from the a axis, for r = |(a, b)| > 0.
double plane_angle(double a, double b, double r)
{
    if (b == 0.0) {
        return a > 0.0 ? 0.0 : PI;
    }
    const double angle = limited_acos(a / r);
    return b < 0.0 ? TWO_PI - angle : angle;
}

bool outside_once(const Picture& picture, double coordinate)
{
    return picture.once != 0 && (coordinate < 0.0 || coordinate > 1.0);
}

// The mappings give u in 0..width and v in 0..height, v measured upwards.

// Each axis whose gradient component is not 0 sets u (positive) or v (negative); an
// axis that no component chooses leaves u or v at 0.
std::optional<Picture_Position> planar_position(const Vector& p, const Picture& picture)
{
    Picture_Position position;
    const double axes[3][2] = {
        {picture.gradient.x, p.x}, {picture.gradient.y, p.y}, {picture.gradient.z, p.z}};
    for (const auto& [direction, coordinate] : axes) {
        if (direction == 0.0) {
            continue;
        }
        if (outside_once(picture, coordinate)) {
            return std::nullopt;
        }
        if (direction > 0.0) {
            position.u = std::fmod(coordinate * picture.width, picture.width);
        } else if (direction < 0.0) {
            position.v = std::fmod(coordinate * picture.height, picture.height);
        }
    }
    return position;
}

// Latitude gives v, longitude about the y axis u; the poles read u = 0.
std::optional<Picture_Position> spherical_position(const Vector& p, const Picture& picture)
{
    const double len = length(p);
    if (len == 0.0) {
        return std::nullopt;
    }
    Picture_Position position;
    position.v = (limited_asin(p.y / len) / PI + 0.5) * picture.height;
    const double x = p.x / len;
    const double z = p.z / len;
    const double r = std::sqrt(x * x + z * z);
    if (r != 0.0) {
        position.u = plane_angle(x, z, r) / TWO_PI * picture.width;
    }
    return position;
}

// The picture repeats up the y axis and goes once round it.
std::optional<Picture_Position> cylindrical_position(const Vector& p, const Picture& picture)
{
    if (outside_once(picture, p.y)) {
        return std::nullopt;
    }
    const double len = length(p);
    if (len == 0.0) {
        return std::nullopt;
    }
    const double x = p.x / len;
    const double z = p.z / len;
    const double r = std::sqrt(x * x + z * z);
    if (r == 0.0) {
        return std::nullopt;
    }
    return Picture_Position{plane_angle(x, z, r) / TWO_PI * picture.width,
                            std::fmod(p.y * picture.height, picture.height)};
}

// Round the y axis for u and round the tube, whose centre circle has the major radius
// gradient.x in the x-z plane, for v.
std::optional<Picture_Position> torus_position(const Vector& p, const Picture& picture)
{
    const double r = std::sqrt(p.x * p.x + p.z * p.z);
    if (r == 0.0) {
        return std::nullopt;
    }
    const double d = r - picture.gradient.x;
    const double tube_distance = std::sqrt(d * d + p.y * p.y);
    if (tube_distance == 0.0) {
        return std::nullopt;
    }
    double phi = limited_acos(-d / tube_distance);
    if (p.y > 0.0) {
        phi = TWO_PI - phi;
    }
    return Picture_Position{plane_angle(p.x, p.z, r) / TWO_PI * picture.width, phi / TWO_PI * picture.height};
}

std::optional<Picture_Position> position_by_map_type(const Vector& p, const Picture& picture)
{
    switch (picture.map_type) {
        case SPHERICAL_MAP:
            return spherical_position(p, picture);
        case CYLINDRICAL_MAP:
            return cylindrical_position(p, picture);
        case TORUS_MAP:
            return torus_position(p, picture);
        default:
            return planar_position(p, picture);
    }
}

double wrapped(double value, int size)
{
    if (value < 0.0) {
        return value + size;
    }
    return value >= size ? value - size : value;
}

// The column or row holding a wrapped coordinate. A tiny negative value plus the size
// rounds to the size itself, which is read from the last column or row.
int pixel_index(double coordinate, int size)
{
    return std::clamp(truncate_to_int(coordinate), 0, size - 1);
}

// Adds the colour of the pixel that holds (u, v) and answers its palette index (-1 for
// true colour).
int read_pixel(const Picture& picture, double u, double v, Surface_Colour& colour)
{
    const Picture_Position at = wrapped_position(picture, u, v);
    const int column = pixel_index(at.u, picture.pixel_width);
    const int row = pixel_index(at.v, picture.pixel_height);
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    int index = -1;
    if (has_palette(picture)) {
        index = picture.rows[r][c];
        // The readers keep every index within the palette; one beyond it would read black.
        if (static_cast<std::size_t>(index) < picture.palette.size()) {
            const Picture_Colour& entry = picture.palette[static_cast<std::size_t>(index)];
            colour.red += entry.red / 255.0;
            colour.green += entry.green / 255.0;
            colour.blue += entry.blue / 255.0;
            // The entry's filter acts on the opaque part of the pixel, alpha.
            const double transmit = entry.transmit / 255.0;
            colour.filter += entry.filter / 255.0 * (1.0 - transmit);
            colour.transmit += transmit;
        }
    } else {
        colour.red += picture.rows[3 * r][c] / 255.0;
        colour.green += picture.rows[3 * r + 1][c] / 255.0;
        colour.blue += picture.rows[3 * r + 2][c] / 255.0;
        if (!picture.transmit_rows.empty()) {
            colour.transmit += picture.transmit_rows[r][c] / 255.0;
        }
    }
    if (pattern_debugging()) {
        console_printf("\n no_interpolation index %d xc %d yc %d \n", index, column, row);
    }
    return index;
}

// One of the four pixels an interpolation reads, by its offset from (iu, iv), and its weight.
struct Weighted_Pixel {
    int du;
    int dv;
    double weight;
};

// Adds the weighted sum of the four pixels around (iu, iv), divided by the sum of the
// weights, and answers the index found the same way, plus 0.5 and truncated.
int add_weighted_pixels(const Picture& picture, int iu, int iv, const Weighted_Pixel (&pixels)[4],
                        double weight_sum, Surface_Colour& colour)
{
    Surface_Colour sum;
    double index = 0.0;
    for (const Weighted_Pixel& pixel : pixels) {
        Surface_Colour sample;
        const int sample_index = read_pixel(picture, iu + pixel.du, iv + pixel.dv, sample);
        scale_colour(sample, sample, pixel.weight);
        add_colour(sum, sum, sample);
        index += sample_index * pixel.weight;
    }
    scale_colour(sum, sum, 1.0 / weight_sum);
    add_colour(colour, colour, sum);
    return truncate_to_int(index / weight_sum + 0.5);
}

// Row iv - 1 carries the full weight at fv = 0 and row iv at fv = 1; likewise column iu
// at fu = 0 and column iu + 1 at fu = 1.
int bilinear_pixel(const Picture& picture, int iu, int iv, double fu, double fv, Surface_Colour& colour)
{
    const Weighted_Pixel pixels[4] = {
        {1, 0, fu * fv},
        {0, 0, (1.0 - fu) * fv},
        {1, -1, fu * (1.0 - fv)},
        {0, -1, (1.0 - fu) * (1.0 - fv)},
    };
    return add_weighted_pixels(picture, iu, iv, pixels, 1.0, colour);
}

// Each pixel weighs by the inverse square of its distance, the pixel (iu, iv - 1)
// standing at (0, 0) and the others one step along u, v or both.
int normalised_distance_pixel(const Picture& picture, int iu, int iv, double fu, double fv,
                              Surface_Colour& colour)
{
    if (fu == 0.0 && fv == 0.0) {
        return truncate_to_int(read_pixel(picture, iu, iv - 1, colour) + 0.5);
    }
    const double gu = 1.0 - fu;
    const double gv = 1.0 - fv;
    const Weighted_Pixel pixels[4] = {
        {0, -1, 1.0 / (fu * fu + fv * fv)},
        {1, -1, 1.0 / (gu * gu + fv * fv)},
        {0, 0, 1.0 / (fu * fu + gv * gv)},
        {1, 0, 1.0 / (gu * gu + gv * gv)},
    };
    const double weight_sum = pixels[0].weight + pixels[1].weight + pixels[2].weight + pixels[3].weight;
    return add_weighted_pixels(picture, iu, iv, pixels, weight_sum, colour);
}

}  // namespace

Picture_Position wrapped_position(const Picture& picture, double u, double v)
{
    return {wrapped(u, picture.pixel_width), wrapped(v, picture.pixel_height)};
}

std::optional<Picture_Position> map_to_picture(const Vector& point, const Picture& picture)
{
    const std::optional<Picture_Position> mapped = position_by_map_type(point, picture);
    if (!mapped) {
        return std::nullopt;
    }
    // Rows count from the top.
    const Picture_Position position = wrapped_position(picture, mapped->u + POSITION_SHIFT,
                                                       picture.pixel_height - (mapped->v + POSITION_SHIFT));
    if (pattern_debugging()) {
        console_printf("\nmap %g %g %g xcoor %g ycoor %g ih %d iw %d\n", point.x, point.y, point.z,
                       position.u, position.v, picture.pixel_height, picture.pixel_width);
    }
    return position;
}

int sample_picture(const Picture& picture, double u, double v, Surface_Colour& colour)
{
    if (picture.interpolation != BILINEAR_INTERPOLATION &&
        picture.interpolation != NORMALISED_DISTANCE_INTERPOLATION) {
        return read_pixel(picture, u, v, colour);
    }
    const int iu = truncate_to_int(u);
    const int iv = truncate_to_int(v);
    const double fu = u - iu;
    const double fv = v - iv;
    if (picture.interpolation == BILINEAR_INTERPOLATION) {
        return bilinear_pixel(picture, iu, iv, fu, fv, colour);
    }
    return normalised_distance_pixel(picture, iu, iv, fu, fv, colour);
}

}  // namespace zorvex
