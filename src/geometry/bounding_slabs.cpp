#include "geometry/bounding_slabs.h"

#include <algorithm>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "geometry/direct_hits.h"

namespace zorvex {

namespace {

// A box whose exit lies nearer than this in front of the ray origin lies behind it.
constexpr double BOX_BEHIND_DEPTH = 1e-5;

// The ray as the box test uses it: origin, and per axis whether the direction is zero,
// its reciprocal and its sign.
struct Slab_Ray {
    double origin[3];
    double inverse[3];
    bool nonzero[3];
    bool positive[3];
};

Slab_Ray slab_ray(const Ray& ray)
{
    const double origin[3] = {ray.initial.x, ray.initial.y, ray.initial.z};
    const double direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    Slab_Ray r;
    for (int axis = 0; axis < 3; ++axis) {
        r.origin[axis] = origin[axis];
        r.nonzero[axis] = direction[axis] != 0.0;
        r.inverse[axis] = r.nonzero[axis] ? 1.0 / direction[axis] : 0.0;
        r.positive[axis] = direction[axis] > 0.0;
    }
    return r;
}

#if defined(__SSE2__) && !defined(ZORVEX_SCALAR_BOX_TEST)

// Two boxes' values of one axis, in one SSE2 register (every x86-64 processor has SSE2).
using Lane_Pair = __m128d;

// The lanes of pair 0 (boxes 0 and 1) or pair 1 (boxes 2 and 3) of one axis.
inline Lane_Pair pair_of(const double (&values)[MAX_SLAB_CHILDREN], int pair)
{
    return _mm_loadu_pd(values + 2 * pair);
}

// Which of the four boxes the ray meets in front of its origin (bit i for lane i), with
// where it enters each in depth[i], negative when the origin lies inside. Per lane this is
// the usual slab test: the span along the first axis, narrowed by the others (entry the
// largest of the axis entries, exit the smallest of the exits); a box is missed when its
// span is empty or ends nearer than BOX_BEHIND_DEPTH. Along an axis the ray does not move,
// the origin must lie in the slab. The boxes are tested two at a time without branches.
// _mm_max_pd(a, b) is a > b ? a : b and _mm_min_pd(a, b) is a < b ? a : b; the order of
// their operands keeps a NaN span accepted as a chain of comparisons would (a comparison
// with NaN is false), so the test accepts exactly the boxes a box-by-box test accepts.
inline unsigned enter_boxes(const Slab_Ray& r, const Slab_Lanes& boxes, double depth[MAX_SLAB_CHILDREN])
{
    static_assert(MAX_SLAB_CHILDREN == 4, "the boxes are tested in two pairs");
    unsigned entered = 0;
    for (int pair = 0; pair < 2; ++pair) {
        Lane_Pair entry = _mm_set1_pd(-HUGE_EXTENT);
        Lane_Pair exit = _mm_set1_pd(HUGE_EXTENT);
        Lane_Pair missed = _mm_setzero_pd();
        for (int axis = 0; axis < 3; ++axis) {
            const Lane_Pair low = pair_of(boxes.low[axis], pair);
            const Lane_Pair size = pair_of(boxes.size[axis], pair);
            const Lane_Pair origin = _mm_set1_pd(r.origin[axis]);
            if (!r.nonzero[axis]) {
                // Missed unless low <= origin <= low + size (cmpnle: not less or equal).
                missed = _mm_or_pd(missed, _mm_or_pd(_mm_cmpnle_pd(low, origin),
                                                     _mm_cmpnle_pd(origin, _mm_add_pd(low, size))));
                continue;
            }
            const Lane_Pair inverse = _mm_set1_pd(r.inverse[axis]);
            const Lane_Pair low_side = _mm_mul_pd(_mm_sub_pd(low, origin), inverse);
            const Lane_Pair high_side = _mm_add_pd(low_side, _mm_mul_pd(size, inverse));
            const Lane_Pair axis_entry = r.positive[axis] ? low_side : high_side;
            const Lane_Pair axis_exit = r.positive[axis] ? high_side : low_side;
            if (axis == 0) {
                entry = axis_entry;
                exit = axis_exit;
            } else {
                entry = _mm_max_pd(axis_entry, entry);
                exit = _mm_min_pd(exit, axis_exit);
            }
            missed = _mm_or_pd(missed, _mm_or_pd(_mm_cmplt_pd(exit, _mm_set1_pd(BOX_BEHIND_DEPTH)),
                                                 _mm_cmpgt_pd(entry, exit)));
        }
        _mm_storeu_pd(depth + 2 * pair, entry);
        entered |= (~static_cast<unsigned>(_mm_movemask_pd(missed)) & 3u) << (2 * pair);
    }
    return entered;
}

#else

// The same test one box at a time, for processors without SSE2. The comparisons are
// written as the vector version makes them, so both accept the same boxes (a NaN span
// included) and give the same depths.
inline double lane_max(double a, double b)
{
    return a > b ? a : b;
}
inline double lane_min(double a, double b)
{
    return a < b ? a : b;
}

inline unsigned enter_boxes(const Slab_Ray& r, const Slab_Lanes& boxes, double depth[MAX_SLAB_CHILDREN])
{
    unsigned entered = 0;
    for (int i = 0; i < MAX_SLAB_CHILDREN; ++i) {
        double entry = -HUGE_EXTENT;
        double exit = HUGE_EXTENT;
        bool missed = false;
        for (int axis = 0; axis < 3; ++axis) {
            const double low = boxes.low[axis][i];
            const double size = boxes.size[axis][i];
            const double origin = r.origin[axis];
            if (!r.nonzero[axis]) {
                missed = missed || !(low <= origin) || !(origin <= low + size);
                continue;
            }
            const double low_side = (low - origin) * r.inverse[axis];
            const double high_side = low_side + size * r.inverse[axis];
            const double axis_entry = r.positive[axis] ? low_side : high_side;
            const double axis_exit = r.positive[axis] ? high_side : low_side;
            if (axis == 0) {
                entry = axis_entry;
                exit = axis_exit;
            } else {
                entry = lane_max(axis_entry, entry);
                exit = lane_min(exit, axis_exit);
            }
            missed = missed || exit < BOX_BEHIND_DEPTH || entry > exit;
        }
        depth[i] = entry;
        if (!missed) entered |= 1u << i;
    }
    return entered;
}

#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZORVEX_AVX_BOX_TEST 1

// The same test with the four boxes in one AVX register, for processors that have AVX:
// every lane makes the very operations of the SSE2 test (no fused multiply-add), so the
// two accept the same boxes and give the same depths.
__attribute__((target("avx"))) inline unsigned enter_boxes_avx(const Slab_Ray& r, const Slab_Lanes& boxes,
                                                               double depth[MAX_SLAB_CHILDREN])
{
    __m256d entry = _mm256_set1_pd(-HUGE_EXTENT);
    __m256d exit = _mm256_set1_pd(HUGE_EXTENT);
    __m256d missed = _mm256_setzero_pd();
    for (int axis = 0; axis < 3; ++axis) {
        const __m256d low = _mm256_loadu_pd(boxes.low[axis]);
        const __m256d size = _mm256_loadu_pd(boxes.size[axis]);
        const __m256d origin = _mm256_set1_pd(r.origin[axis]);
        if (!r.nonzero[axis]) {
            missed = _mm256_or_pd(missed,
                                  _mm256_or_pd(_mm256_cmp_pd(low, origin, _CMP_NLE_UQ),
                                               _mm256_cmp_pd(origin, _mm256_add_pd(low, size), _CMP_NLE_UQ)));
            continue;
        }
        const __m256d inverse = _mm256_set1_pd(r.inverse[axis]);
        const __m256d low_side = _mm256_mul_pd(_mm256_sub_pd(low, origin), inverse);
        const __m256d high_side = _mm256_add_pd(low_side, _mm256_mul_pd(size, inverse));
        const __m256d axis_entry = r.positive[axis] ? low_side : high_side;
        const __m256d axis_exit = r.positive[axis] ? high_side : low_side;
        if (axis == 0) {
            entry = axis_entry;
            exit = axis_exit;
        } else {
            entry = _mm256_max_pd(axis_entry, entry);
            exit = _mm256_min_pd(exit, axis_exit);
        }
        missed = _mm256_or_pd(missed,
                              _mm256_or_pd(_mm256_cmp_pd(exit, _mm256_set1_pd(BOX_BEHIND_DEPTH), _CMP_LT_OQ),
                                           _mm256_cmp_pd(entry, exit, _CMP_GT_OQ)));
    }
    _mm256_storeu_pd(depth, entry);
    return ~static_cast<unsigned>(_mm256_movemask_pd(missed)) & 15u;
}

#endif

// A box waiting in the queue: its entry depth and its child packed in one word, which
// also orders boxes entered at the same depth: nodes first (by index), then objects in
// list order. So objects leave the queue in the order of their own boxes' entry depths,
// ties in list order, however the tree groups them.
struct Queue_Entry {
    double depth;
    std::uint64_t target;
};

constexpr std::uint64_t OBJECT_TARGET = std::uint64_t{1} << 32;

inline std::uint64_t pack_child(Slab_Child child)
{
    return child.is_node() ? child.index() : OBJECT_TARGET | child.index();
}

inline bool nearer(const Queue_Entry& a, const Queue_Entry& b)
{
    return a.depth < b.depth || (a.depth == b.depth && a.target < b.target);
}

// A heap of the boxes waiting to be opened, nearest entry on top, in a fixed array of
// PRIORITY_QUEUE_SIZE entries used from index 1.
class Slab_Queue {
   public:
    bool empty() const { return count_ == 0; }
    int count() const { return count_; }
    const Queue_Entry& top() const { return entries_[1]; }

    void insert(const Queue_Entry& entry)
    {
        if (++count_ >= PRIORITY_QUEUE_SIZE) {
            // The run's end closes the output file first, so finished rows are kept.
            std::fputs("Priority queue overflow", Streams.Error);
            end_run(EXIT_STATUS_ERROR);
        }
        int i = count_;
        while (i > 1 && nearer(entry, entries_[i / 2])) {
            entries_[i] = entries_[i / 2];
            i /= 2;
        }
        entries_[i] = entry;
    }

    Queue_Entry extract()
    {
        const Queue_Entry top = entries_[1];
        const Queue_Entry moved = entries_[count_--];
        int i = 1;
        for (int child = 2; child <= count_; child = 2 * i) {
            if (child != count_ && nearer(entries_[child + 1], entries_[child])) ++child;
            if (!nearer(entries_[child], moved)) break;
            entries_[i] = entries_[child];
            i = child;
        }
        entries_[i] = moved;
        return top;
    }

   private:
    Queue_Entry entries_[PRIORITY_QUEUE_SIZE];
    int count_ = 0;
};

}  // namespace

namespace {

// The search's best hit so far: the hit and the list position of its object, so that of
// equal depths the object given first is kept, as the object list's search keeps it.
struct Best_Hit {
    const Bounding_Slabs& slabs;
    Intersection& best;
    const Object*& top_object;
    Nearest_Search search;
    std::uint32_t position = 0;
    int found = 0;

    Best_Hit(const Bounding_Slabs& s, const Ray& ray, Intersection& b, const Object*& top)
        : slabs(s), best(b), top_object(top), search(ray, b)
    {
    }

    void test(std::uint32_t index)
    {
        const Object* object = slabs.objects[index];
        if (!search.test(object)) return;
        const double depth = search.candidate_depth();
        if (!(depth < best.depth || (found && depth == best.depth && index < position))) return;
        search.keep();
        top_object = object;
        position = index;
        found = 1;
    }
};

}  // namespace

namespace {

// The box tests a search is made with.
struct Sse2_Boxes {
    static unsigned enter(const Slab_Ray& r, const Slab_Lanes& boxes, double depth[MAX_SLAB_CHILDREN])
    {
        return enter_boxes(r, boxes, depth);
    }
};

// The search. The entry to open next is kept out of the queue while it is nearer than
// the queue's top (it would be the next one taken), which saves a queue insertion and
// removal per node on the way down without changing the order boxes are opened in.
template <class Boxes>
inline int search(const Bounding_Slabs& slabs, const Ray& ray, Intersection& best, const Object*& top_object)
{
    Best_Hit hit(slabs, ray, best, top_object);
    for (const std::uint32_t index : slabs.unbounded) hit.test(index);
    const Slab_Ray r = slab_ray(ray);
    Slab_Queue queue;
    int largest = 0;
    double depth[MAX_SLAB_CHILDREN];
    Queue_Entry next{0.0, 0};
    bool has_next = Boxes::enter(r, slabs.root_lanes, depth) & 1u;
    next.depth = depth[0];
    for (;;) {
        largest = std::max(largest, queue.count() + (has_next ? 1 : 0));
        Queue_Entry entry;
        if (has_next) {
            entry = next;
            has_next = false;
        } else if (!queue.empty()) {
            entry = queue.extract();
        } else {
            break;
        }
        if (entry.depth > best.depth) break;
        const auto index = static_cast<std::uint32_t>(entry.target);
        if (entry.target & OBJECT_TARGET) {
            hit.test(index);
            continue;
        }
        const Slab_Node& node = slabs.nodes[index];
        const unsigned entered = Boxes::enter(r, node.boxes, depth);
        for (int i = 0; i < node.child_count; ++i) {
            if (!(entered & (1u << i))) continue;
            const Queue_Entry child{depth[i], pack_child(node.children[i])};
            if (!has_next) {
                next = child;
                has_next = true;
            } else if (nearer(child, next)) {
                queue.insert(next);
                next = child;
            } else {
                queue.insert(child);
            }
        }
        if (has_next && !queue.empty() && nearer(queue.top(), next)) {
            queue.insert(next);
            has_next = false;
        }
    }
    if (largest > Statistics.Largest_Slab_Queue) Statistics.Largest_Slab_Queue = largest;
    hit.search.finish();
    return hit.found;
}

#if defined(ZORVEX_AVX_BOX_TEST)
struct Avx_Boxes {
    __attribute__((target("avx"))) static unsigned enter(const Slab_Ray& r, const Slab_Lanes& boxes,
                                                         double depth[MAX_SLAB_CHILDREN])
    {
        return enter_boxes_avx(r, boxes, depth);
    }
};

// The search compiled for AVX, every call in it inlined (flatten), so that the box test
// is inlined too.
__attribute__((target("avx"), flatten)) int search_avx(const Bounding_Slabs& slabs, const Ray& ray,
                                                       Intersection& best, const Object*& top_object)
{
    return search<Avx_Boxes>(slabs, ray, best, top_object);
}
#endif

}  // namespace

bool processor_has_avx()
{
#if defined(ZORVEX_AVX_BOX_TEST)
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

int intersect_bounding_slabs(const Bounding_Slabs& slabs, const Ray& ray, Intersection& best,
                             const Object*& top_object)
{
    if (slabs.nodes.empty()) return 0;
#if defined(ZORVEX_AVX_BOX_TEST)
    if (slabs.avx_box_test) return search_avx(slabs, ray, best, top_object);
#endif
    return search<Sse2_Boxes>(slabs, ray, best, top_object);
}

}  // namespace zorvex
