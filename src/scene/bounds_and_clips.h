// The bounded_by and clipped_by modifiers. An object's bounds and clips may be linked
// into one shared list (bounded_by { clipped_by } or the reverse); further bounds or
// clips are then refused.
#pragma once

#include "geometry/object_model.h"

namespace zorvex {

// Each reads its braced modifier after the keyword.
void read_bounded_by(Object& object);
void read_clipped_by(Object& object);

}  // namespace zorvex
