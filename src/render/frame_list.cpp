/*
 * Turns the frame's objects into a list of steps, each a single object or a group of spheres laid
 * out in lanes, and finds a ray's nearest hit by walking the steps in list order.
 * prepare_frame_list must run after the camera terms are cached, since only cached spheres are
 * packed; frame_list_usable is the check before a walk. The first part of the sphere test is
 * computed for a whole group at once, with AVX or in pairs as avx_lanes says, and both ways must
 * give the same values.
 */
#include "render/frame_list.h"

#if defined(__SSE2__)
#include <immintrin.h>  // SSE2, and AVX for the functions compiled for it
#endif

#include "base/constants.h"
#include "geometry/bounding_slabs.h"
#include "geometry/direct_hits.h"
#include "render/frame.h"
#include "render/light_source.h"

namespace zorvex {

namespace {

// Longer lists are left to the object-by-object walk: the hierarchy takes every list of
// more than the default +MB threshold unless -MB.
constexpr std::size_t LONGEST_PACKED_LIST = 256;

// A sphere a group may hold: one whose direct path answers (no lists, no transform) and
// whose camera terms are cached, so that camera rays use them for every lane alike.
bool packable(const Object& object)
{
    if (object.direct_kind != Direct_Kind::SPHERE || !has_direct_path(object)) return false;
    // The kind test above is what makes this cast valid.
    const auto& sphere = static_cast<const Sphere&>(object);
    return !sphere.trans && sphere.camera_cached;
}

// A light source that looks like nothing: its direct path answers no hits, for any ray.
bool never_hit(const Object& object)
{
    // The flag is tested first, because the cast to Light_Source below is valid only for a light.
    return (object.type_flags & LIGHT_SOURCE_FLAG) && has_direct_path(object) &&
           static_cast<const Light_Source&>(object).looks_like_object == nullptr;
}

// Copies the sphere's terms into the next free lane. Each field has an array of its own, so one
// vector load fetches the same field of neighbouring lanes. The caller makes sure that a lane is
// free. Since the values are copies, a sphere or camera changed later needs the list prepared
// again.
void add_to_group(Sphere_Group& group, const Sphere& sphere)
{
    const int lane = group.count++;
    const Vector& c = sphere.center;
    const Vector& o = sphere.camera_offset;
    group.center[0][lane] = c.x;
    group.center[1][lane] = c.y;
    group.center[2][lane] = c.z;
    group.radius_squared[lane] = sphere.radius_squared;
    group.camera_offset[0][lane] = o.x;
    group.camera_offset[1][lane] = o.y;
    group.camera_offset[2][lane] = o.z;
    group.camera_offset_squared[lane] = sphere.camera_offset_squared;
    // One bit per lane: spheres in lanes 0 and 2 that hold the camera give the mask 5.
    if (sphere.camera_inside) group.camera_inside |= 1u << lane;
    group.spheres[lane] = &sphere;
}

}  // namespace

void prepare_frame_list()
{
    Frame_List& list = Frame.List;
    list = Frame_List{};
    if (Frame.Objects.size() > LONGEST_PACKED_LIST) return;
    // Frame.Objects holds the object list back to front: walk it in list order.
    for (auto object = Frame.Objects.rbegin(); object != Frame.Objects.rend(); ++object) {
        const Object& o = **object;
        if (!packable(o)) {
            list.steps.push_back({&o, 0, never_hit(o)});
            continue;
        }
        // Only a group that is the last step may grow, so spheres are not moved past another
        // object and list order is kept. Two spheres, a light and five spheres give four steps: a
        // group of 2, the light, a group of 4 and a group of 1. A last step without an object
        // implies that a group exists, so groups.back() is valid here.
        const bool extends = !list.steps.empty() && list.steps.back().object == nullptr &&
                             list.groups.back().count < SPHERE_GROUP_SIZE;
        if (!extends) {
            list.steps.push_back({nullptr, static_cast<std::uint32_t>(list.groups.size())});
            list.groups.emplace_back();
        }
        add_to_group(list.groups.back(), static_cast<const Sphere&>(o));
    }
    // Set only once the list is packed, as frame_list_usable compares it with the frame's count.
    // Only counts are compared, so swapping one object for another calls for a new preparation.
    list.object_count = Frame.Objects.size();
    list.avx_lanes = processor_has_avx();
}

bool frame_list_usable()
{
    return Frame.List.object_count == Frame.Objects.size() && !Frame.Objects.empty() &&
           Istacks->Max_Intersections > 2;
}

namespace {

#if defined(__SSE2__)

// Answers a bit for each lane that may be hit. offset runs from the ray's start to the centre, t
// is its length along the ray and h is the half chord squared. For a unit direction along z and a
// sphere of radius 2 at distance 5, t is 5 and h is 4 - 25 + 25 = 4, so the surface is met at 5 -
// 2 = 3 and 5 + 2 = 7. Values are stored for lanes that fail too.
unsigned candidates_in_pairs(const Sphere_Group& group, const Ray& ray,
                             double (&t_closest)[SPHERE_GROUP_SIZE], double (&h)[SPHERE_GROUP_SIZE])
{
    static_assert(SPHERE_GROUP_SIZE == 4, "the lanes are tested in two pairs");
    const double initial[3] = {ray.initial.x, ray.initial.y, ray.initial.z};
    const double direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const __m128d tolerance = _mm_set1_pd(DEPTH_TOLERANCE);
    unsigned candidates = 0;
    for (int pair = 0; pair < 2; ++pair) {
        const int first = 2 * pair;
        __m128d offset[3];
        __m128d offset_squared;
        __m128d inside;
        const __m128d radius_squared = _mm_loadu_pd(group.radius_squared + first);
        // Camera rays share one start, so offset, its square and the inside test come from the
        // cache; this holds only while primary rays start at the location the terms were made for.
        if (ray.primary) {
            for (int axis = 0; axis < 3; ++axis)
                offset[axis] = _mm_loadu_pd(group.camera_offset[axis] + first);
            offset_squared = _mm_loadu_pd(group.camera_offset_squared + first);
            const unsigned bits = group.camera_inside >> first;
            // The higher lane is the first argument. For pair 1 and a mask of 8, bits is 2, so
            // lane 3 becomes all ones and lane 2 zero.
            inside = _mm_castsi128_pd(_mm_set_epi64x((bits & 2u) ? -1 : 0, (bits & 1u) ? -1 : 0));
        } else {
            for (int axis = 0; axis < 3; ++axis)
                offset[axis] =
                    _mm_sub_pd(_mm_loadu_pd(group.center[axis] + first), _mm_set1_pd(initial[axis]));
            // dot(offset, offset), summed x, y, z in that order
            offset_squared =
                _mm_add_pd(_mm_add_pd(_mm_mul_pd(offset[0], offset[0]), _mm_mul_pd(offset[1], offset[1])),
                           _mm_mul_pd(offset[2], offset[2]));
            inside = _mm_cmplt_pd(offset_squared, radius_squared);
        }
        const __m128d t = _mm_add_pd(_mm_add_pd(_mm_mul_pd(offset[0], _mm_set1_pd(direction[0])),
                                                _mm_mul_pd(offset[1], _mm_set1_pd(direction[1]))),
                                     _mm_mul_pd(offset[2], _mm_set1_pd(direction[2])));
        // The subtraction comes first in each version of this sum; another order could round
        // differently and change the last bits of h.
        const __m128d square = _mm_add_pd(_mm_sub_pd(radius_squared, offset_squared), _mm_mul_pd(t, t));
        // Passed: (inside or not t < tolerance) and h >= tolerance; a NaN fails as the
        // scalar comparisons fail.
        const __m128d passed =
            _mm_and_pd(_mm_or_pd(inside, _mm_cmpnlt_pd(t, tolerance)), _mm_cmpge_pd(square, tolerance));
        _mm_storeu_pd(t_closest + first, t);
        _mm_storeu_pd(h + first, square);
        // If only lane 3 passes, pair 1 gives 2, which shifted by 2 sets bit 3.
        candidates |= static_cast<unsigned>(_mm_movemask_pd(passed)) << first;
    }
    return candidates;
}

#else

unsigned candidates_in_pairs(const Sphere_Group& group, const Ray& ray,
                             double (&t_closest)[SPHERE_GROUP_SIZE], double (&h)[SPHERE_GROUP_SIZE])
{
    unsigned candidates = 0;
    for (int lane = 0; lane < SPHERE_GROUP_SIZE; ++lane) {
        Vector offset;
        double offset_squared;
        bool inside;
        if (ray.primary) {
            offset = {group.camera_offset[0][lane], group.camera_offset[1][lane],
                      group.camera_offset[2][lane]};
            offset_squared = group.camera_offset_squared[lane];
            inside = (group.camera_inside >> lane) & 1u;
        } else {
            offset =
                Vector{group.center[0][lane], group.center[1][lane], group.center[2][lane]} - ray.initial;
            offset_squared = dot(offset, offset);
            inside = offset_squared < group.radius_squared[lane];
        }
        t_closest[lane] = dot(offset, ray.direction);
        h[lane] = group.radius_squared[lane] - offset_squared + t_closest[lane] * t_closest[lane];
        // A start outside the sphere with the centre behind it is rejected even when the line
        // would meet it: with t = -5 and h = 1 no bit is set.
        if ((inside || !(t_closest[lane] < DEPTH_TOLERANCE)) && h[lane] >= DEPTH_TOLERANCE)
            candidates |= 1u << lane;
    }
    return candidates;
}

#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The target attribute lets single functions use AVX while the rest of the program still runs on
// processors that lack it.
#define ZORVEX_AVX_SPHERE_LANES 1

// The same with the four lanes in one AVX register: every lane makes the very operations
// of the pairs above (no fused multiply-add), so both give the same values.
__attribute__((target("avx"))) unsigned candidates_avx(const Sphere_Group& group, const Ray& ray,
                                                       double (&t_closest)[SPHERE_GROUP_SIZE],
                                                       double (&h)[SPHERE_GROUP_SIZE])
{
    const double initial[3] = {ray.initial.x, ray.initial.y, ray.initial.z};
    const double direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const __m256d tolerance = _mm256_set1_pd(DEPTH_TOLERANCE);
    __m256d offset[3];
    __m256d offset_squared;
    __m256d inside;
    const __m256d radius_squared = _mm256_loadu_pd(group.radius_squared);
    if (ray.primary) {
        for (int axis = 0; axis < 3; ++axis) offset[axis] = _mm256_loadu_pd(group.camera_offset[axis]);
        offset_squared = _mm256_loadu_pd(group.camera_offset_squared);
        const unsigned bits = group.camera_inside;
        // Arguments run from lane 3 down to lane 0, so a mask of 5 fills lanes 0 and 2 with ones.
        inside = _mm256_castsi256_pd(_mm256_set_epi64x((bits & 8u) ? -1 : 0, (bits & 4u) ? -1 : 0,
                                                       (bits & 2u) ? -1 : 0, (bits & 1u) ? -1 : 0));
    } else {
        for (int axis = 0; axis < 3; ++axis)
            offset[axis] = _mm256_sub_pd(_mm256_loadu_pd(group.center[axis]), _mm256_set1_pd(initial[axis]));
        offset_squared = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(offset[0], offset[0]), _mm256_mul_pd(offset[1], offset[1])),
            _mm256_mul_pd(offset[2], offset[2]));
        inside = _mm256_cmp_pd(offset_squared, radius_squared, _CMP_LT_OQ);
    }
    const __m256d t = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(offset[0], _mm256_set1_pd(direction[0])),
                                                  _mm256_mul_pd(offset[1], _mm256_set1_pd(direction[1]))),
                                    _mm256_mul_pd(offset[2], _mm256_set1_pd(direction[2])));
    const __m256d square = _mm256_add_pd(_mm256_sub_pd(radius_squared, offset_squared), _mm256_mul_pd(t, t));
    // For a NaN the not-less-than test is true, like the scalar !(t < tolerance), but h is then
    // NaN as well and its ordered test rejects the lane.
    const __m256d passed = _mm256_and_pd(_mm256_or_pd(inside, _mm256_cmp_pd(t, tolerance, _CMP_NLT_UQ)),
                                         _mm256_cmp_pd(square, tolerance, _CMP_GE_OQ));
    _mm256_storeu_pd(t_closest, t);
    _mm256_storeu_pd(h, square);
    return static_cast<unsigned>(_mm256_movemask_pd(passed));
}

#endif

}  // namespace

// Chooses the version at run time for each call. The flag has to be asked first: an AVX
// instruction on a processor without AVX raises an illegal-instruction fault.
unsigned sphere_group_candidates(const Sphere_Group& group, const Ray& ray,
                                 double (&t_closest)[SPHERE_GROUP_SIZE], double (&h)[SPHERE_GROUP_SIZE])
{
#if defined(ZORVEX_AVX_SPHERE_LANES)
    if (Frame.List.avx_lanes) return candidates_avx(group, ray, t_closest, h);
#endif
    return candidates_in_pairs(group, ray, t_closest, h);
}

namespace {

// Passed to the walk as a template argument, so the version is fixed at compile time and not
// chosen again for each group.
struct Pair_Lanes {
    static unsigned first_steps(const Sphere_Group& group, const Ray& ray,
                                double (&t_closest)[SPHERE_GROUP_SIZE], double (&h)[SPHERE_GROUP_SIZE])
    {
        return candidates_in_pairs(group, ray, t_closest, h);
    }
};

// The walk of frame_list_nearest_hit, the groups' first steps made by Lanes.
template <class Lanes>
int nearest_along_list(const Ray& ray, Intersection& nearest)
{
    nearest.depth = NO_HIT_DEPTH;
    int hit = 0;
    Nearest_Search search(ray, nearest);
    for (const List_Step& step : Frame.List.steps) {
        if (step.object != nullptr) {
            if (step.never_hit) continue;
            // Strictly nearer, so of two objects at the same depth the earlier in the list stays;
            // this is why the steps must keep list order.
            if (search.test(step.object) && search.candidate_depth() < nearest.depth) {
                search.keep();
                hit = 1;
            }
            continue;
        }
        long tested = 0;
        visit_sphere_group<Lanes>(Frame.List.groups[step.group], ray, nullptr, tested,
                                  [&](const Sphere& sphere, const double* depths, int) {
                                      // The same rule within a group: with depths 7, 4 and 4 in
                                      // turn, the first sphere at 4 is kept.
                                      if (depths[0] < nearest.depth) {
                                          search.keep_direct(depths[0], &sphere);
                                          hit = 1;
                                      }
                                      return false;
                                  });
    }
    search.finish();
    return hit;
}

#if defined(ZORVEX_AVX_SPHERE_LANES)
// Carries the same target as candidates_avx and the walk that uses it, since a function compiled
// for AVX cannot be inlined into one that is not.
struct Avx_Lanes {
    __attribute__((target("avx"))) static unsigned first_steps(const Sphere_Group& group, const Ray& ray,
                                                               double (&t_closest)[SPHERE_GROUP_SIZE],
                                                               double (&h)[SPHERE_GROUP_SIZE])
    {
        return candidates_avx(group, ray, t_closest, h);
    }
};

// The walk compiled for AVX with every call in it inlined (flatten), the lanes' first
// steps too, so that their values stay in registers.
__attribute__((target("avx"), flatten)) int nearest_along_list_avx(const Ray& ray, Intersection& nearest)
{
    return nearest_along_list<Avx_Lanes>(ray, nearest);
}
#endif

}  // namespace

// Answers 1 with the hit in nearest, or 0 when no step was hit. The version is chosen once per
// ray, outside the loop over the steps.
int frame_list_nearest_hit(const Ray& ray, Intersection& nearest)
{
#if defined(ZORVEX_AVX_SPHERE_LANES)
    if (Frame.List.avx_lanes) return nearest_along_list_avx(ray, nearest);
#endif
    return nearest_along_list<Pair_Lanes>(ray, nearest);
}

}  // namespace zorvex
