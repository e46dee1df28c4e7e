// The light_source statement.
#pragma once

#include <memory>

namespace zorvex {

class Object;

// Reads light_source { ... } after its keyword: a new light source, or a copy of the
// declared object named first. The result is finished and added by the caller.
std::unique_ptr<Object> read_light_source();

}  // namespace zorvex
