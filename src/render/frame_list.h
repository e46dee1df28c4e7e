// The frame's object list as the searches walk it when rays do not use the hierarchy:
// in list order, with each run of plain spheres packed four to a group, axis by axis,
// so that the first steps of their tests (up to the square root) are made side by side.
// Built before the first row; the tests made, the counters and the hits chosen are the
// very ones of the object-by-object walk.
#pragma once

#include <cstdint>
#include <vector>

#include "base/statistics.h"
#include "base/vectors.h"
#include "geometry/sphere.h"

namespace zorvex {

constexpr int SPHERE_GROUP_SIZE = 4;

// Up to four plain spheres, one lane each (unused lanes are zero and never read back),
// with the terms their tests read: centre, radius squared and the camera terms.
struct Sphere_Group {
    double center[3][SPHERE_GROUP_SIZE]{};
    double radius_squared[SPHERE_GROUP_SIZE]{};
    double camera_offset[3][SPHERE_GROUP_SIZE]{};
    double camera_offset_squared[SPHERE_GROUP_SIZE]{};
    unsigned camera_inside = 0;  // bit i: the camera lies strictly inside sphere i
    const Sphere* spheres[SPHERE_GROUP_SIZE]{};
    int count = 0;
};

// One step of the walk: an object on its own, or (object null) the group of that index.
struct List_Step {
    const Object* object;
    std::uint32_t group;
    // The object never has a hit and counts no test of its own (a light source that
    // looks like nothing): the nearest-hit walk passes it by, the shadow walk counts
    // its shadow ray test alone.
    bool never_hit = false;
};

struct Frame_List {
    std::vector<List_Step> steps;
    std::vector<Sphere_Group> groups;
    std::size_t object_count = 0;  // the size of Frame.Objects it was made for
    // The lanes are tested with AVX where the processor has it, else in pairs with SSE2;
    // both give the same values.
    bool avx_lanes = false;
};

// Makes Frame.List from Frame.Objects (after their camera terms are cached); left empty
// for lists longer than the hierarchy would ever leave to the list by default.
void prepare_frame_list();

// Whether Frame.List stands for Frame.Objects on this thread (its stacks hold both hits
// of a sphere, as the groups assume).
bool frame_list_usable();

// The first tests of every lane of the group, side by side, with the very operations
// of Sphere::intersect_sphere: t_closest and h of each lane, and bit i of the answer set
// when lane i passed the tests before the square root.
unsigned sphere_group_candidates(const Sphere_Group& group, const Ray& ray,
                                 double (&t_closest)[SPHERE_GROUP_SIZE], double (&h)[SPHERE_GROUP_SIZE]);

// The lane of the sphere in the group, or -1.
inline int sphere_lane(const Sphere_Group& group, const Object* sphere)
{
    for (int lane = 0; lane < group.count; ++lane)
        if (group.spheres[lane] == sphere) return lane;
    return -1;
}

// The first steps of a group's tests as sphere_group_candidates makes them, the
// processor's lanes chosen at every call.
struct Chosen_Lanes {
    static unsigned first_steps(const Sphere_Group& group, const Ray& ray,
                                double (&t_closest)[SPHERE_GROUP_SIZE], double (&h)[SPHERE_GROUP_SIZE])
    {
        return sphere_group_candidates(group, ray, t_closest, h);
    }
};

// Tests the group's spheres in lane order but the skipped one, handing each one that is
// hit to visit(sphere, depths, count) with its hits nearest first, until visit answers
// true; answers the sphere it answered true for, else null. The spheres tested (those
// of the lanes up to that one, or all, but the skipped one) are counted in
// Statistics.Sphere_Tests as the object-by-object walk counts them, and their number is
// added to tested. Only the lanes whose first steps passed (Lanes::first_steps, with the
// values of sphere_group_candidates) are visited: the others have no hit, and a branch
// for each of them would go the wrong way as often as not.
template <class Lanes, typename Visit>
const Sphere* visit_sphere_group(const Sphere_Group& group, const Ray& ray, const Object* skipped,
                                 long& tested, Visit&& visit)
{
    double t_closest[SPHERE_GROUP_SIZE];
    double h[SPHERE_GROUP_SIZE];
    unsigned lanes = (1u << group.count) - 1u;
    const int skipped_lane = skipped != nullptr ? sphere_lane(group, skipped) : -1;
    if (skipped_lane >= 0) lanes &= ~(1u << skipped_lane);
    const unsigned candidates = Lanes::first_steps(group, ray, t_closest, h) & lanes;
    for (unsigned bits = candidates; bits != 0; bits &= bits - 1) {
        const int lane = __builtin_ctz(bits);
        double far_depth;
        double near_depth;
        if (!sphere_roots(t_closest[lane], h[lane], far_depth, near_depth)) continue;
        ++Statistics.Sphere_Tests_Succeeded;
        double depths[MAX_DIRECT_HITS];
        const int count = sphere_hits_in_order(far_depth, near_depth, depths);
        const Sphere& sphere = *group.spheres[lane];
        if (visit(sphere, depths, count)) {
            const long passed = lane + 1 - (skipped_lane >= 0 && skipped_lane < lane ? 1 : 0);
            Statistics.Sphere_Tests += passed;
            tested += passed;
            return &sphere;
        }
    }
    const long all = group.count - (skipped_lane >= 0 ? 1 : 0);
    Statistics.Sphere_Tests += all;
    tested += all;
    return nullptr;
}

// The nearest hit along Frame.List, as find_nearest_hit finds it along Frame.Objects.
int frame_list_nearest_hit(const Ray& ray, Intersection& nearest);

}  // namespace zorvex
