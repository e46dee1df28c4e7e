/*
 * Applies the items of a camera statement to a camera one at a time, in the order written. A
 * declared camera may come first and replaces the one passed in; the items after it then change
 * that copy. Aiming at a point rebuilds the three axis vectors from the location and sky held at
 * that moment, so a location, sky or transformation given later does not aim the camera again.
 */
#include "scene/camera_statement.h"

#include <cmath>

#include "scene/declared_values.h"
#include "scene/expressions.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"
#include "scene/transform_statement.h"

namespace zorvex {

// Turns the camera towards the target while keeping the lengths of Direction, Up and Right and the
// handedness of the three. Those values are measured first because the vectors are overwritten at
// the end.
void camera_look_at(Camera& camera, const Vector& target)
{
    double direction_length = length(camera.Direction);
    double up_length = length(camera.Up);
    double right_length = length(camera.Right);
    double handedness = dot(cross(camera.Direction, camera.Up), camera.Right);

    // Both divisions below have no answer for these cameras; going on would fill the
    // camera with NaNs and every ray with them.
    Vector to_target = target - camera.Location;
    double distance = length(to_target);
    if (distance == 0.0) {
        scene_error("Camera look_at point is the same as its location");
    }
    // Catches infinite and NaN distances, which the zero test lets through.
    if (!std::isfinite(distance)) {
        scene_error("Camera look_at point is not a finite distance from its location");
    }
    Vector direction = to_target / distance;
    Vector right = cross(direction, camera.Sky);
    // The length is also zero when the sky vector itself is zero.
    double right_cross_length = length(right);
    if (right_cross_length == 0.0) {
        scene_error("Camera look_at direction is parallel to the sky vector");
    }
    right = right / right_cross_length;
    Vector up = cross(right, direction);

    camera.Direction = direction * direction_length;
    // The sign keeps a mirrored camera mirrored. With Direction (0,0,1), Up (0,1,0) and Right
    // (1.33,0,0), handedness is -1.33; aiming along +z with sky (0,1,0) gives right = (-1,0,0),
    // and negating it restores (1.33,0,0).
    camera.Right = handedness >= 0.0 ? right * right_length : -right * right_length;
    camera.Up = up * up_length;
}

void read_camera_statement(std::unique_ptr<Camera>& camera)
{
    open_brace(CAMERA_TOKEN);
    next_token();
    // A declared camera is accepted only as the first token. Without one, the items modify the
    // camera the caller passed, which must therefore not be null.
    if (Token.Kind == CAMERA_ID_TOKEN) {
        const Camera* declared = declared_camera(Token.Symbol);
        if (declared == nullptr) {
            expected_token(CAMERA_ID_TOKEN);
        }
        camera = duplicate_camera(declared);
    } else {
        push_back_token();
    }

    for (;;) {
        next_token();
        Vector v;
        switch (Token.Kind) {
            case LOCATION_TOKEN:
                read_vector(camera->Location);
                break;
            case DIRECTION_TOKEN:
                read_vector(camera->Direction);
                break;
            case UP_TOKEN:
                read_vector(camera->Up);
                break;
            case RIGHT_TOKEN:
                read_vector(camera->Right);
                break;
            case SKY_TOKEN:
                read_vector(camera->Sky);
                break;
            case LOOK_AT_TOKEN:
                read_vector(v);
                camera_look_at(*camera, v);
                break;
            case ROTATE_TOKEN:
                read_vector(v);
                camera_rotate(*camera, v);
                break;
            case SCALE_TOKEN:
                read_scale_vector(v);
                camera_scale(*camera, v);
                break;
            case TRANSLATE_TOKEN:
                read_vector(v);
                camera_translate(*camera, v);
                break;
            case TRANSFORM_TOKEN:
                camera_transform(*camera, read_transform_identifier());
                break;
            default:
                // The token that is no camera item is put back so that close_brace can read it as
                // the closing brace.
                push_back_token();
                close_brace();
                return;
        }
    }
}

}  // namespace zorvex
