// The CSG statements: union, merge, intersection, difference and composite.
#pragma once

#include <memory>

namespace zorvex {

class Object;

// Reads a CSG statement after its keyword (the current token, one of the five): its
// children, then its modifiers and closing brace. A composite warns and is read as a
// union; a difference is an intersection whose children after the first are inverted.
// A declared object named first yields a copy of it instead.
std::unique_ptr<Object> read_csg_statement();

}  // namespace zorvex
