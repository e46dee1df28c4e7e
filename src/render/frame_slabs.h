// The bounding hierarchy over the frame's objects: built once after parsing, then used
// by the primary and shadow rays in place of the object list.
#pragma once

#include "geometry/bounding_slabs_build.h"

namespace zorvex {

// Builds Frame.Slabs over Frame.Objects in list order (front to back): a light source
// stands in by its looks_like object, a light without one is left out, and every other
// object stands for itself. Built on the given number of threads (the tree is the same
// for every count).
Slab_Build_Result build_frame_slabs(unsigned threads);

// Whether rays search the hierarchy: the render settings' bounding_slabs is on (the
// driver turns +MB off when the build made fewer references than the threshold) and it
// was built.
bool frame_uses_slabs();

}  // namespace zorvex
