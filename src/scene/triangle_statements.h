// The triangle and smooth_triangle statements of the scene language.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// triangle { vertex, vertex, vertex modifiers }, the keyword just read. A triangle whose
// vertices span no plane is reported with its line on the output stream and stays in
// the scene, never hit.
std::unique_ptr<Object> read_triangle();

// smooth_triangle { vertex, normal, vertex, normal, vertex, normal modifiers }, the
// keyword just read. Each normal at least DEGENERATE_LENGTH long is normalised; a
// shorter one, or vertices that span no plane, are reported like a triangle's. A
// smooth triangle with a short normal is still hit.
std::unique_ptr<Object> read_smooth_triangle();

}  // namespace zorvex
