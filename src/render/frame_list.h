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

// The rest of lane i's test, as Sphere::direct_hits would end it: counts the test (and
// its success) and answers the sphere's hits nearest first.
inline int sphere_lane_hits(unsigned candidates, int lane, const double (&t_closest)[SPHERE_GROUP_SIZE],
                            const double (&h)[SPHERE_GROUP_SIZE], double (&depths)[MAX_DIRECT_HITS])
{
    ++Statistics.Sphere_Tests;
    double far_depth;
    double near_depth;
    if (!(candidates & (1u << lane)) || !sphere_roots(t_closest[lane], h[lane], far_depth, near_depth))
        return 0;
    ++Statistics.Sphere_Tests_Succeeded;
    return sphere_hits_in_order(far_depth, near_depth, depths);
}

// Tests the group's spheres in lane order but the skipped one, handing each to
// visit(sphere, depths, count) with its hits nearest first, until visit answers true;
// answers the sphere it answered true for, else null.
template <typename Visit>
const Sphere* visit_sphere_group(const Sphere_Group& group, const Ray& ray, const Object* skipped,
                                 Visit&& visit)
{
    double t_closest[SPHERE_GROUP_SIZE];
    double h[SPHERE_GROUP_SIZE];
    const unsigned candidates = sphere_group_candidates(group, ray, t_closest, h);
    for (int lane = 0; lane < group.count; ++lane) {
        const Sphere& sphere = *group.spheres[lane];
        if (&sphere == skipped) continue;
        double depths[MAX_DIRECT_HITS];
        const int count = sphere_lane_hits(candidates, lane, t_closest, h, depths);
        if (visit(sphere, depths, count)) return &sphere;
    }
    return nullptr;
}

// The nearest hit along Frame.List, as find_nearest_hit finds it along Frame.Objects.
int frame_list_nearest_hit(const Ray& ray, Intersection& nearest);

}  // namespace zorvex
