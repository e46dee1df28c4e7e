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
// A pass over a range asks for the box of the item this many places ahead.
constexpr long PREFETCH_AHEAD = 16;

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

double component(const Vector& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// An object of the tree while it is built: its position in the build's object list. The
// build reorders these four-byte positions and reads each box from its object, so a
// build of n objects needs 8n bytes beside its nodes (the positions and their scratch).
using Build_Item = std::uint32_t;

// The object list a build's positions refer to.
struct Build_Objects {
    const Object* const* objects;

    Slab_Box box(Build_Item item) const { return box_of(*objects[item]); }
    // Asks for the cache lines of the item's box ahead of their use: the objects lie
    // apart in memory, so a pass over many items would otherwise wait on each box.
    void prefetch(Build_Item item) const
    {
        const Object& object = *objects[item];
        __builtin_prefetch(&object.extent_low);
        __builtin_prefetch(&object.extent_size.z);
    }
    double centre(Build_Item item, int axis) const
    {
        const Object& object = *objects[item];
        return component(object.extent_low, axis) + component(object.extent_size, axis) / 2;
    }
};

// The items of a build: the range of a node, as many items of scratch space, and the
// objects the items refer to.
struct Build_Range {
    Build_Item* first;
    Build_Item* last;
    Build_Item* scratch;
    const Build_Objects* objects;

    long size() const { return last - first; }
    Build_Range part(Build_Item* begin, Build_Item* end) const
    {
        return {begin, end, scratch + (begin - first), objects};
    }
    // Calls visit with each item in order.
    template <class Visit>
    void visit(Visit visit) const
    {
        for (const Build_Item* item = first; item != last; ++item) {
            if (last - item > PREFETCH_AHEAD) objects->prefetch(item[PREFETCH_AHEAD]);
            visit(*item);
        }
    }
    Bounds bounds() const
    {
        Bounds bounds;
        visit([&](Build_Item item) { bounds.grow(objects->box(item)); });
        return bounds;
    }
};

// Moves the items that answer true before the others, each side in its order, through
// the range's scratch space; answers the first item that answers false.
template <class Predicate>
Build_Item* stable_split(const Build_Range& range, Predicate predicate)
{
    Build_Item* kept = range.first;
    Build_Item* moved = range.scratch;
    range.visit([&](Build_Item item) { *(predicate(item) ? kept++ : moved++) = item; });
    std::copy(range.scratch, moved, kept);
    return kept;
}

int bin_of(double centre, double low, double scale)
{
    return std::min(static_cast<int>((centre - low) * scale), SPLIT_BINS - 1);
}

// The surface-area split of a range: the bin boundary, on any axis, that makes the
// smallest sum of each side's area times its count; the first such on ties. Answers
// false when the centres do not spread or every object falls on one side.
bool surface_split(const Build_Range& range, Build_Item*& middle)
{
    const Build_Objects& objects = *range.objects;
    double centre_low[3] = {HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
    double centre_high[3] = {-HUGE_EXTENT, -HUGE_EXTENT, -HUGE_EXTENT};
    range.visit([&](Build_Item item) {
        for (int axis = 0; axis < 3; ++axis) {
            const double centre = objects.centre(item, axis);
            centre_low[axis] = std::min(centre_low[axis], centre);
            centre_high[axis] = std::max(centre_high[axis], centre);
        }
    });
    // Only the axis along which the centres spread furthest is binned (the first such).
    int widest = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (centre_high[axis] - centre_low[axis] > centre_high[widest] - centre_low[widest]) widest = axis;
    const double extent = centre_high[widest] - centre_low[widest];
    if (!(extent > 0.0 && std::isfinite(extent))) return false;
    const double low = centre_low[widest];
    const double scale = SPLIT_BINS / extent;
    Bounds bin_bounds[SPLIT_BINS];
    long bin_count[SPLIT_BINS] = {};
    range.visit([&](Build_Item item) {
        const int bin = bin_of(objects.centre(item, widest), low, scale);
        bin_bounds[bin].grow(objects.box(item));
        ++bin_count[bin];
    });
    double right_area[SPLIT_BINS];
    long right_count[SPLIT_BINS];
    Bounds right;
    long count = 0;
    for (int bin = SPLIT_BINS - 1; bin > 0; --bin) {
        right.grow(bin_bounds[bin]);
        count += bin_count[bin];
        right_area[bin] = right.half_area();
        right_count[bin] = count;
    }
    double best_cost = std::numeric_limits<double>::infinity();
    int best_bin = -1;
    Bounds left;
    long left_count = 0;
    for (int bin = 0; bin < SPLIT_BINS - 1; ++bin) {
        left.grow(bin_bounds[bin]);
        left_count += bin_count[bin];
        if (left_count == 0 || right_count[bin + 1] == 0) continue;
        const double cost = left.half_area() * left_count + right_area[bin + 1] * right_count[bin + 1];
        if (cost < best_cost) {
            best_cost = cost;
            best_bin = bin;
        }
    }
    if (best_bin < 0) return false;
    middle = stable_split(
        range, [&](Build_Item item) { return bin_of(objects.centre(item, widest), low, scale) <= best_bin; });
    return middle != range.first && middle != range.last;
}

// The halving split: by centre along the axis of greatest spread, the order of the list
// kept among equal centres.
Build_Item* median_split(const Build_Range& range)
{
    const Bounds bounds = range.bounds();
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (bounds.high[a] - bounds.low[a] > bounds.high[axis] - bounds.low[axis]) axis = a;
    const Build_Objects& objects = *range.objects;
    std::stable_sort(range.first, range.last, [&objects, axis](Build_Item a, Build_Item b) {
        return objects.centre(a, axis) < objects.centre(b, axis);
    });
    return range.first + range.size() / 2;
}

Build_Item* split(const Build_Range& range, int level)
{
    Build_Item* middle = nullptr;
    if (level < SURFACE_SPLIT_LEVELS && surface_split(range, middle)) return middle;
    return median_split(range);
}

// Appends a subtree built apart (its root first) to nodes and releases it; answers the
// root's index.
std::uint32_t append_subtree(std::vector<Slab_Node>& nodes, std::vector<Slab_Node>& subtree)
{
    const auto offset = static_cast<std::uint32_t>(nodes.size());
    for (Slab_Node node : subtree) {
        for (int i = 0; i < node.child_count; ++i)
            if (node.children[i].is_node) node.children[i].index += offset;
        nodes.push_back(node);
    }
    std::vector<Slab_Node>().swap(subtree);
    return offset;
}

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
        Build_Item* const middle = split(range, level);
        Build_Item* const halves[3] = {first, middle, last};
        for (int h = 0; h < 2; ++h) {
            groups[group_count++] = halves[h];
            if (halves[h + 1] - halves[h] > 1)
                groups[group_count++] = split(range.part(halves[h], halves[h + 1]), level + 1);
        }
    }
    groups[group_count] = last;
    Slab_Node node{};
    node.child_count = static_cast<std::uint16_t>(group_count);
    const bool apart = threads > 1 && last - first >= PARALLEL_BUILD_OBJECTS;
    std::vector<Slab_Node> subtrees[MAX_SLAB_CHILDREN];
    std::future<void> builds[MAX_SLAB_CHILDREN];
    for (int g = 0; g < group_count; ++g) {
        const Build_Range part = range.part(groups[g], groups[g + 1]);
        const Slab_Box box = part.size() == 1 ? range.objects->box(*part.first) : part.bounds().node_box();
        for (int axis = 0; axis < 3; ++axis) {
            node.boxes.low[axis][g] = box.low[axis];
            node.boxes.size[axis][g] = box.size[axis];
        }
        if (part.size() == 1) {
            node.children[g] = {*part.first, false};
        } else if (apart) {
            const unsigned share = std::max(1u, threads / static_cast<unsigned>(group_count));
            // Reserved here, so that the thread allocates nothing (a thread's first
            // allocation would give it an arena of its own). A node has at least two
            // children: fewer nodes than objects.
            subtrees[g].reserve(static_cast<std::size_t>(part.size() - 1));
            builds[g] = std::async(std::launch::async | std::launch::deferred,
                                   [&subtree = subtrees[g], part, level, share] {
                                       build_node(subtree, part, level + 2, share);
                                   });
        } else {
            node.children[g] = {build_node(nodes, part, level + 2, threads), true};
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

Slab_Build_Result build_bounding_slabs(std::vector<const Object*> objects, Bounding_Slabs& slabs,
                                       unsigned threads)
{
    slabs = Bounding_Slabs{};
    const std::size_t object_count = objects.size();
    std::vector<Build_Item> items;
    std::vector<Build_Item> scratch;
    try {
        slabs.objects = std::move(objects);
        items.reserve(object_count);
        for (std::size_t i = 0; i < object_count; ++i) {
            const auto index = static_cast<std::uint32_t>(i);
            if (unbounded(box_of(*slabs.objects[i]))) {
                slabs.unbounded.push_back(index);
                continue;
            }
            items.push_back(index);
        }
    } catch (const std::bad_alloc&) {
        slabs = Bounding_Slabs{};
        return Slab_Build_Result::NO_REFERENCE_MEMORY;
    }
    try {
        const Build_Objects build_objects{slabs.objects.data()};
        const Build_Range range{items.data(), items.data() + items.size(), nullptr, &build_objects};
        const Slab_Box root_box = range.bounds().node_box();
        if (range.size() <= 1) {
            // A root of one child or none.
            Slab_Node root{};
            if (range.size() == 1) {
                const Slab_Box box = build_objects.box(items[0]);
                root.child_count = 1;
                root.children[0] = {items[0], false};
                for (int axis = 0; axis < 3; ++axis) {
                    root.boxes.low[axis][0] = box.low[axis];
                    root.boxes.size[axis][0] = box.size[axis];
                }
            }
            slabs.nodes.push_back(root);
        } else {
            // A node has at least two children: fewer nodes than objects.
            slabs.nodes.reserve(items.size() - 1);
            scratch.resize(items.size());
            build_node(slabs.nodes, {range.first, range.last, scratch.data(), &build_objects}, 0, threads);
        }
        for (int axis = 0; axis < 3; ++axis) {
            slabs.root_lanes.low[axis][0] = root_box.low[axis];
            slabs.root_lanes.size[axis][0] = root_box.size[axis];
        }
    } catch (const std::bad_alloc&) {
        slabs = Bounding_Slabs{};
        return Slab_Build_Result::NO_COMPOSITE_MEMORY;
    }
    slabs.reference_count = halving_references(object_count);
    slabs.avx_box_test = processor_has_avx();
    return Slab_Build_Result::BUILT;
}

}  // namespace zorvex
