#include "geometry/bounding_slabs.h"

#include <algorithm>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "geometry/object_model.h"

namespace zorvex {

namespace {

// The reference array of a build holds this many entries per object (plus one).
constexpr double REFERENCES_PER_OBJECT = 1.8;
// A box whose exit lies nearer than this in front of the ray origin lies behind it.
constexpr double BOX_BEHIND_DEPTH = 1e-5;

// One entry of a build's reference array: an object or a node made so far, with its box.
struct Slab_Reference {
    Slab_Box box;
    Slab_Child child;
};

Slab_Box box_of(const Object& object)
{
    return {{object.extent_low.x, object.extent_low.y, object.extent_low.z},
            {object.extent_size.x, object.extent_size.y, object.extent_size.z}};
}

// The axis along which the references' boxes spread furthest; ties go to the earlier axis.
int choose_split_axis(const Slab_Reference* first, const Slab_Reference* last)
{
    int best_axis = 0;
    double best_spread = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        double low = HUGE_EXTENT;
        double high = -HUGE_EXTENT;
        for (const Slab_Reference* r = first; r != last; ++r) {
            low = std::min(low, r->box.low[axis]);
            high = std::max(high, r->box.low[axis] + r->box.size[axis]);
        }
        const double spread = high - low;
        if (axis == 0 || spread > best_spread) {
            best_axis = axis;
            best_spread = spread;
        }
    }
    return best_axis;
}

// The box around the references' boxes.
Slab_Box enclosing_box(const Slab_Reference* first, const Slab_Reference* last)
{
    Slab_Box box;
    for (int axis = 0; axis < 3; ++axis) {
        double low = HUGE_EXTENT;
        double high = -HUGE_EXTENT;
        for (const Slab_Reference* r = first; r != last; ++r) {
            if (r->box.low[axis] < low) low = r->box.low[axis];
            if (r->box.low[axis] + r->box.size[axis] > high) high = r->box.low[axis] + r->box.size[axis];
        }
        box.low[axis] = low;
        box.size[axis] = high - low;
    }
    return box;
}

// A reference's place in the sort: its box centre along the split axis (doubled) and
// its position in the range.
struct Sort_Key {
    double centre;
    std::size_t position;
};

struct Slab_Builder {
    std::vector<Slab_Reference>& references;
    Bounding_Slabs& slabs;
    // Scratch space of the sort, reused by every range.
    std::vector<Sort_Key> keys{};
    std::vector<Slab_Reference> sorted{};

    // Sorts the range by box centre along the axis. Stable, so references with the same
    // centre keep their order on every machine. The small keys are sorted and the
    // references moved once: the result is the same as sorting the references themselves.
    void sort_range(Slab_Reference* begin, Slab_Reference* end, int axis)
    {
        keys.clear();
        for (const Slab_Reference* r = begin; r != end; ++r)
            keys.push_back({2.0 * r->box.low[axis] + r->box.size[axis], static_cast<std::size_t>(r - begin)});
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Sort_Key& a, const Sort_Key& b) { return a.centre < b.centre; });
        sorted.clear();
        for (const Sort_Key& key : keys) sorted.push_back(begin[key.position]);
        std::copy(sorted.begin(), sorted.end(), begin);
    }

    // Sorts references first to last - 1 by box centre along the axis of greatest
    // spread; splits a range of more than four in two halves (answers false), else makes
    // it one node appended to the references (answers true).
    bool build_level(std::size_t first, std::size_t last)
    {
        Slab_Reference* begin = references.data() + first;
        Slab_Reference* end = references.data() + last;
        const int axis = choose_split_axis(begin, end);
        sort_range(begin, end, axis);
        if (last - first > MAX_SLAB_CHILDREN) {
            const std::size_t middle = (first + last) / 2;
            build_level(first, middle);
            build_level(middle, last);
            return false;
        }
        Slab_Node node{};
        node.child_count = static_cast<std::uint16_t>(last - first);
        for (std::size_t i = 0; i < node.child_count; ++i) {
            for (int axis = 0; axis < 3; ++axis) {
                node.boxes.low[axis][i] = begin[i].box.low[axis];
                node.boxes.size[axis][i] = begin[i].box.size[axis];
            }
            node.children[i] = begin[i].child;
        }
        const Slab_Box box = enclosing_box(begin, end);
        slabs.nodes.push_back(node);
        slabs.root_box = box;
        references.push_back({box, {static_cast<std::uint32_t>(slabs.nodes.size() - 1), true}});
        return true;
    }
};

}  // namespace

Slab_Build_Result build_bounding_slabs(const std::vector<const Object*>& objects, Bounding_Slabs& slabs)
{
    slabs = Bounding_Slabs{};
    std::vector<Slab_Reference> references;
    try {
        references.reserve(static_cast<std::size_t>((objects.size() + 1) * REFERENCES_PER_OBJECT));
        slabs.objects = objects;
    } catch (const std::bad_alloc&) {
        slabs = Bounding_Slabs{};
        return Slab_Build_Result::NO_REFERENCE_MEMORY;
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
        references.push_back({box_of(*objects[i]), {static_cast<std::uint32_t>(i), false}});

    // Every node made fits the reserved array: a pass groups a range of more than four
    // into nodes of two to four, so the nodes number at most two thirds of the objects
    // plus a few.
    try {
        Slab_Builder builder{references, slabs};
        std::size_t first = 0;
        std::size_t last = references.size();
        while (!builder.build_level(first, last)) {
            first = last;
            last = references.size();
        }
    } catch (const std::bad_alloc&) {
        slabs = Bounding_Slabs{};
        return Slab_Build_Result::NO_COMPOSITE_MEMORY;
    }
    for (int axis = 0; axis < 3; ++axis) {
        slabs.root_lanes.low[axis][0] = slabs.root_box.low[axis];
        slabs.root_lanes.size[axis][0] = slabs.root_box.size[axis];
    }
    slabs.reference_count = static_cast<long>(references.size());
    return Slab_Build_Result::BUILT;
}

namespace {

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

// A box waiting in the queue: its entry depth and its child packed in one word
// (index * 2 + is_node), so that an entry is written and read as two whole words (an
// entry written field by field and read whole stalls the processor).
struct Queue_Entry {
    double depth;
    std::uint64_t target;
};

inline std::uint64_t pack_child(Slab_Child child)
{
    return std::uint64_t{child.index} << 1 | (child.is_node ? 1u : 0u);
}

// A heap of the boxes waiting to be opened, nearest entry on top, in a fixed array of
// PRIORITY_QUEUE_SIZE entries used from index 1.
class Slab_Queue {
   public:
    bool empty() const { return count_ == 0; }
    int count() const { return count_; }

    void insert(double depth, Slab_Child target)
    {
        if (++count_ >= PRIORITY_QUEUE_SIZE) {
            // The run's end closes the output file first, so finished rows are kept.
            std::fputs("Priority queue overflow", Streams.Error);
            end_run(EXIT_STATUS_ERROR);
        }
        int i = count_;
        while (i > 1 && depth < entries_[i / 2].depth) {
            entries_[i] = entries_[i / 2];
            i /= 2;
        }
        entries_[i] = {depth, pack_child(target)};
    }

    // The nearest entry; of two children with equal depths the right one moves up.
    Queue_Entry extract()
    {
        const Queue_Entry top = entries_[1];
        const Queue_Entry moved = entries_[count_--];
        int i = 1;
        for (int child = 2; child <= count_; child = 2 * i) {
            if (child != count_ && !(entries_[child].depth < entries_[child + 1].depth)) ++child;
            if (!(moved.depth > entries_[child].depth)) break;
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

int intersect_bounding_slabs(const Bounding_Slabs& slabs, const Ray& ray, Intersection& best,
                             const Object*& top_object)
{
    if (slabs.nodes.empty()) return 0;
    const Slab_Ray r = slab_ray(ray);
    Slab_Queue queue;
    int largest = 0;
    double depth[MAX_SLAB_CHILDREN];
    if (enter_boxes(r, slabs.root_lanes, depth) & 1u)
        queue.insert(depth[0], {static_cast<std::uint32_t>(slabs.nodes.size() - 1), true});

    int found = 0;
    Intersection candidate;
    while (!queue.empty()) {
        largest = std::max(largest, queue.count());
        const Queue_Entry entry = queue.extract();
        if (entry.depth > best.depth) break;
        const std::size_t index = entry.target >> 1;
        if (entry.target & 1u) {
            const Slab_Node& node = slabs.nodes[index];
            const unsigned entered = enter_boxes(r, node.boxes, depth);
            for (int i = 0; i < node.child_count; ++i)
                if (entered & (1u << i)) queue.insert(depth[i], node.children[i]);
            continue;
        }
        const Object* object = slabs.objects[index];
        if (intersect_object(candidate, object, ray) && candidate.depth < best.depth) {
            best = candidate;
            top_object = object;
            found = 1;
        }
    }
    if (largest > Statistics.Largest_Slab_Queue) Statistics.Largest_Slab_Queue = largest;
    return found;
}

}  // namespace zorvex
