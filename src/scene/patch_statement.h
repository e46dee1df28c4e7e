// The bicubic_patch statement of the scene language.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// bicubic_patch { items [,] 16 points modifiers }, the keyword just read. The items, in
// any order: type n (0 or 1; above 1 is type 1 with a warning), flatness f, u_steps n,
// v_steps n (each at most MAX_PATCH_STEPS). The older form without keywords (type
// [flatness] u_steps v_steps) is read with a warning. The points come in rows of four
// along v, the rows along u.
std::unique_ptr<Object> read_bicubic_patch();

}  // namespace zorvex
