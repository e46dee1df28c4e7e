// Scenes built record by record for the lighting tests: a frame with spheres, planes and
// lights, textures of one solid colour, and a fixture that starts each test from a new
// run's options, counters, frame, render settings and random generator.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "base/colour.h"
#include "base/option_record.h"
#include "control/settings_resolution.h"
#include "geometry/plane.h"
#include "geometry/sphere.h"
#include "render/frame.h"
#include "render/light_source.h"
#include "render/render_loop.h"
#include "render/shading_state.h"
#include "render/trace.h"
#include "texture/noise.h"
#include "texture/textures.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {

// A plain layer of one colour (also its quick colour) with the finish.
inline std::shared_ptr<Texture> solid_texture(const Colour& colour, const Finish& finish = Finish{})
{
    auto texture = create_plain_texture();
    texture->pigment = create_pigment();
    texture->pigment->pattern_type = COLOUR_PATTERN;
    texture->pigment->colour = colour;
    texture->pigment->quick_colour = colour;
    texture->finish = std::make_unique<Finish>(finish);
    return texture;
}

class Shading_Test : public Shape_Test {
   protected:
    void SetUp() override
    {
        Shape_Test::SetUp();
        Options = Options_Record{};
        Frame = Frame_Record{};
        settings = resolve_render_settings();
        Render.Trace_Level = 0;
        Render.Settings = &settings;
        init_noise();
    }
    void TearDown() override
    {
        Frame = Frame_Record{};
        Shading = Shading_State_Record{};
        Render.Settings = nullptr;
        Options = Options_Record{};
        Shape_Test::TearDown();
    }

    // Puts the object at the end of the frame's object list (Frame.Objects is held back
    // to front) and answers it.
    template <typename Kind>
    Kind& add_object(std::unique_ptr<Kind> object, std::shared_ptr<Texture> texture)
    {
        object->texture = std::move(texture);
        Kind& result = *object;
        Frame.Objects.insert(Frame.Objects.begin(), std::move(object));
        return result;
    }
    Sphere& add_sphere(const Vector& centre, double radius, std::shared_ptr<Texture> texture)
    {
        return add_object(make_sphere(centre, radius), std::move(texture));
    }
    // The plane normal . P + distance = 0.
    Plane& add_plane(const Vector& normal, double distance, std::shared_ptr<Texture> texture)
    {
        return add_object(make_plane(normal, distance), std::move(texture));
    }
    // A point light, last in the light list and in the object list, as a parsed one is.
    Light_Source& add_light(const Vector& location, const Colour& colour = {1.0, 1.0, 1.0, 0.0})
    {
        auto light = create_light_source();
        light->location = location;
        light->colour = colour;
        Light_Source& result = *light;
        Frame.Light_Sources.push_back(&result);
        Frame.Objects.insert(Frame.Objects.begin(), std::move(light));
        return result;
    }

    // The colour a ray sees, after lighting's state was prepared for the settings as the
    // render loop does before the first row.
    Colour trace(const Ray& ray)
    {
        init_shading_state(settings);
        return retrace(ray);
    }
    // The same, keeping lighting's state (shadow caches, random generator) as it is.
    Colour retrace(const Ray& ray)
    {
        Colour colour;
        trace_ray(ray, colour);
        return colour;
    }

    // The settings of a run with the default options; a test changes what it needs.
    Render_Settings settings{};
};

inline void expect_rgb(const Colour& got, double red, double green, double blue, const char* what = "")
{
    EXPECT_NEAR(got.red, red, 1e-9) << what;
    EXPECT_NEAR(got.green, green, 1e-9) << what;
    EXPECT_NEAR(got.blue, blue, 1e-9) << what;
}

}  // namespace zorvex
