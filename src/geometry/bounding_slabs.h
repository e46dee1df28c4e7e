// The automatic bounding hierarchy: boxes of at most four children built top-down over a
// scene's bounded objects by binned surface-area splits, the objects unbounded on every
// axis kept beside it, and the search of a ray through them, nearest box first.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vectors.h"

namespace zorvex {

class Object;
struct Intersection;

constexpr int MAX_SLAB_CHILDREN = 4;
// Entries of one search's queue; entry 0 is not used, so at most 511 boxes wait at once.
constexpr int PRIORITY_QUEUE_SIZE = 512;

// An axis-aligned box: low corner and size, indexed by axis (0 x, 1 y, 2 z); an empty
// box has negative sizes.
struct Slab_Box {
    double low[3];
    double size[3];
};

// A reference to a child in four bytes: a composite node (an index into
// Bounding_Slabs::nodes) or, with the top bit set, an object (an index into
// Bounding_Slabs::objects).
struct Slab_Child {
    static constexpr std::uint32_t OBJECT_BIT = std::uint32_t{1} << 31;
    std::uint32_t packed = 0;

    static Slab_Child node(std::uint32_t index) { return {index}; }
    static Slab_Child object(std::uint32_t index) { return {index | OBJECT_BIT}; }
    bool is_node() const { return !(packed & OBJECT_BIT); }
    std::uint32_t index() const { return packed & ~OBJECT_BIT; }
};

// Up to four boxes stored axis by axis, one lane per box (low[axis][lane]), so that a
// ray is tested against all four side by side; unused lanes are zero.
struct Slab_Lanes {
    double low[3][MAX_SLAB_CHILDREN];
    double size[3][MAX_SLAB_CHILDREN];
};

// One composite node, with the boxes of its children kept in it so that opening the node
// reads one record; child i's box is lane i. An object's lane holds its extent exactly;
// a node's lane holds a box a little wider than its children's, so that no rounding of
// the box test lets a ray enter a child without entering the node, or nearer.
struct Slab_Node {
    Slab_Lanes boxes{};
    Slab_Child children[MAX_SLAB_CHILDREN];
    std::uint16_t child_count = 0;
};

// The hierarchy over one frame's objects, read-only once built. It borrows the objects.
struct Bounding_Slabs {
    std::vector<Slab_Node> nodes;        // the root first, each node before its children
    std::vector<const Object*> objects;  // the objects given to the build, in that order
    // The positions in objects of those unbounded on every axis, in order: every ray
    // enters their boxes first, so they are tested before the tree instead of widening
    // every node.
    std::vector<std::uint32_t> unbounded;
    Slab_Lanes root_lanes{};  // the root's box in lane 0, for the search's first test
    // The references a build of the given objects makes in halving passes (the objects
    // plus one composite node per range of at most four): the figure +MB compares.
    long reference_count = 0;
    // Boxes are tested four at a time with AVX (set by the build where the processor has
    // it), else two at a time with SSE2; both accept the same boxes at the same depths.
    bool avx_box_test = false;
};

// Whether the processor running the program has AVX.
bool processor_has_avx();

// The nearest hit of the ray among the hierarchy's objects: first the unbounded ones in
// order, then the boxes nearest entry first until the nearest box left starts beyond the
// best hit. An object is tested exactly when the entry depth of its own box is not beyond
// the best hit of the objects tested before it; objects whose boxes the ray enters at the
// same depth are tested in list order, and of hits at the same depth the object first in
// the list is kept (as the object list's search keeps it), so the tests made and the hit
// chosen do not depend on how the boxes are grouped. On entry best.depth is the largest depth of interest; a
// nearer hit replaces best and top_object receives the object of the hierarchy that holds
// it (answer 1); otherwise nothing is written (answer 0). A queue overflow ends the run
// with "Priority queue overflow". Raises Statistics.Largest_Slab_Queue to the largest
// queue this search reached.
int intersect_bounding_slabs(const Bounding_Slabs& slabs, const Ray& ray, Intersection& best,
                             const Object*& top_object);

}  // namespace zorvex
