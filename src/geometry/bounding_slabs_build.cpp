#include "geometry/bounding_slabs_build.h"

#include <emmintrin.h>
#include <xmmintrin.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <new>

#include "base/parallel_parts.h"
#include "geometry/object_model.h"

namespace zorvex {

namespace {

// Centre positions of a range are sorted into this many bins along one axis for a split.
constexpr int SPLIT_BINS = 16;
// Ranges this many levels down are halved at the median: a chain of lopsided splits
// cannot make the tree (and so a search's queue) arbitrarily deep.
constexpr int SURFACE_SPLIT_LEVELS = 40;
// Ranges of at least this many objects are binned into two sets of bins in turn.
constexpr long TWO_BIN_SETS_OBJECTS = 64;
// A node's box is wider than its children's by this share of its coordinates' size, far
// more than the box test's rounding: a ray that enters a child enters the node, nearer.
constexpr double NODE_WIDENING = 1e-9;
// The objects of a range this small have their boxes asked for ahead of the leaves.
constexpr long PREFETCH_OBJECTS = 16;
// Ranges of at least this many objects have their subtrees built on threads of their own.
constexpr long PARALLEL_BUILD_OBJECTS = 50000;
// Ranges of at least this many objects (and the object list) are binned (read) in parts
// on several threads.
constexpr long PARALLEL_PASS_OBJECTS = 1L << 16;

// The nearest float below or above the value (an infinity past the float range or for
// NaN, so that the float box still holds the value's).
float float_down(double value)
{
    if (!(value >= -FLT_MAX)) return -INFINITY;
    if (value > FLT_MAX) return FLT_MAX;
    const auto f = static_cast<float>(value);
    return static_cast<double>(f) > value ? std::nextafter(f, -INFINITY) : f;
}
float float_up(double value)
{
    if (!(value <= FLT_MAX)) return INFINITY;
    if (value < -FLT_MAX) return -FLT_MAX;
    const auto f = static_cast<float>(value);
    return static_cast<double>(f) < value ? std::nextafter(f, INFINITY) : f;
}

// An object of the tree while it is built: its box rounded outward to floats and its
// position in the build's object list, 32 bytes that the passes over a range read in
// order instead of visiting the objects, which lie apart in memory. Lane 3 of low holds
// the position's bits; lane 3 of high is zero.
struct Build_Ref {
    __m128 low;
    __m128 high;

    std::uint32_t object() const
    {
        return static_cast<std::uint32_t>(
            _mm_cvtsi128_si32(_mm_castps_si128(_mm_shuffle_ps(low, low, 0xFF))));
    }
    // The box's centre, its corners held to the float range so that it is finite.
    __m128 centre() const
    {
        const __m128 largest = _mm_set1_ps(FLT_MAX);
        const __m128 smallest = _mm_set1_ps(-FLT_MAX);
        const __m128 l = _mm_min_ps(_mm_max_ps(low, smallest), largest);
        const __m128 h = _mm_min_ps(_mm_max_ps(high, smallest), largest);
        return _mm_add_ps(_mm_mul_ps(l, _mm_set1_ps(0.5f)), _mm_mul_ps(h, _mm_set1_ps(0.5f)));
    }
};

float lane(__m128 values, int axis)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, values);
    return lanes[axis];
}

// A box as its low and high corners (lanes 0 to 2), grown box by box; it starts empty.
struct Bounds {
    __m128 low = _mm_set1_ps(INFINITY);
    __m128 high = _mm_set1_ps(-INFINITY);

    void grow(__m128 box_low, __m128 box_high)
    {
        low = _mm_min_ps(low, box_low);
        high = _mm_max_ps(high, box_high);
    }
    void grow(const Build_Ref& ref) { grow(ref.low, ref.high); }
    void grow(const Bounds& other) { grow(other.low, other.high); }
    void grow_point(__m128 point) { grow(point, point); }
    double extent(int axis) const { return double{lane(high, axis)} - lane(low, axis); }
    // Half the surface area (xy + yz + zx, in floats) of a box that is not empty.
    float half_area() const
    {
        const __m128 size = _mm_sub_ps(high, low);
        const __m128 products = _mm_mul_ps(size, _mm_shuffle_ps(size, size, _MM_SHUFFLE(3, 0, 2, 1)));
        return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(products, _mm_shuffle_ps(products, products, 1)),
                                        _mm_movehl_ps(products, products)));
    }
    // The axis along which the box is widest (the first such).
    int widest_axis() const
    {
        int widest = 0;
        for (int axis = 1; axis < 3; ++axis)
            if (extent(axis) > extent(widest)) widest = axis;
        return widest;
    }
    // Sets lane `lane` of the boxes to this box widened by NODE_WIDENING; an empty box
    // stays empty.
    void set_node_lane(Slab_Lanes& boxes, int lane_index) const
    {
        for (int axis = 0; axis < 3; ++axis) {
            const double l = lane(low, axis), h = lane(high, axis);
            const double pad = h < l ? 0.0 : NODE_WIDENING * std::max(std::fabs(l), std::fabs(h));
            boxes.low[axis][lane_index] = l - pad;
            boxes.size[axis][lane_index] = (h + pad) - (l - pad);
        }
    }
};

void set_object_lane(Slab_Lanes& boxes, int lane, const Object& object)
{
    const double low[3] = {object.extent_low.x, object.extent_low.y, object.extent_low.z};
    const double size[3] = {object.extent_size.x, object.extent_size.y, object.extent_size.z};
    for (int axis = 0; axis < 3; ++axis) {
        boxes.low[axis][lane] = low[axis];
        boxes.size[axis][lane] = size[axis];
    }
}

// A range of the build's references with the box around them and the box around their
// centres (as Build_Ref::centre gives them).
struct Build_Range {
    Build_Ref* first = nullptr;
    Build_Ref* last = nullptr;
    Bounds box;
    Bounds centres;

    long size() const { return last - first; }
};

// The bins of one axis: each bin's box and count.
struct Bins {
    Bounds box[SPLIT_BINS];
    long count[SPLIT_BINS] = {};

    void add(const Bins& other)
    {
        for (int bin = 0; bin < SPLIT_BINS; ++bin) {
            box[bin].grow(other.box[bin]);
            count[bin] += other.count[bin];
        }
    }
};

// Axis lane of the values, for an axis known when compiled.
template <int Axis>
float axis_lane(__m128 values)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(values, values, Axis));
}

// Where centres fall among the bins along one axis.
template <int Axis>
struct Binning {
    float low;
    float scale;

    int bin_of(const Build_Ref& ref) const
    {
        // The processor's conversion gives 0x80000000 for a place past the int range (an
        // infinite one, from a span of the whole float range), which as unsigned falls in
        // the last bin too.
        const float place = (axis_lane<Axis>(ref.centre()) - low) * scale;
        const auto whole = static_cast<unsigned>(_mm_cvttss_si32(_mm_set_ss(place)));
        return static_cast<int>(std::min(whole, static_cast<unsigned>(SPLIT_BINS - 1)));
    }
    void add(Bins& bins, const Build_Ref& ref) const
    {
        const int bin = bin_of(ref);
        bins.box[bin].grow(ref);
        ++bins.count[bin];
    }
    // Neighbours often fall in the same bin: a long range is binned into two sets in
    // turn, merged at the end, so that each bin's update need not wait on the last.
    void fill(Bins& bins, const Build_Ref* first, const Build_Ref* last) const
    {
        if (last - first >= TWO_BIN_SETS_OBJECTS) {
            Bins other;
            for (; last - first >= 2; first += 2) {
                add(bins, first[0]);
                add(other, first[1]);
            }
            bins.add(other);
        }
        for (; first != last; ++first) add(bins, *first);
    }
};

// Moves the references for which on_left answers true before the others (in no kept
// order, but the same for the same input) and records the boxes of each side's
// centres; answers the first reference of the right side.
template <class On_Left>
Build_Ref* partition(Build_Ref* first, Build_Ref* last, On_Left on_left, Bounds& left_centres,
                     Bounds& right_centres)
{
    // Grown in locals, which stay in registers, and stored at the end.
    Bounds left = left_centres, right = right_centres;
    for (;;) {
        while (first != last && on_left(*first)) left.grow_point((first++)->centre());
        while (first != last && !on_left(*(last - 1))) right.grow_point((--last)->centre());
        if (first == last) break;
        std::swap(*first, *(last - 1));
    }
    left_centres = left;
    right_centres = right;
    return first;
}

// Bounds of a part's boxes and centres, by one pass.
void measure(Build_Range& range)
{
    Bounds box, centres;  // locals, which stay in registers
    for (const Build_Ref* ref = range.first; ref != range.last; ++ref) {
        box.grow(*ref);
        centres.grow_point(ref->centre());
    }
    range.box = box;
    range.centres = centres;
}

// The surface-area split of a range into left and right: the bin boundary along the
// axis its centres spread furthest on that makes the smallest sum of each side's area
// times its count; the first such on ties. Answers false when the centres do not spread
// or every object falls on one side.
template <int Axis>
bool surface_split_along(const Build_Range& range, unsigned threads, Build_Range& left, Build_Range& right)
{
    const double extent = range.centres.extent(Axis);
    const double scale = SPLIT_BINS / extent;
    if (!(extent > 0.0 && scale <= FLT_MAX)) return false;  // no spread, or too little for floats
    const Binning<Axis> binning{lane(range.centres.low, Axis), static_cast<float>(scale)};
    Bins bins;
    if (threads > 1 && range.size() >= PARALLEL_PASS_OBJECTS) {
        Bins parts[MAX_PARALLEL_PARTS];
        run_in_parts(range.first, range.last, threads,
                     [&](const Build_Ref* first, const Build_Ref* last, unsigned p) {
                         binning.fill(parts[p], first, last);
                     });
        for (unsigned p = 0; p < std::min(threads, MAX_PARALLEL_PARTS); ++p) bins.add(parts[p]);
    } else {
        binning.fill(bins, range.first, range.last);
    }
    float right_area[SPLIT_BINS];
    long right_count[SPLIT_BINS];
    Bounds right_box[SPLIT_BINS];
    Bounds grown;
    long count = 0;
    for (int bin = SPLIT_BINS - 1; bin > 0; --bin) {
        grown.grow(bins.box[bin]);
        count += bins.count[bin];
        right_box[bin] = grown;
        right_area[bin] = grown.half_area();
        right_count[bin] = count;
    }
    float best_cost = std::numeric_limits<float>::infinity();
    int best_bin = -1;
    Bounds left_box, best_left;
    long left_count = 0;
    for (int bin = 0; bin < SPLIT_BINS - 1; ++bin) {
        left_box.grow(bins.box[bin]);
        left_count += bins.count[bin];
        if (left_count == 0 || right_count[bin + 1] == 0) continue;
        const float cost = left_box.half_area() * static_cast<float>(left_count) +
                           right_area[bin + 1] * static_cast<float>(right_count[bin + 1]);
        if (cost < best_cost) {
            best_cost = cost;
            best_bin = bin;
            best_left = left_box;
        }
    }
    if (best_bin < 0) return false;
    left = right = Build_Range{};
    Build_Ref* const middle = partition(
        range.first, range.last, [&](const Build_Ref& ref) { return binning.bin_of(ref) <= best_bin; },
        left.centres, right.centres);
    left.first = range.first;
    left.last = right.first = middle;
    right.last = range.last;
    left.box = best_left;
    right.box = right_box[best_bin + 1];
    return true;
}

bool surface_split(const Build_Range& range, unsigned threads, Build_Range& left, Build_Range& right)
{
    switch (range.centres.widest_axis()) {
        case 0:
            return surface_split_along<0>(range, threads, left, right);
        case 1:
            return surface_split_along<1>(range, threads, left, right);
        default:
            return surface_split_along<2>(range, threads, left, right);
    }
}

// The halving split: at the median centre along the axis of greatest centre spread.
void median_split(const Build_Range& range, Build_Range& left, Build_Range& right)
{
    const int axis = range.centres.widest_axis();
    Build_Ref* const middle = range.first + range.size() / 2;
    std::nth_element(range.first, middle, range.last, [axis](const Build_Ref& a, const Build_Ref& b) {
        const float ca = lane(a.centre(), axis), cb = lane(b.centre(), axis);
        return ca < cb || (ca == cb && a.object() < b.object());
    });
    left.first = range.first;
    left.last = right.first = middle;
    right.last = range.last;
    measure(left);
    measure(right);
}

void split(const Build_Range& range, int level, unsigned threads, Build_Range& left, Build_Range& right)
{
    if (level < SURFACE_SPLIT_LEVELS && surface_split(range, threads, left, right)) return;
    median_split(range, left, right);
}

// Appends a subtree built apart (its root first) to nodes and releases it; answers the
// root's index.
std::uint32_t append_subtree(std::vector<Slab_Node>& nodes, std::vector<Slab_Node>& subtree)
{
    const auto offset = static_cast<std::uint32_t>(nodes.size());
    for (Slab_Node node : subtree) {
        for (int i = 0; i < node.child_count; ++i)
            if (node.children[i].is_node())
                node.children[i] = Slab_Child::node(node.children[i].index() + offset);
        nodes.push_back(node);
    }
    std::vector<Slab_Node>().swap(subtree);
    return offset;
}

// The build's object list and the nodes it makes.
struct Builder {
    const Object* const* objects;

    // Asks for the cache lines of the range's objects' boxes, which its leaves will read:
    // the objects lie apart in memory, so the leaves would otherwise wait on each.
    void prefetch_boxes(const Build_Range& range) const
    {
        for (const Build_Ref* ref = range.first; ref != range.last; ++ref) {
            const Object& object = *objects[ref->object()];
            __builtin_prefetch(&object.extent_low);
            __builtin_prefetch(&object.extent_size.z);
        }
    }

    // Makes the node over the range (at least two objects) and its descendants in nodes,
    // the node first and each subtree after it in turn; answers the node's index. With
    // more than one thread, the subtrees of a large range are built at the same time,
    // each apart, and appended in order: the same nodes in the same order as on one
    // thread.
    std::uint32_t build_node(std::vector<Slab_Node>& nodes, const Build_Range& range, int level,
                             unsigned threads) const
    {
        const auto index = static_cast<std::uint32_t>(nodes.size());
        nodes.emplace_back();
        Slab_Node node{};
        if (range.size() <= PREFETCH_OBJECTS) prefetch_boxes(range);
        if (range.size() <= MAX_SLAB_CHILDREN) {
            for (const Build_Ref* ref = range.first; ref != range.last; ++ref) {
                const int lane = node.child_count++;
                node.children[lane] = Slab_Child::object(ref->object());
                set_object_lane(node.boxes, lane, *objects[ref->object()]);
            }
            nodes[index] = node;
            return index;
        }
        // Two levels of halves: up to four groups.
        Build_Range groups[MAX_SLAB_CHILDREN];
        int group_count = 0;
        Build_Range halves[2];
        split(range, level, threads, halves[0], halves[1]);
        // A half of more than four is split again; one of two gives its objects as
        // children; one of one, three or four is a child of its own (a leaf of up to
        // four, which holds as many objects in fewer nodes than splitting it would).
        for (const Build_Range& half : halves) {
            if (half.size() > MAX_SLAB_CHILDREN) {
                split(half, level + 1, threads, groups[group_count], groups[group_count + 1]);
                group_count += 2;
            } else if (half.size() == 2) {
                for (Build_Ref* ref = half.first; ref != half.last; ++ref) {
                    groups[group_count].first = ref;
                    groups[group_count++].last = ref + 1;
                }
            } else {
                groups[group_count++] = half;
            }
        }
        node.child_count = static_cast<std::uint16_t>(group_count);
        const bool apart = threads > 1 && range.size() >= PARALLEL_BUILD_OBJECTS;
        std::vector<Slab_Node> subtrees[MAX_SLAB_CHILDREN];
        std::future<void> builds[MAX_SLAB_CHILDREN];
        for (int g = 0; g < group_count; ++g) {
            const Build_Range& part = groups[g];
            if (part.size() == 1) {
                node.children[g] = Slab_Child::object(part.first->object());
                set_object_lane(node.boxes, g, *objects[part.first->object()]);
                continue;
            }
            part.box.set_node_lane(node.boxes, g);
            if (apart) {
                const unsigned share = std::max(1u, threads / static_cast<unsigned>(group_count));
                // Reserved here, so that the thread allocates nothing (a thread's first
                // allocation would give it an arena of its own). A node has at least two
                // children: fewer nodes than objects.
                subtrees[g].reserve(static_cast<std::size_t>(part.size() - 1));
                builds[g] = std::async(std::launch::async | std::launch::deferred,
                                       [this, &subtree = subtrees[g], &part, level, share] {
                                           build_node(subtree, part, level + 2, share);
                                       });
            } else {
                node.children[g] = Slab_Child::node(build_node(nodes, part, level + 2, threads));
            }
        }
        if (apart) {
            for (int g = 0; g < group_count; ++g) {
                if (!builds[g].valid()) continue;
                builds[g].get();  // rethrows a failure of that build
                node.children[g] = Slab_Child::node(append_subtree(nodes, subtrees[g]));
            }
        }
        nodes[index] = node;
        return index;
    }
};

// An object's box covers every point: every ray enters it before any finite box.
bool unbounded(const Object& object)
{
    const double low[3] = {object.extent_low.x, object.extent_low.y, object.extent_low.z};
    const double size[3] = {object.extent_size.x, object.extent_size.y, object.extent_size.z};
    for (int axis = 0; axis < 3; ++axis)
        if (!(low[axis] <= -HUGE_EXTENT / 2 && low[axis] + size[axis] >= HUGE_EXTENT / 2)) return false;
    return true;
}

constexpr std::uint32_t NO_OBJECT = ~std::uint32_t{0};

// The reference of an object, or one with no object (NO_OBJECT) when the object is
// unbounded.
Build_Ref reference_of(const Object& object, std::uint32_t position)
{
    if (unbounded(object)) position = NO_OBJECT;
    const double low[3] = {object.extent_low.x, object.extent_low.y, object.extent_low.z};
    const double size[3] = {object.extent_size.x, object.extent_size.y, object.extent_size.z};
    alignas(16) float lows[4], highs[4];
    for (int axis = 0; axis < 3; ++axis) {
        lows[axis] = float_down(low[axis]);
        highs[axis] = float_up(low[axis] + size[axis]);
    }
    highs[3] = 0.0f;
    std::memcpy(&lows[3], &position, sizeof position);
    return {_mm_load_ps(lows), _mm_load_ps(highs)};
}

// The references of the bounded objects in list order, read on up to `threads` threads;
// the positions of the unbounded ones go to `unbounded` in order.
void make_references(const std::vector<const Object*>& objects, std::vector<Build_Ref>& refs,
                     std::vector<std::uint32_t>& unbounded, unsigned threads)
{
    refs.resize(objects.size());
    auto read = [&](Build_Ref* first, Build_Ref* last, unsigned) {
        for (Build_Ref* ref = first; ref != last; ++ref) {
            const auto position = static_cast<std::uint32_t>(ref - refs.data());
            *ref = reference_of(*objects[position], position);
        }
    };
    if (threads > 1 && static_cast<long>(objects.size()) >= PARALLEL_PASS_OBJECTS)
        run_in_parts(refs.data(), refs.data() + refs.size(), threads, read);
    else
        read(refs.data(), refs.data() + refs.size(), 0);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (refs[i].object() == NO_OBJECT)
            unbounded.push_back(static_cast<std::uint32_t>(i));
        else
            refs[kept++] = refs[i];
    }
    refs.resize(kept);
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
    std::vector<Build_Ref> refs;
    try {
        slabs.objects = std::move(objects);
        make_references(slabs.objects, refs, slabs.unbounded, threads);
    } catch (const std::bad_alloc&) {
        slabs = Bounding_Slabs{};
        return Slab_Build_Result::NO_REFERENCE_MEMORY;
    }
    try {
        Build_Range range;
        range.first = refs.data();
        range.last = refs.data() + refs.size();
        measure(range);
        const Builder builder{slabs.objects.data()};
        if (range.size() <= 1) {
            // A root of one child or none.
            Slab_Node root{};
            if (range.size() == 1) {
                root.child_count = 1;
                root.children[0] = Slab_Child::object(refs[0].object());
                set_object_lane(root.boxes, 0, *slabs.objects[refs[0].object()]);
            }
            slabs.nodes.push_back(root);
        } else {
            // A node has at least two children: fewer nodes than objects.
            slabs.nodes.reserve(refs.size() - 1);
            builder.build_node(slabs.nodes, range, 0, threads);
        }
        range.box.set_node_lane(slabs.root_lanes, 0);
    } catch (const std::bad_alloc&) {
        slabs = Bounding_Slabs{};
        return Slab_Build_Result::NO_COMPOSITE_MEMORY;
    }
    slabs.reference_count = halving_references(object_count);
    slabs.avx_box_test = processor_has_avx();
    return Slab_Build_Result::BUILT;
}

}  // namespace zorvex
