// The hierarchy's build: the objects unbounded on every axis set apart, the others
// grouped top-down by binned surface-area splits into nodes of up to four children.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "geometry/bounding_slabs.h"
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

struct Slab_Builder {
    Bounding_Slabs& slabs;
    std::vector<Slab_Box> boxes;       // per object given
    std::vector<double> centres[3];    // box centres per axis, per object given
    std::vector<std::uint32_t> order;  // the positions of the tree's objects

    Bounds bounds_of(const std::uint32_t* first, const std::uint32_t* last) const
    {
        Bounds bounds;
        for (const std::uint32_t* i = first; i != last; ++i) bounds.grow(boxes[*i]);
        return bounds;
    }

    // The surface-area split of a range: the bin boundary, on any axis, that makes the
    // smallest sum of each side's area times its count; the first such on ties. Answers
    // false when the centres do not spread or every object falls on one side.
    bool surface_split(std::uint32_t* first, std::uint32_t* last, std::uint32_t*& middle) const
    {
        double centre_low[3], centre_high[3];
        for (int axis = 0; axis < 3; ++axis) {
            centre_low[axis] = HUGE_EXTENT;
            centre_high[axis] = -HUGE_EXTENT;
            for (const std::uint32_t* i = first; i != last; ++i) {
                centre_low[axis] = std::min(centre_low[axis], centres[axis][*i]);
                centre_high[axis] = std::max(centre_high[axis], centres[axis][*i]);
            }
        }
        double best_cost = std::numeric_limits<double>::infinity();
        int best_axis = -1, best_bin = 0;
        double best_scale = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double spread = centre_high[axis] - centre_low[axis];
            if (!(spread > 0.0) || !std::isfinite(spread)) continue;
            const double scale = SPLIT_BINS / spread;
            Bounds bin_bounds[SPLIT_BINS];
            long bin_count[SPLIT_BINS] = {};
            for (const std::uint32_t* i = first; i != last; ++i) {
                const int bin = bin_of(centres[axis][*i], centre_low[axis], scale);
                bin_bounds[bin].grow(boxes[*i]);
                ++bin_count[bin];
            }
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
            Bounds left;
            long left_count = 0;
            for (int bin = 0; bin < SPLIT_BINS - 1; ++bin) {
                left.grow(bin_bounds[bin]);
                left_count += bin_count[bin];
                if (left_count == 0 || right_count[bin + 1] == 0) continue;
                const double cost =
                    left.half_area() * left_count + right_area[bin + 1] * right_count[bin + 1];
                if (cost < best_cost) {
                    best_cost = cost;
                    best_axis = axis;
                    best_bin = bin;
                    best_scale = scale;
                }
            }
        }
        if (best_axis < 0) return false;
        const std::vector<double>& centre = centres[best_axis];
        const double low = centre_low[best_axis];
        middle = std::stable_partition(
            first, last, [&](std::uint32_t i) { return bin_of(centre[i], low, best_scale) <= best_bin; });
        return middle != first && middle != last;
    }

    static int bin_of(double centre, double low, double scale)
    {
        return std::min(static_cast<int>((centre - low) * scale), SPLIT_BINS - 1);
    }

    // The halving split: by centre along the axis of greatest spread, the order of the
    // list kept among equal centres.
    std::uint32_t* median_split(std::uint32_t* first, std::uint32_t* last) const
    {
        const Bounds bounds = bounds_of(first, last);
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (bounds.high[a] - bounds.low[a] > bounds.high[axis] - bounds.low[axis]) axis = a;
        const std::vector<double>& centre = centres[axis];
        std::stable_sort(first, last,
                         [&](std::uint32_t a, std::uint32_t b) { return centre[a] < centre[b]; });
        return first + (last - first) / 2;
    }

    std::uint32_t* split(std::uint32_t* first, std::uint32_t* last, int level) const
    {
        std::uint32_t* middle = nullptr;
        if (level < SURFACE_SPLIT_LEVELS && surface_split(first, last, middle)) return middle;
        return median_split(first, last);
    }

    // Makes the node over the range (at least two objects) and its descendants; answers
    // its index.
    std::uint32_t build_node(std::uint32_t* first, std::uint32_t* last, int level)
    {
        const auto index = static_cast<std::uint32_t>(slabs.nodes.size());
        slabs.nodes.emplace_back();
        std::uint32_t* groups[MAX_SLAB_CHILDREN + 1];
        int group_count = 0;
        if (last - first <= MAX_SLAB_CHILDREN) {
            for (std::uint32_t* i = first; i != last; ++i) groups[group_count++] = i;
        } else {
            // Two levels of halves: up to four groups.
            std::uint32_t* middle = split(first, last, level);
            const std::uint32_t* halves[3] = {first, middle, last};
            for (int h = 0; h < 2; ++h) {
                std::uint32_t* begin = const_cast<std::uint32_t*>(halves[h]);
                std::uint32_t* end = const_cast<std::uint32_t*>(halves[h + 1]);
                groups[group_count++] = begin;
                if (end - begin > 1) groups[group_count++] = split(begin, end, level + 1);
            }
        }
        groups[group_count] = last;
        Slab_Lanes lanes{};
        Slab_Child children[MAX_SLAB_CHILDREN];
        for (int g = 0; g < group_count; ++g) {
            std::uint32_t* begin = groups[g];
            std::uint32_t* end = groups[g + 1];
            const Slab_Box box = end - begin == 1 ? boxes[*begin] : bounds_of(begin, end).node_box();
            children[g] = end - begin == 1 ? Slab_Child{*begin, false}
                                           : Slab_Child{build_node(begin, end, level + 2), true};
            for (int axis = 0; axis < 3; ++axis) {
                lanes.low[axis][g] = box.low[axis];
                lanes.size[axis][g] = box.size[axis];
            }
        }
        Slab_Node& node = slabs.nodes[index];
        node.boxes = lanes;
        std::copy(children, children + group_count, node.children);
        node.child_count = static_cast<std::uint16_t>(group_count);
        return index;
    }
};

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

Slab_Build_Result build_bounding_slabs(const std::vector<const Object*>& objects, Bounding_Slabs& slabs)
{
    slabs = Bounding_Slabs{};
    Slab_Builder builder{slabs, {}, {}, {}};
    try {
        slabs.objects = objects;
        const std::size_t n = objects.size();
        builder.boxes.resize(n);
        for (auto& centre : builder.centres) centre.resize(n);
        builder.order.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Slab_Box box = box_of(*objects[i]);
            builder.boxes[i] = box;
            for (int axis = 0; axis < 3; ++axis)
                builder.centres[axis][i] = box.low[axis] + box.size[axis] / 2;
            auto& list = unbounded(box) ? slabs.unbounded : builder.order;
            list.push_back(static_cast<std::uint32_t>(i));
        }
    } catch (const std::bad_alloc&) {
        slabs = Bounding_Slabs{};
        return Slab_Build_Result::NO_REFERENCE_MEMORY;
    }
    try {
        std::uint32_t* first = builder.order.data();
        std::uint32_t* last = first + builder.order.size();
        if (last - first <= 1) {
            // A root of one child or none.
            Slab_Node root{};
            if (last != first) {
                root.child_count = 1;
                root.children[0] = {*first, false};
                for (int axis = 0; axis < 3; ++axis) {
                    root.boxes.low[axis][0] = builder.boxes[*first].low[axis];
                    root.boxes.size[axis][0] = builder.boxes[*first].size[axis];
                }
            }
            slabs.nodes.push_back(root);
        } else {
            builder.build_node(first, last, 0);
        }
        const Slab_Box root_box = builder.bounds_of(first, last).node_box();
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
