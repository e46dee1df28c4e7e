/*
 * Implements the light as an object whose shape comes wholly from its looks_like child, and works
 * out the ray and colour with which it lights a surface point. For lighting, setup_light_ray has
 * aim_light_ray make the ray, then gives it to spotlight_attenuation, which shapes the beam and
 * softens its edge with smooth_ramp. Moves and transforms must reach both the light's own vectors
 * and the child, or the visible shape would part from the place the light shines from.
 */
#include "render/light_source.h"

#include <cmath>

namespace zorvex {

Light_Source::Light_Source() : Object(LIGHT_SOURCE_FLAG | COMPOUND_FLAG | PATCH_FLAG)
{
    no_shadow = 1;
}

std::unique_ptr<Light_Source> create_light_source()
{
    return std::make_unique<Light_Source>();
}

int Light_Source::all_intersections(const Ray& ray, Istack& stack) const
{
    if (looks_like_object && ray_in_bounds(ray, looks_like_object->bounded_by())) {
        return looks_like_object->all_intersections(ray, stack);
    }
    return 0;
}

int Light_Source::inside(const Vector& point) const
{
    return looks_like_object ? inside_object(point, *looks_like_object) : 0;
}

void Light_Source::normal(Vector& result, const Vector& point) const
{
    if (looks_like_object) {
        looks_like_object->normal(result, point);
    }
}

std::unique_ptr<Object> Light_Source::copy() const
{
    // The new light starts with the default field values, so a field added to the class needs a
    // line here too, or copies silently fall back to its default.
    auto light = create_light_source();
    light->looks_like_object = copy_object(looks_like_object.get());
    light->colour = colour;
    light->location = location;
    light->points_at = points_at;
    light->axis1 = axis1;
    light->axis2 = axis2;
    light->tightness = tightness;
    light->radius_cosine = radius_cosine;
    light->falloff_cosine = falloff_cosine;
    light->light_type = light_type;
    light->area_light = area_light;
    light->jitter = jitter;
    light->track = track;
    light->area_size1 = area_size1;
    light->area_size2 = area_size2;
    light->adaptive_level = adaptive_level;
    return light;
}

void Light_Source::translate(const Vector& offset)
{
    location = location + offset;
    points_at = points_at + offset;
    translate_object(looks_like_object.get(), offset);
}

void Light_Source::transform(const Transform& t)
{
    transform_point(location, location, t);
    transform_point(points_at, points_at, t);
    transform_direction(axis1, axis1, t);
    transform_direction(axis2, axis2, t);
    transform_object(looks_like_object.get(), t);
}

void Light_Source::invert()
{
    invert_object(looks_like_object.get());
}

bool set_area_light(Light_Source& light, const Vector& axis1, const Vector& axis2, double count1,
                    double count2)
{
    // Counts are compared as doubles before they become ints, so any value read from the
    // scene (huge, negative, not a number) is handled.
    auto whole_count = [](double count) { return count >= 1.0 ? std::trunc(count) : 1.0; };
    // Not-a-number fails the comparison with 1 and so becomes 1, as negative counts do; 2.9
    // becomes 2.
    double size1 = whole_count(count1);
    double size2 = whole_count(count2);
    // The product is checked while still a double, where it cannot overflow an int: 2048 by 2048
    // is exactly the limit and passes, 3000 by 2000 is refused. As both counts are at least 1,
    // passing also means that each one fits an int.
    if (size1 * size2 > MAX_AREA_LIGHT_SAMPLES) {
        return false;
    }
    light.area_light = 1;
    light.axis1 = axis1;
    light.axis2 = axis2;
    light.area_size1 = static_cast<int>(size1);
    light.area_size2 = static_cast<int>(size2);
    return true;
}

void aim_light_ray(const Vector& position, const Vector& point, Ray& light_ray, double& distance)
{
    light_ray.initial = point;
    Vector d = position - point;
    distance = length(d);
    light_ray.direction = distance > 0.0 ? d * (1.0 / distance) : Vector{};
}

void setup_light_ray(const Light_Source& light, const Vector& point, Ray& light_ray, double& distance,
                     Colour& colour)
{
    aim_light_ray(light.location, point, light_ray, distance);
    if (distance == 0.0) {
        colour = {0.0, 0.0, 0.0, light.colour.filter};
        return;
    }
    double attenuation = spotlight_attenuation(light, light_ray);
    colour = {light.colour.red * attenuation, light.colour.green * attenuation,
              light.colour.blue * attenuation, light.colour.filter};
}

double spotlight_attenuation(const Light_Source& light, const Ray& light_ray)
{
    if (light.light_type != SPOT_LIGHT) {
        return 1.0;
    }
    Vector axis = light.points_at - light.location;
    double len = length(axis);
    // A spotlight aimed at its own location has no axis; it gives no light, and the division below
    // is avoided.
    if (len <= 0.0) {
        return 0.0;
    }
    // The light ray runs towards the light and the axis away from it, hence the minus: a point
    // straight along the axis gives 1, one at right angles to it 0.
    double cos_angle = -dot(light_ray.direction, axis / len);
    if (cos_angle <= 0.0) {
        return 0.0;
    }
    // With a tightness of 10, a cosine of 0.9 leaves about 0.35 of the light.
    double factor = std::pow(cos_angle, light.tightness);
    // Both limits are compared with a cosine, so the wider falloff angle is the lower end of the
    // ramp. A radius_cosine of 0 or less skips the ramp and the power alone shapes the beam.
    if (light.radius_cosine > 0.0) {
        factor *= smooth_ramp(light.falloff_cosine, light.radius_cosine, cos_angle);
    }
    return factor;
}

double smooth_ramp(double lo, double hi, double x)
{
    if (x < lo) {
        return 0.0;
    }
    if (x > hi) {
        return 1.0;
    }
    // For ordinary numbers this is reached only when x equals both ends, where the division below
    // would be 0 by 0.
    if (hi == lo) {
        return 0.0;
    }
    double t = (x - lo) / (hi - lo);
    // The curve is level at both ends, so no edge shows. From 0.8 to 0.9, an x of 0.825 gives t =
    // 0.25 and a result of about 0.156.
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace zorvex
