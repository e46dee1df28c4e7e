// The box: the solid between two corners, lowest first. It stays in world space, moved and
// scaled by changing its corners, until it is rotated or given a general transform; from
// then on its corners are in object space and trans carries it into the scene.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/camera_point.h"
#include "geometry/object_model.h"

namespace zorvex {

class Box final : public Object {
   public:
    Box();  // corners (-1, -1, -1) and (1, 1, 1), the extent to match, no trans

    // Pushes the entry and then the exit depth (once when they are equal) whose points
    // pass the clips; a degenerate box pushes nothing. Answers 1 when a hit was pushed.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // Inside between the corners, the faces included (in object space with trans);
    // inversion swaps the answer. A degenerate box has no inside.
    int inside(const Vector& point) const override;
    // The unit normal of the face the point lies on (within 1e-5, faces tried in the
    // order +x, -x, +y, -y, +z, -z); (1, 0, 0) when it lies on none.
    void normal(Vector& result, const Vector& point) const override;
    std::unique_ptr<Object> copy() const override;
    // Without trans: moves both corners. With trans: composes the translation.
    void translate(const Vector& offset) override;
    // Without trans: scales both corners and sorts them again per axis. With trans:
    // composes the scaling.
    void scale(const Vector& factors) override;
    // Gives the box a trans if it has none, composes t, and bounds the moved corners;
    // rotate comes here through Object's default.
    void transform(const Transform& t) override;
    void invert() override;
    // A box with trans caches the camera location in object space.
    void cache_camera_terms(const Vector& camera_location) override;

    // The entry and exit depths of the ray (of any direction length) within 0.001 to 1e7;
    // when only one lies in that range both are set to it. Answers 0 for a miss (always
    // for a degenerate box). Counts the box tests. The height field clips its rays to its
    // grid with it.
    int intersect_box(const Ray& ray, double& depth1, double& depth2) const;
    // The extent of the corners, bounded under trans when the box has one.
    void reset_extent();

    // Null until the box is rotated or transformed.
    std::unique_ptr<Transform> trans;
    Vector corner1{-1.0, -1.0, -1.0};  // the lowest corner
    Vector corner2{1.0, 1.0, 1.0};     // the highest corner
    std::int16_t inverted = 0;
    // Both corners are one point: the box is never hit and has no inside.
    std::int16_t degenerate = 0;
    Camera_Point camera;  // set before the first row for a box with trans
};

// A box between two corners given in any order: each axis is sorted, the extent is set,
// and the box is degenerate when the corners are the same point.
std::unique_ptr<Box> make_box(const Vector& corner_a, const Vector& corner_b);

}  // namespace zorvex
