#include "geometry/bounding_slabs.h"

#include <algorithm>
#include <cstdio>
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

struct Slab_Builder {
    std::vector<Slab_Reference>& references;
    Bounding_Slabs& slabs;

    // Sorts references first to last - 1 by box centre along the axis of greatest
    // spread; splits a range of more than four in two halves (answers false), else makes
    // it one node appended to the references (answers true).
    bool build_level(std::size_t first, std::size_t last)
    {
        Slab_Reference* begin = references.data() + first;
        Slab_Reference* end = references.data() + last;
        const int axis = choose_split_axis(begin, end);
        // Stable, so references with the same centre keep their order on every machine.
        std::stable_sort(begin, end, [axis](const Slab_Reference& a, const Slab_Reference& b) {
            return 2.0 * a.box.low[axis] + a.box.size[axis] < 2.0 * b.box.low[axis] + b.box.size[axis];
        });
        if (last - first > MAX_SLAB_CHILDREN) {
            const std::size_t middle = (first + last) / 2;
            build_level(first, middle);
            build_level(middle, last);
            return false;
        }
        Slab_Node node{};
        node.child_count = static_cast<std::uint16_t>(last - first);
        for (std::size_t i = 0; i < node.child_count; ++i) {
            node.boxes[i] = begin[i].box;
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

// Where the ray enters and leaves the box's slab of one axis along which it moves.
inline void axis_span(const Slab_Ray& r, const Slab_Box& box, int axis, double& entry, double& exit)
{
    if (r.positive[axis]) {
        entry = (box.low[axis] - r.origin[axis]) * r.inverse[axis];
        exit = entry + box.size[axis] * r.inverse[axis];
    } else {
        exit = (box.low[axis] - r.origin[axis]) * r.inverse[axis];
        entry = exit + box.size[axis] * r.inverse[axis];
    }
}

inline bool origin_in_slab(const Slab_Ray& r, const Slab_Box& box, int axis)
{
    return box.low[axis] <= r.origin[axis] && r.origin[axis] <= box.low[axis] + box.size[axis];
}

// Narrows [entry, exit] by the slab of the y or z axis; false when nothing is left.
inline bool narrow_span(const Slab_Ray& r, const Slab_Box& box, int axis, double& entry, double& exit)
{
    if (!r.nonzero[axis]) return origin_in_slab(r, box, axis);
    double axis_entry;
    double axis_exit;
    axis_span(r, box, axis, axis_entry, axis_exit);
    if (axis_exit >= exit) {
        if (axis_entry > entry) {
            if (axis_entry > exit) return false;
            entry = axis_entry;
        }
        return true;
    }
    if (axis_exit < BOX_BEHIND_DEPTH) return false;
    if (axis_entry > entry) {
        if (axis_entry > axis_exit) return false;
        entry = axis_entry;
    } else if (entry > axis_exit) {
        return false;
    }
    exit = axis_exit;
    return true;
}

// Whether the ray meets the box in front of its origin; depth receives where it enters,
// negative when the origin lies inside.
inline bool enter_box(const Slab_Ray& r, const Slab_Box& box, double& depth)
{
    double entry;
    double exit;
    if (r.nonzero[0]) {
        axis_span(r, box, 0, entry, exit);
        if (exit < BOX_BEHIND_DEPTH || entry > exit) return false;
    } else {
        if (!origin_in_slab(r, box, 0)) return false;
        entry = -HUGE_EXTENT;
        exit = HUGE_EXTENT;
    }
    if (!narrow_span(r, box, 1, entry, exit) || !narrow_span(r, box, 2, entry, exit)) return false;
    depth = entry;
    return true;
}

struct Queue_Entry {
    double depth;
    Slab_Child target;
};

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
        entries_[i] = {depth, target};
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
    double depth;
    if (enter_box(r, slabs.root_box, depth))
        queue.insert(depth, {static_cast<std::uint32_t>(slabs.nodes.size() - 1), true});

    int found = 0;
    Intersection candidate;
    while (!queue.empty()) {
        largest = std::max(largest, queue.count());
        const Queue_Entry entry = queue.extract();
        if (entry.depth > best.depth) break;
        if (entry.target.is_node) {
            const Slab_Node& node = slabs.nodes[entry.target.index];
            for (int i = 0; i < node.child_count; ++i)
                if (enter_box(r, node.boxes[i], depth)) queue.insert(depth, node.children[i]);
            continue;
        }
        const Object* object = slabs.objects[entry.target.index];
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
