// The object statements of the scene language: read_object, which reads a statement of
// any object kind (see scene/object_kinds.h), object { } or a declared object; and the
// modifiers that follow any object.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// Reads one object statement and returns the new object. When the next token does not
// begin an object statement, the token is pushed back and the result is null.
std::unique_ptr<Object> read_object();

// Called right after a statement's opening brace. If the next token is an object
// identifier: warns that it belongs in an object statement and returns a copy of the
// declared object with the modifiers that follow (up to and including the closing
// brace). Otherwise pushes the token back and returns null.
std::unique_ptr<Object> reuse_declared_object();

// Reads modifiers (transformations, textures, flags, bounds and clips) in any order, then the
// statement's closing brace. A bounded_by list replaces the object's extent with the
// extent of the list's first object.
void read_object_modifiers(Object& object);

}  // namespace zorvex
