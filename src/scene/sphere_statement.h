// The sphere statement of the scene language.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// sphere { centre, radius modifiers }, the keyword just read.
std::unique_ptr<Object> read_sphere();

}  // namespace zorvex
