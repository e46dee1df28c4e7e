// The plane statement of the scene language.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// plane { normal, distance modifiers }, the keyword just read: the points P with
// normal . P = distance once the normal is made unit length. A normal of no length (or
// with a component that is not a finite number) stops the run with "Plane normal must
// have a non-zero length".
std::unique_ptr<Object> read_plane();

}  // namespace zorvex
