// The hierarchy's build: the objects unbounded on every axis set apart, the others
// grouped top-down by binned surface-area splits into nodes of up to four children.
#pragma once

#include <vector>

#include "geometry/bounding_slabs.h"

namespace zorvex {

// What a build can run into: no memory for its reference array, or for a composite node.
enum class Slab_Build_Result { BUILT, NO_REFERENCE_MEMORY, NO_COMPOSITE_MEMORY };

// Builds the hierarchy over the objects (each standing for itself with its extent) on up
// to `threads` threads, keeping the list as slabs.objects: the same tree for the same
// list on every machine and for every thread count. An empty list gives a root with no children, which no ray
// enters.
Slab_Build_Result build_bounding_slabs(std::vector<const Object*> objects, Bounding_Slabs& slabs,
                                       unsigned threads = 1);

}  // namespace zorvex
