#include "render/reflection.h"

#include <cmath>

#include "base/statistics.h"
#include "render/containing_stack.h"
#include "render/frame.h"
#include "render/render_loop.h"
#include "render/surface_layers.h"
#include "render/trace.h"

namespace zorvex {

namespace {

// Traces a secondary ray one level deeper; traced starts black.
void trace_deeper(const Ray& ray, Colour& traced)
{
    ++Render.Trace_Level;
    trace_ray(ray, traced);
    --Render.Trace_Level;
}

void add_rgb(Colour& colour, const Colour& light, double amount)
{
    colour.red += amount * light.red;
    colour.green += amount * light.green;
    colour.blue += amount * light.blue;
}

// A secondary ray, never a camera ray: built fresh with its own origin and direction.
void start_secondary_ray(Ray& ray, const Vector& initial, const Vector& direction)
{
    ray.initial = initial;
    ray.direction = direction;
}

// The ratio of the indices of refraction at a surface of the texture, and the new ray's
// containing stack (a copy of the incoming one, entered or left).
double enter_or_leave(const Texture& texture, const Ray& ray, Ray& new_ray)
{
    copy_containing_stack(new_ray, ray);
    const double texture_ior = layer_finish(texture).ior;
    if (ray.containing_index < 0) {
        push_containing(new_ray, texture);
        return Frame.Outside_IOR / texture_ior;
    }
    if (ray.containing_textures[ray.containing_index] == &texture) {
        pop_containing(new_ray);
        const double outer_ior = new_ray.containing_index < 0
                                     ? Frame.Outside_IOR
                                     : new_ray.containing_iors[new_ray.containing_index];
        return texture_ior / outer_ior;
    }
    const double outer_ior = ray.containing_iors[ray.containing_index];
    push_containing(new_ray, texture);
    return outer_ior / texture_ior;
}

}  // namespace

Vector mirror_direction(const Vector& direction, const Vector& normal)
{
    double n = dot(direction, normal);
    Vector facing = normal;
    if (n >= 0.0) {
        facing = -normal;
    } else {
        n = -n;
    }
    return direction + facing * (2.0 * n);
}

void reflect_ray(double amount, const Vector& point, const Ray& ray, const Vector& normal, Colour& colour)
{
    if (amount == 0.0) return;
    ++Statistics.Reflected_Rays_Traced;
    const Vector reflected = mirror_direction(ray.direction, normal);
    Ray new_ray;
    start_secondary_ray(new_ray, point + reflected * 0.002, reflected);
    copy_containing_stack(new_ray, ray);
    Colour traced;
    trace_deeper(new_ray, traced);
    add_rgb(colour, traced, amount);
}

void transmit_ray(const Texture& texture, const Vector& point, const Ray& ray, const Vector* normal,
                  Colour& colour)
{
    Ray new_ray;
    Colour traced;
    if (normal == nullptr) {
        ++Statistics.Transmitted_Rays_Traced;
        start_secondary_ray(new_ray, point, ray.direction);
        copy_containing_stack(new_ray, ray);
        trace_deeper(new_ray, traced);
        add_rgb(colour, traced, 1.0);
        return;
    }

    ++Statistics.Refracted_Rays_Traced;
    // n is the cosine of the angle of incidence; facing is the normal on the side the
    // ray comes from.
    double n = dot(ray.direction, *normal);
    Vector facing = *normal;
    if (n > 0.0) {
        facing = -*normal;
    } else {
        n = -n;
    }
    const double ratio = enter_or_leave(texture, ray, new_ray);
    const double k = ratio * ratio * (n * n - 1.0) + 1.0;
    const Finish& finish = layer_finish(texture);
    // Written so that a ratio that is not a number (an ior of 0 on both sides) is taken
    // as total internal reflection too, rather than tracing a ray with no direction.
    if (!(k >= 0.0)) {
        reflect_ray(1.0 - finish.reflection, point, ray, *normal, colour);
        return;
    }
    const double t = ratio * n - std::sqrt(k);
    start_secondary_ray(new_ray, point, normalize(facing * t + ray.direction * ratio));
    trace_deeper(new_ray, traced);
    add_rgb(colour, traced, finish.refraction);
}

}  // namespace zorvex
