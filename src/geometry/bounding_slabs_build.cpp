#include "geometry/bounding_slabs_build.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <new>

#include "geometry/object_model.h"

namespace zorvex {

namespace {

// Centre positions of a range are sorted into this many bins per axis for a split.
constexpr int SPLIT_BINS = 16;
// Ranges this many levels down are halved at the median: a chain of lopsided splits
// cannot make the tree (and so a search's queue) arbitrarily deep.
constexpr int SURFACE_SPLIT_LEVELS = 40;
// A node's box is wider than its children's by this share of its coordinates' size, far
// more than the box test's rounding: a ray that enters a child enters the node, nearer.
constexpr double NODE_WIDENING = 1e-9;
// Ranges of at least this many objects have their subtrees built on threads of their own.
constexpr long PARALLEL_BUILD_OBJECTS = 50000;

Slab_Box box_of(const Object& object)
{
    return {{object.extent_low.x, object.extent_low.y, object.extent_low.z},
            {object.extent_size.x, object.extent_size.y, object.extent_size.z}};
}

// An object's box covers every point: every ray enters it before any finite box.
bool unbounded(const Slab_Box& box)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(box.low[axis] <= -HUGE_EXTENT / 2 && box.low[axis] + box.size[axis] >= HUGE_EXTENT / 2))
            return false;
    return true;
}

// A box as its low and high corners, grown object by object; it starts empty.
struct Bounds {
    double low[3] = {HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
    double high[3] = {-HUGE_EXTENT, -HUGE_EXTENT, -HUGE_EXTENT};

    void grow(const Slab_Box& box)
    {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], box.low[axis]);
            high[axis] = std::max(high[axis], box.low[axis] + box.size[axis]);
        }
    }
    void grow(const Bounds& other)
    {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], other.low[axis]);
            high[axis] = std::max(high[axis], other.high[axis]);
        }
    }
    // Half the surface area; 0 for an empty box.
    double half_area() const
    {
        const double x = high[0] - low[0], y = high[1] - low[1], z = high[2] - low[2];
        if (x < 0.0 || y < 0.0 || z < 0.0) return 0.0;
        return x * y + y * z + z * x;
    }
    // The box for a node's lane, widened by NODE_WIDENING; an empty box stays empty.
    Slab_Box node_box() const
    {
        Slab_Box box;
        for (int axis = 0; axis < 3; ++axis) {
            const double pad = high[axis] < low[axis]
                                   ? 0.0
                                   : NODE_WIDENING * std::max(std::fabs(low[axis]), std::fabs(high[axis]));
            box.low[axis] = low[axis] - pad;
            box.size[axis] = (high[axis] + pad) - box.low[axis];
        }
        return box;
    }
};

// An object of the tree while it is built: its box and position in the list. The build
// reorders these records themselves, so each pass reads them in sequence.
struct Build_Item {
    Slab_Box box;
    std::uint32_t index;

    double centre(int axis) const { return box.low[axis] + box.size[axis] / 2; }
};

// Moves the items that answer true before the others, each side in its order; scratch
// holds as many items as the range.
template <class Predicate>
Build_Item* stable_split(Build_Item* first, Build_Item* last, Build_Item* scratch, Predicate predicate)
{
    Build_Item* kept = first;
    Build_Item* moved = scratch;
    for (Build_Item* item = first; item != last; ++item) *(predicate(*item) ? kept++ : moved++) = *item;
    std::copy(scratch, moved, kept);
    return kept;
}

Bounds bounds_of(const Build_Item* first, const Build_Item* last)
{
    Bounds bounds;
    for (const Build_Item* item = first; item != last; ++item) bounds.grow(item->box);
    return bounds;
}

int bin_of(double centre, double low, double scale)
{
    return std::min(static_cast<int>((centre - low) * scale), SPLIT_BINS - 1);
}

// The surface-area split of a range: the bin boundary, on any axis, that makes the
// smallest sum of each side's area times its count; the first such on ties. Answers
// false when the centres do not spread or every object falls on one side.
bool surface_split(Build_Item* first, Build_Item* last, Build_Item* scratch, Build_Item*& middle)
{
    double centre_low[3] = {HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
    double centre_high[3] = {-HUGE_EXTENT, -HUGE_EXTENT, -HUGE_EXTENT};
    for (const Build_Item* item = first; item != last; ++item)
        for (int axis = 0; axis < 3; ++axis) {
            centre_low[axis] = std::min(centre_low[axis], item->centre(axis));
            centre_high[axis] = std::max(centre_high[axis], item->centre(axis));
        }
    // Only the axis along which the centres spread furthest is binned (the first such).
    int widest = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (centre_high[axis] - centre_low[axis] > centre_high[widest] - centre_low[widest]) widest = axis;
    double scale[3];
    bool spread[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double extent = centre_high[axis] - centre_low[axis];
        spread[axis] = axis == widest && extent > 0.0 && std::isfinite(extent);
        scale[axis] = spread[axis] ? SPLIT_BINS / extent : 0.0;
    }
    Bounds bin_bounds[3][SPLIT_BINS];
    long bin_count[3][SPLIT_BINS] = {};
    for (const Build_Item* item = first; item != last; ++item)
        for (int axis = 0; axis < 3; ++axis) {
            if (!spread[axis]) continue;
            const int bin = bin_of(item->centre(axis), centre_low[axis], scale[axis]);
            bin_bounds[axis][bin].grow(item->box);
            ++bin_count[axis][bin];
        }
    double best_cost = std::numeric_limits<double>::infinity();
    int best_axis = -1, best_bin = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (!spread[axis]) continue;
        double right_area[SPLIT_BINS];
        long right_count[SPLIT_BINS];
        Bounds right;
        long count = 0;
        for (int bin = SPLIT_BINS - 1; bin > 0; --bin) {
            right.grow(bin_bounds[axis][bin]);
            count += bin_count[axis][bin];
            right_area[bin] = right.half_area();
            right_count[bin] = count;
        }
        Bounds left;
        long left_count = 0;
        for (int bin = 0; bin < SPLIT_BINS - 1; ++bin) {
            left.grow(bin_bounds[axis][bin]);
            left_count += bin_count[axis][bin];
            if (left_count == 0 || right_count[bin + 1] == 0) continue;
            const double cost = left.half_area() * left_count + right_area[bin + 1] * right_count[bin + 1];
            if (cost < best_cost) {
                best_cost = cost;
                best_axis = axis;
                best_bin = bin;
            }
        }
    }
    if (best_axis < 0) return false;
    const double low = centre_low[best_axis];
    const double axis_scale = scale[best_axis];
    middle = stable_split(first, last, scratch, [&](const Build_Item& item) {
        return bin_of(item.centre(best_axis), low, axis_scale) <= best_bin;
    });
    return middle != first && middle != last;
}

// The halving split: by centre along the axis of greatest spread, the order of the list
// kept among equal centres.
Build_Item* median_split(Build_Item* first, Build_Item* last)
{
    const Bounds bounds = bounds_of(first, last);
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (bounds.high[a] - bounds.low[a] > bounds.high[axis] - bounds.low[axis]) axis = a;
    std::stable_sort(first, last, [axis](const Build_Item& a, const Build_Item& b) {
        return a.centre(axis) < b.centre(axis);
    });
    return first + (last - first) / 2;
}

Build_Item* split(Build_Item* first, Build_Item* last, Build_Item* scratch, int level)
{
    Build_Item* middle = nullptr;
    if (level < SURFACE_SPLIT_LEVELS && surface_split(first, last, scratch, middle)) return middle;
    return median_split(first, last);
}

// Appends a subtree built apart (its root first) to nodes; answers the root's index.
std::uint32_t append_subtree(std::vector<Slab_Node>& nodes, const std::vector<Slab_Node>& subtree)
{
    const auto offset = static_cast<std::uint32_t>(nodes.size());
    for (Slab_Node node : subtree) {
        for (int i = 0; i < node.child_count; ++i)
            if (node.children[i].is_node) node.children[i].index += offset;
        nodes.push_back(node);
    }
    return offset;
}

// The items of a build: the range of a node, and as many items of scratch space.
struct Build_Range {
    Build_Item* first;
    Build_Item* last;
    Build_Item* scratch;

    long size() const { return last - first; }
    Build_Range part(Build_Item* begin, Build_Item* end) const
    {
        return {begin, end, scratch + (begin - first)};
    }
};

// Makes the node over the range (at least two objects) and its descendants in nodes,
// the node first and each subtree after it in turn; answers the node's index. With
// more than one thread, the subtrees of a large range are built at the same time, each
// apart, and appended in order: the same nodes in the same order as on one thread.
std::uint32_t build_node(std::vector<Slab_Node>& nodes, const Build_Range& range, int level, unsigned threads)
{
    Build_Item* const first = range.first;
    Build_Item* const last = range.last;
    const auto index = static_cast<std::uint32_t>(nodes.size());
    nodes.emplace_back();
    Build_Item* groups[MAX_SLAB_CHILDREN + 1];
    int group_count = 0;
    if (last - first <= MAX_SLAB_CHILDREN) {
        for (Build_Item* item = first; item != last; ++item) groups[group_count++] = item;
    } else {
        // Two levels of halves: up to four groups.
        Build_Item* const middle = split(first, last, range.scratch, level);
        Build_Item* const halves[3] = {first, middle, last};
        for (int h = 0; h < 2; ++h) {
            groups[group_count++] = halves[h];
            if (halves[h + 1] - halves[h] > 1)
                groups[group_count++] =
                    split(halves[h], halves[h + 1], range.scratch + (halves[h] - first), level + 1);
        }
    }
    groups[group_count] = last;
    Slab_Node node{};
    node.child_count = static_cast<std::uint16_t>(group_count);
    const bool apart = threads > 1 && last - first >= PARALLEL_BUILD_OBJECTS;
    std::vector<Slab_Node> subtrees[MAX_SLAB_CHILDREN];
    std::future<void> builds[MAX_SLAB_CHILDREN];
    for (int g = 0; g < group_count; ++g) {
        Build_Item* begin = groups[g];
        Build_Item* end = groups[g + 1];
        const Slab_Box box = end - begin == 1 ? begin->box : bounds_of(begin, end).node_box();
        for (int axis = 0; axis < 3; ++axis) {
            node.boxes.low[axis][g] = box.low[axis];
            node.boxes.size[axis][g] = box.size[axis];
        }
        if (end - begin == 1) {
            node.children[g] = {begin->index, false};
        } else if (apart) {
            const unsigned share = std::max(1u, threads / static_cast<unsigned>(group_count));
            // Reserved here, so that the thread allocates nothing (a thread's first
            // allocation would give it an arena of its own).
            subtrees[g].reserve(static_cast<std::size_t>(end - begin));
            const Build_Range part = range.part(begin, end);
            builds[g] = std::async(std::launch::async | std::launch::deferred,
                                   [&subtree = subtrees[g], part, level, share] {
                                       build_node(subtree, part, level + 2, share);
                                   });
        } else {
            node.children[g] = {build_node(nodes, range.part(begin, end), level + 2, threads), true};
        }
    }
    if (apart) {
        for (int g = 0; g < group_count; ++g) {
            if (!builds[g].valid()) continue;
            builds[g].get();  // rethrows a failure of that build
            node.children[g] = {append_subtree(nodes, subtrees[g]), true};
        }
    }
    nodes[index] = node;
    return index;
}

// The nodes a pass of halving makes over references first to last - 1: one per range of
// at most four.
long halving_nodes(std::size_t first, std::size_t last)
{
    if (last - first <= MAX_SLAB_CHILDREN) return 1;
    const std::size_t middle = (first + last) / 2;
    return halving_nodes(first, middle) + halving_nodes(middle, last);
}

// The references made by halving passes over n objects until one node holds everything.
long halving_references(std::size_t n)
{
    long references = static_cast<long>(n);
    std::size_t first = 0, last = n;
    for (;;) {
        const long made = halving_nodes(first, last);
        references += made;
        if (last - first <= MAX_SLAB_CHILDREN) return references;
        first = last;
        last += static_cast<std::size_t>(made);
    }
}

}  // namespace

Slab_Build_Result build_bounding_slabs(const std::vector<const Object*>& objects, Bounding_Slabs& slabs,
                                       unsigned threads)
{
    slabs = Bounding_Slabs{};
    std::vector<Build_Item> items;
    std::vector<Build_Item> scratch;
    try {
        slabs.objects = objects;
        items.reserve(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const Slab_Box box = box_of(*objects[i]);
            const auto index = static_cast<std::uint32_t>(i);
            if (unbounded(box)) {
                slabs.unbounded.push_back(index);
                continue;
            }
            items.push_back({box, index});
        }
    } catch (const std::bad_alloc&) {
        slabs = Bounding_Slabs{};
        return Slab_Build_Result::NO_REFERENCE_MEMORY;
    }
    try {
        Build_Item* first = items.data();
        Build_Item* last = first + items.size();
        const Slab_Box root_box = bounds_of(first, last).node_box();
        if (last - first <= 1) {
            // A root of one child or none.
            Slab_Node root{};
            if (last != first) {
                root.child_count = 1;
                root.children[0] = {first->index, false};
                for (int axis = 0; axis < 3; ++axis) {
                    root.boxes.low[axis][0] = first->box.low[axis];
                    root.boxes.size[axis][0] = first->box.size[axis];
                }
            }
            slabs.nodes.push_back(root);
        } else {
            // A node has at least two children: fewer nodes than objects.
            slabs.nodes.reserve(items.size());
            scratch.resize(items.size());
            build_node(slabs.nodes, {first, last, scratch.data()}, 0, threads);
        }
        for (int axis = 0; axis < 3; ++axis) {
            slabs.root_lanes.low[axis][0] = root_box.low[axis];
            slabs.root_lanes.size[axis][0] = root_box.size[axis];
        }
    } catch (const std::bad_alloc&) {
        slabs = Bounding_Slabs{};
        return Slab_Build_Result::NO_COMPOSITE_MEMORY;
    }
    slabs.reference_count = halving_references(objects.size());
    slabs.avx_box_test = processor_has_avx();
    return Slab_Build_Result::BUILT;
}

}  // namespace zorvex
