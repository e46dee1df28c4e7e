// Light sources: objects of the scene that light the others, and the ray from a surface
// point towards one of them.
#pragma once

#include <cstdint>
#include <memory>

#include "base/colour.h"
#include "base/vectors.h"
#include "geometry/object_model.h"

namespace zorvex {

// light_type values
constexpr int POINT_LIGHT = 1;
constexpr int SPOT_LIGHT = 2;

// The largest area-light grid (samples along axis1 times samples along axis2) that is
// allocated; a larger one is refused as running out of memory.
constexpr double MAX_AREA_LIGHT_SAMPLES = 4194304.0;

// A light is invisible to rays and casts no shadow; a looks_like object is shown in its
// place. The frame keeps its own list of lights (Frame.Light_Sources), so the light
// carries no link to the next one.
class Light_Source final : public Object {
   public:
    Light_Source();

    // The looks_like object's hits, when the ray passes its bounded_by list; otherwise none.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // A light without a looks_like object has no hits, and needs no stack to say so.
    int direct_hits(const Ray&, double (&)[MAX_DIRECT_HITS]) const override
    {
        return looks_like_object ? -1 : 0;
    }
    // Inside the looks_like object (through its clips); never inside without one.
    int inside(const Vector& point) const override;
    // The looks_like object's normal; nothing is written without one.
    void normal(Vector& result, const Vector& point) const override;
    // Every field copied and the looks_like object deep-copied.
    std::unique_ptr<Object> copy() const override;
    // Moves location and points_at; the axes are directions and stay as they are.
    void translate(const Vector& offset) override;
    // location and points_at as points, axis1 and axis2 as directions (a translation
    // moves the light but never stretches its area), and the looks_like object with them;
    // rotate and scale come here through Object's defaults.
    void transform(const Transform& t) override;
    // Inverts the looks_like object, if any.
    void invert() override;

    // The object shown in place of the light: the light's only child.
    std::unique_ptr<Object> looks_like_object;
    Colour colour{1.0, 1.0, 1.0, 0.0};  // may exceed 1 or be negative
    Vector location;
    Vector points_at{0.0, 0.0, 1.0};  // spotlight target point
    Vector axis1{0.0, 0.0, 1.0};      // area light: full extent along the first direction
    Vector axis2{0.0, 1.0, 0.0};      // area light: full extent along the second direction
    double tightness = 10.0;          // spotlight exponent
    double radius_cosine = 0.35;      // inner (full-intensity) half-angle
    double falloff_cosine = 0.35;     // outer (zero-intensity) half-angle
    int light_type = POINT_LIGHT;
    int area_light = 0;
    int jitter = 0;
    int track = 0;       // set by the keyword track; nothing reads it
    int area_size1 = 0;  // samples along axis1; at least 1 for an area light
    int area_size2 = 0;  // samples along axis2; at least 1 for an area light
    int adaptive_level = 100;
    // What the shadow tests learn while rendering (the last object that blocked the light,
    // the colours of the area-light samples) is kept in the shading state, not here.
};

std::unique_ptr<Light_Source> create_light_source();

// Makes the light an area light with the given axes and counts. Counts as read from the
// scene are truncated, and a count below 1 is raised to 1 (an empty grid would be read
// out of bounds later). Answers false, leaving the light unchanged, when the grid would
// be larger than MAX_AREA_LIGHT_SAMPLES; the caller reports that as running out of
// memory. The grid of sample colours itself is made by init_shading_state.
bool set_area_light(Light_Source& light, const Vector& axis1, const Vector& axis2, double count1,
                    double count2);

// The ray from a surface point towards a position: starts at the point with a unit
// direction, and distance is the distance to the position. A position at the point
// itself gives distance 0 and a zero direction.
void aim_light_ray(const Vector& position, const Vector& point, Ray& light_ray, double& distance);
// The ray from a surface point towards the light's location (aim_light_ray), and colour
// the light's colour with red, green and blue weakened by the spotlight attenuation. A
// light at the point itself has no direction to shine from: its red, green and blue are
// then 0.
void setup_light_ray(const Light_Source& light, const Vector& point, Ray& light_ray, double& distance,
                     Colour& colour);
// 1 for point lights; for spotlights the fall-off around the axis from location to
// points_at for the direction of a light ray (pointing from the surface to the light).
double spotlight_attenuation(const Light_Source& light, const Ray& light_ray);
// 0 below lo, 1 above hi, and the cubic t t (3 - 2t) between them (0 when hi = lo).
double smooth_ramp(double lo, double hi, double x);

}  // namespace zorvex
