// The direct path of the searches: the hits of an object without bounded_by and
// clipped_by lists taken without an intersection stack, and for the final kinds that
// have one (spheres, planes, triangles) without a virtual call either, so that the
// object list's search and the hierarchy's leaves test them inline.
#pragma once

#include "geometry/object_model.h"
#include "geometry/plane.h"
#include "geometry/sphere.h"
#include "geometry/triangle.h"

namespace zorvex {

// Object::direct_hits of the object, called directly for the kinds of Direct_Kind.
inline int object_direct_hits(const Object& object, const Ray& ray, double (&depths)[MAX_DIRECT_HITS])
{
    switch (object.direct_kind) {
        case Direct_Kind::SPHERE:
            return static_cast<const Sphere&>(object).direct_hits(ray, depths);
        case Direct_Kind::PLANE:
            return static_cast<const Plane&>(object).direct_hits(ray, depths);
        case Direct_Kind::TRIANGLE:
            return static_cast<const Triangle&>(object).direct_hits(ray, depths);
        case Direct_Kind::SMOOTH_TRIANGLE:
            return static_cast<const Smooth_Triangle&>(object).direct_hits(ray, depths);
        default:
            return object.direct_hits(ray, depths);
    }
}

// The object with the direct path of the ray's hits: no bounded_by and no clipped_by list.
inline bool has_direct_path(const Object& object)
{
    return object.bounded_by() == nullptr && object.clipped_by() == nullptr;
}

// The nearest hit a search keeps while it tests objects one after another. The hit of a
// kind with a direct path is held by its depth and object alone, and its point is worked
// out once, for the hit that is best in the end (by the same arithmetic the kinds use,
// so the point is the very one they would give).
class Nearest_Search {
   public:
    Nearest_Search(const Ray& ray, Intersection& best) : ray_(ray), best_(best) {}

    // The object's nearest hit, as intersect_object finds it, into the candidate;
    // answers 0 when it has none.
    int test(const Object* object)
    {
        if (object == nullptr) return 0;
        if (has_direct_path(*object)) {
            double depths[MAX_DIRECT_HITS];
            const int count = object_direct_hits(*object, ray_, depths);
            if (count >= 0) {
                if (count == 0) return 0;
                candidate_.depth = depths[0];
                candidate_.object = object;
                candidate_direct_ = true;
                return 1;
            }
        } else if (!ray_in_bounds(ray_, object->bounded_by())) {
            return 0;
        }
        candidate_direct_ = false;
        return stack_nearest_hit(candidate_, object, ray_);
    }
    double candidate_depth() const { return candidate_.depth; }
    // Makes the candidate the best hit.
    void keep()
    {
        if (candidate_direct_) {
            keep_direct(candidate_.depth, candidate_.object);
        } else {
            best_ = candidate_;
            best_direct_ = false;
        }
    }
    // Makes a hit of a kind with a direct path, found without test, the best hit.
    void keep_direct(double depth, const Object* object)
    {
        best_.depth = depth;
        best_.object = object;
        best_direct_ = true;
    }
    // Completes the best hit when it was kept by depth alone.
    void finish()
    {
        if (!best_direct_) return;
        best_.point = ray_.initial + ray_.direction * best_.depth;
        best_.normal_valid = 0;
    }

   private:
    const Ray& ray_;
    Intersection& best_;
    Intersection candidate_{};
    bool candidate_direct_ = false;
    bool best_direct_ = false;
};
}  // namespace zorvex
