// The statements of the box, the disc, the cone and the cylinder. Each is called by
// read_object with the statement's keyword read, and reads up to its closing brace.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// box { corner, corner modifiers }: the corners in any order.
std::unique_ptr<Object> read_box();
// disc { centre, normal, radius [, hole radius] modifiers }
std::unique_ptr<Object> read_disc();
// cone { apex, apex radius, base, base radius [open] modifiers }
std::unique_ptr<Object> read_cone();
// cylinder { apex, base, radius [open] modifiers }
std::unique_ptr<Object> read_cylinder();

}  // namespace zorvex
