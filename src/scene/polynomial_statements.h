// The statements of the polynomial surfaces: poly, cubic, quartic and torus. Each is
// called by read_object with the statement's keyword read, and reads up to its closing
// brace.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// poly { order, <coefficients> modifiers }: an order of 2 to 15 (its integer part).
std::unique_ptr<Object> read_poly();
// cubic { <20 coefficients> modifiers }
std::unique_ptr<Object> read_cubic();
// quartic { <35 coefficients> modifiers }
std::unique_ptr<Object> read_quartic();
// torus { major radius, minor radius modifiers }: around the y axis.
std::unique_ptr<Object> read_torus();

}  // namespace zorvex
