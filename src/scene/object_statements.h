// The object statements of the scene language: shapes, object { }, declared objects and
// the light_source statement's place among them; the modifiers that follow any object;
// the transform statement; and the finishing of a top-level object before it joins the
// frame.
#pragma once

#include <memory>

#include "base/vectors.h"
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

// transform { rotate/scale/translate items ... [transform identifier] }: the composed
// transform, starting from identity.
std::unique_ptr<Transform> read_transform_statement();

// Post-processing of a top-level object (parent null), recursively through compound
// objects: inherited and default textures, the frame's light list, BOTH_SIDES_LIT_FLAG,
// texture post-processing.
void finish_object(Object& object, Object* parent);

// Adds a finished top-level object to Frame.Objects, dissolving an unbounded, unclipped
// union into its children while bounding slabs are in use.
void add_to_frame(std::unique_ptr<Object> object);

}  // namespace zorvex
