// The camera location in a shape's object space, for the shapes that move every ray into
// object space: computed once before the first row, it spares camera rays one inverse
// transform per test.
#pragma once

#include "base/vectors.h"

namespace zorvex {

struct Camera_Point {
    Vector local;        // the camera location in object space
    bool valid = false;  // local belongs to the shape's current transform
};

inline void cache_camera_point(Camera_Point& camera, const Vector& camera_location, const Transform& t)
{
    inverse_transform_point(camera.local, camera_location, t);
    camera.valid = true;
}

// The ray's origin in object space: the cached camera point for a camera ray.
inline Vector local_origin(const Ray& ray, const Transform& t, const Camera_Point& camera)
{
    if (ray.primary && camera.valid) return camera.local;
    Vector local;
    inverse_transform_point(local, ray.initial, t);
    return local;
}

}  // namespace zorvex
