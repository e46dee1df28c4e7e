// The blob statement of the scene language.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// blob { items modifiers }, the keyword just read. Items in any order until another
// token: threshold float (default 1.0) and component strength, radius, centre.
std::unique_ptr<Object> read_blob();

}  // namespace zorvex
