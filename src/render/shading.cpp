#include "render/shading.h"

#include <cmath>
#include <cstddef>

#include "render/frame.h"
#include "render/light_source.h"
#include "render/reflection.h"
#include "render/shading_state.h"
#include "render/shadows.h"
#include "render/surface_layers.h"
#include "texture/normal_pattern.h"

namespace zorvex {

namespace {

// What one light adds to one layer: the light's ray and colour at the point, the layer
// being lit and where its light is gathered.
struct Light_At_Point {
    const Ray& light_ray;
    const Colour& light_colour;
    const Colour& layer_colour;
    Colour& accumulator;
};

// cosine raised to the exponent. A cosine of 0 with a negative exponent gives 0, not
// infinity (which times an opacity of 0 would be no number at all).
double raised(double cosine, double exponent)
{
    if (exponent == 1.0) return cosine;
    if (cosine == 0.0 && exponent < 0.0) return 0.0;
    return std::pow(cosine, exponent);
}

// A highlight of the given intensity: in the light's colour, or tinted by the layer
// colour on a metallic finish.
void add_highlight(const Finish& finish, const Light_At_Point& lit, double intensity)
{
    double red = lit.light_colour.red * intensity;
    double green = lit.light_colour.green * intensity;
    double blue = lit.light_colour.blue * intensity;
    if (finish.metallic) {
        red *= lit.layer_colour.red;
        green *= lit.layer_colour.green;
        blue *= lit.layer_colour.blue;
    }
    lit.accumulator.red += red;
    lit.accumulator.green += green;
    lit.accumulator.blue += blue;
}

// The phong highlight: the light's direction against the mirror direction of the ray.
void add_phong(const Finish& finish, const Light_At_Point& lit, const Vector& ray_direction,
               const Vector& normal)
{
    const Vector reflected = mirror_direction(ray_direction, normal);
    const Vector& to_light = lit.light_ray.direction;
    const double len = length(to_light);
    double cosine = len == 0.0 ? 0.0 : dot(reflected, to_light) / len;
    if (cosine < 0.0) cosine = 0.0;
    cosine = raised(cosine, finish.phong_size);
    add_highlight(finish, lit, finish.phong * cosine);
}

// The specular highlight: the normal against the halfway vector of light and eye.
void add_specular(const Finish& finish, const Light_At_Point& lit, const Vector& reverse_eye,
                  const Vector& normal)
{
    const Vector halfway = (lit.light_ray.direction + reverse_eye) * 0.5;
    const double normal_length = length(normal);
    const double halfway_length = length(halfway);
    double cosine = 0.0;
    if (normal_length != 0.0 && halfway_length != 0.0)
        cosine = dot(halfway, normal) / (normal_length * halfway_length);
    if (cosine < 0.0) cosine = 0.0;
    cosine = raised(cosine, finish.inverse_roughness);
    add_highlight(finish, lit, finish.specular * cosine);
}

// Diffuse light, weakened by the opacity and, with crand, by a random amount.
void add_diffuse(const Finish& finish, const Light_At_Point& lit, const Vector& normal, double opacity)
{
    // The absolute cosine: light reaching the back of a surface lit from both sides
    // lights it too.
    const double cosine = raised(std::fabs(dot(normal, lit.light_ray.direction)), finish.brilliance);
    double intensity = finish.diffuse * opacity * cosine;
    if (finish.crand > 0.0) intensity -= random_number(Shading.random) * (1.0 / 32767) * finish.crand;
    lit.accumulator.red += intensity * lit.layer_colour.red * lit.light_colour.red;
    lit.accumulator.green += intensity * lit.layer_colour.green * lit.light_colour.green;
    lit.accumulator.blue += intensity * lit.layer_colour.blue * lit.light_colour.blue;
}

// The light colour that reaches the point from light i past the shadows.
void shadowed_light_colour(std::size_t i, const Light_Source& light, const Vector& point, double distance,
                           const Ray& light_ray, const Shadow_Start& start, Colour& light_colour)
{
    if (!quality(QUALITY_SHADOWS)) return;
    if (light.area_light && quality(QUALITY_AREA_LIGHTS))
        block_area_light(i, light, point, start, light_colour);
    else
        block_point_light(i, distance, light_ray, start, light_colour);
}

// Adds the light of every light source to the accumulator.
void shade_lights(const Finish& finish, const Intersection& hit, const Shadow_Start& start, const Ray& ray,
                  const Vector& normal, const Colour& layer_colour, Colour& accumulator, double opacity)
{
    const Vector& point = hit.point;
    if (finish.diffuse == 0.0 && finish.specular == 0.0 && finish.phong == 0.0) return;
    const Vector reverse_eye = -ray.direction;
    for (std::size_t i = 0; i < Frame.Light_Sources.size(); ++i) {
        const Light_Source& light = *Frame.Light_Sources[i];
        Ray light_ray;
        double distance = 0.0;
        Colour light_colour;
        setup_light_ray(light, point, light_ray, distance, light_colour);
        if (rgb_below(light_colour, NEGLIGIBLE_COLOUR)) continue;
        if (!(hit.object->type_flags & BOTH_SIDES_LIT_FLAG) && dot(normal, light_ray.direction) < 0.0)
            continue;
        shadowed_light_colour(i, light, point, distance, light_ray, start, light_colour);
        if (rgb_at_most(light_colour, NEGLIGIBLE_COLOUR)) continue;

        const Light_At_Point lit{light_ray, light_colour, layer_colour, accumulator};
        if (finish.phong > 0.0) add_phong(finish, lit, ray.direction, normal);
        if (finish.specular > 0.0) add_specular(finish, lit, reverse_eye, normal);
        if (finish.diffuse > 0.0) add_diffuse(finish, lit, normal, opacity);
    }
}

// Adds one layer's light to colour. Under QUALITY_NO_LIGHTING the layer shows its
// pigment colour and lets nothing through (its filter and transmit become 0).
void shade_layer(const Ray& ray, const Finish& finish, const Intersection& hit, const Shadow_Start& start,
                 Surface_Colour& layer_colour, const Colour& transparency, Colour& colour,
                 const Vector& normal)
{
    if (quality(QUALITY_NO_LIGHTING)) {
        layer_colour.filter = 0.0;
        layer_colour.transmit = 0.0;
        colour.red += layer_colour.red * transparency.filter;
        colour.green += layer_colour.green * transparency.filter;
        colour.blue += layer_colour.blue * transparency.filter;
        return;
    }
    const double opacity = (1.0 - layer_colour.filter - layer_colour.transmit) * transparency.filter;
    const double ambient = finish.ambient * opacity;
    Colour accumulator;
    if (ambient != 0.0) scale_colour(accumulator, layer_colour, ambient);
    shade_lights(finish, hit, start, ray, normal, layer_colour, accumulator, opacity);
    colour.red += accumulator.red;
    colour.green += accumulator.green;
    colour.blue += accumulator.blue;
    // Reflected light is not weakened by the opacity.
    if (quality(QUALITY_REFLECT)) reflect_ray(finish.reflection, hit.point, ray, normal, colour);
}

// colour.rgb becomes k x colour.rgb + (1 - k) x fog colour with k = exp(-depth /
// distance); the filter is left as it is.
void apply_fog(double depth, const Colour& fog_colour, double distance, Colour& colour)
{
    const double k = std::exp(-depth / distance);
    colour.red = k * colour.red + (1.0 - k) * fog_colour.red;
    colour.green = k * colour.green + (1.0 - k) * fog_colour.green;
    colour.blue = k * colour.blue + (1.0 - k) * fog_colour.blue;
}

}  // namespace

void determine_surface_colour(const Intersection& hit, Colour& colour, const Ray& ray)
{
    Vector normal = hit.normal;
    if (!hit.normal_valid) hit.object->normal(normal, hit.point);
    const Texture* top = resolve_texture(hit.object->texture.get(), hit.point);
    if (top == nullptr) return;
    const Shadow_Start start = quality(QUALITY_SHADOWS) ? shadow_start(hit, normal, ray) : Shadow_Start{};

    // Every layer takes the top layer's normal pattern, so the perturbed normal is the
    // same for all of them.
    if (quality(QUALITY_NORMALS) && top->normal_pattern)
        perturb_normal(normal, *top->normal_pattern, hit.point);
    if (dot(normal, ray.direction) > 0.0) normal = -normal;  // it faces the viewer
    const Colour transparency = visit_layers(
        *top, hit.point, [&](const Texture& layer, Surface_Colour& layer_colour, const Colour& passed) {
            shade_layer(ray, layer_finish(layer), hit, start, layer_colour, passed, colour, normal);
        });

    if (std::fabs(transparency.filter) > NEGLIGIBLE_COLOUR && quality(QUALITY_TRANSMIT)) {
        Colour transmitted;
        const bool refracts = layer_finish(*top).refraction > 0.0;
        transmit_ray(*top, hit.point, ray, refracts ? &normal : nullptr, transmitted);
        colour.red += transparency.red * transmitted.red * transparency.filter;
        colour.green += transparency.green * transmitted.green * transparency.filter;
        colour.blue += transparency.blue * transmitted.blue * transparency.filter;
    }

    // A fog distance of 0 or below means no fog (a negative one would brighten with depth).
    if (Frame.Fog_Distance > 0.0) apply_fog(hit.depth, Frame.Fog_Colour, Frame.Fog_Distance, colour);
}

}  // namespace zorvex
