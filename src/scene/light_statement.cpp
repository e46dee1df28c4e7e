/*
 * Parses a light_source block into a new light, or into a copy of a declared object when an
 * identifier opens the block. A new light takes its location and colour in fixed order; a loop
 * then applies the remaining items as they come, up to the first token it does not know, where the
 * closing brace is due. Items write straight into the light, so their order matters: spotlight
 * must precede the items that need it, and looks_like uses the location as it stands at that
 * moment.
 */
#include "scene/light_statement.h"

#include <cmath>
#include <numbers>

#include "render/light_source.h"
#include "scene/declared_values.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"
#include "scene/transform_statement.h"

namespace zorvex {

namespace {

// Spotlight angles are given in degrees and kept as cosines.
double read_angle_cosine()
{
    // A wider angle gives a smaller value: 30 degrees is kept as about 0.866, 60 degrees as 0.5.
    return std::cos(read_float() * std::numbers::pi / 180.0);
}

void require_spotlight(const Light_Source& light)
{
    if (light.light_type != SPOT_LIGHT) {
        scene_error("Spotlight param illegal in standard light source");
    }
}

// area_light axis1, axis2, count1, count2 (commas optional)
void read_area_light(Light_Source& light)
{
    Vector axis1;
    Vector axis2;
    read_vector(axis1);
    skip_comma();
    read_vector(axis2);
    skip_comma();
    double count1 = read_float();
    skip_comma();
    double count2 = read_float();
    if (!set_area_light(light, axis1, axis2, count1, count2)) {
        out_of_memory("area light");
    }
}

// looks_like { object-statement modifiers }: the object stands where the light is and,
// like the light, casts no shadow.
void read_looks_like(Light_Source& light)
{
    if (light.looks_like_object != nullptr) {
        scene_error("Only one looks_like allowed per light_source");
    }
    open_brace(LOOKS_LIKE_TOKEN);
    // The light's own patch flag is dropped here; it comes back below only if the object carries
    // it.
    light.type_flags &= ~PATCH_FLAG;
    std::unique_ptr<Object> object = read_object();
    if (object == nullptr) {
        expected("object");
    }
    // The move comes before the modifiers: with the light at <0, 10, 0>, an object built round the
    // origin already stands at y = 10 when they act on it.
    translate_object(object.get(), light.location);
    read_object_modifiers(*object);
    object->no_shadow = 1;
    light.no_shadow = 1;
    light.type_flags |= object->type_flags & (PATCH_FLAG | TEXTURED_FLAG);
    light.looks_like_object = std::move(object);
}

}  // namespace

std::unique_ptr<Object> read_light_source()
{
    open_brace(LIGHT_SOURCE_TOKEN);
    // A reused object has had its modifiers and the closing brace read too, so it must be returned
    // without parsing further.
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }

    std::unique_ptr<Light_Source> light = create_light_source();
    read_vector(light->location);
    read_required_token(COLOUR_TOKEN);
    read_colour(light->colour);

    for (;;) {
        next_token();
        Vector v;
        switch (Token.Kind) {
            case ADAPTIVE_TOKEN:
                light->adaptive_level = read_integer();
                break;
            case AREA_LIGHT_TOKEN:
                read_area_light(*light);
                break;
            case FALLOFF_TOKEN:
                // The type is tested as it stands now, so falloff written before spotlight stops
                // the parse.
                require_spotlight(*light);
                light->falloff_cosine = read_angle_cosine();
                break;
            case JITTER_TOKEN:
                light->jitter = 1;
                break;
            case LOOKS_LIKE_TOKEN:
                read_looks_like(*light);
                break;
            case POINT_AT_TOKEN:
                require_spotlight(*light);
                read_vector(light->points_at);
                break;
            case RADIUS_TOKEN:
                require_spotlight(*light);
                light->radius_cosine = read_angle_cosine();
                break;
            case ROTATE_TOKEN:
                read_vector(v);
                rotate_object(light.get(), v);
                break;
            case SCALE_TOKEN:
                read_scale_vector(v);
                scale_object(light.get(), v);
                break;
            case SPOTLIGHT_TOKEN:
                light->light_type = SPOT_LIGHT;
                break;
            case TIGHTNESS_TOKEN:
                require_spotlight(*light);
                light->tightness = read_float();
                break;
            case TRACK_TOKEN:
                light->track = 1;
                break;
            case TRANSFORM_TOKEN:
                transform_object(light.get(), read_transform_identifier());
                break;
            case TRANSLATE_TOKEN:
                read_vector(v);
                translate_object(light.get(), v);
                break;
            default:
                // The unknown token goes back so that close_brace can judge it.
                push_back_token();
                close_brace();
                return light;
        }
    }
}

}  // namespace zorvex
