// The camera record and its transformations.
#pragma once

#include <memory>

#include "base/vectors.h"

namespace zorvex {

struct Camera {
    Vector Location{0.0, 0.0, 0.0};
    Vector Direction{0.0, 0.0, 1.0};
    Vector Up{0.0, 1.0, 0.0};
    Vector Right{1.33, 0.0, 0.0};
    Vector Sky{0.0, 1.0, 0.0};  // the up direction used by look_at
};

std::unique_ptr<Camera> new_camera();
std::unique_ptr<Camera> duplicate_camera(const Camera* camera);
// Moves Location only.
void camera_translate(Camera& camera, const Vector& offset);
void camera_rotate(Camera& camera, const Vector& angles);
void camera_scale(Camera& camera, const Vector& factors);
// Moves Location as a point (translation included) and turns Direction, Up and Right as
// directions; Sky is not changed.
void camera_transform(Camera& camera, const Transform& t);

}  // namespace zorvex
