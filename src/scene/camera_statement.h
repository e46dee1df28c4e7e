// The camera statement, applied to a given camera.
#pragma once

#include <memory>

#include "render/camera.h"

namespace zorvex {

// Reads camera { ... } after its keyword; the camera named first replaces the given one.
void read_camera_statement(std::unique_ptr<Camera>& camera);
// Turns the camera towards the point around its sky direction, keeping the lengths of
// direction, up and right and the handedness of the camera.
void camera_look_at(Camera& camera, const Vector& target);

}  // namespace zorvex
