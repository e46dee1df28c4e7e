#include "render/camera.h"

namespace zorvex {

std::unique_ptr<Camera> new_camera()
{
    return std::make_unique<Camera>();
}

std::unique_ptr<Camera> duplicate_camera(const Camera* camera)
{
    if (!camera) return nullptr;
    return std::make_unique<Camera>(*camera);
}

void camera_translate(Camera& camera, const Vector& offset)
{
    camera.Location = camera.Location + offset;
}

void camera_rotate(Camera& camera, const Vector& angles)
{
    camera_transform(camera, rotation(angles));
}

void camera_scale(Camera& camera, const Vector& factors)
{
    camera_transform(camera, scaling(factors));
}

// The eye is a point; direction, up and right are directions, so a translation held in
// the transform moves the eye and leaves the view vectors as they are.
void camera_transform(Camera& camera, const Transform& t)
{
    transform_point(camera.Location, camera.Location, t);
    transform_direction(camera.Direction, camera.Direction, t);
    transform_direction(camera.Up, camera.Up, t);
    transform_direction(camera.Right, camera.Right, t);
}

}  // namespace zorvex
