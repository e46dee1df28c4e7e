// The finishing of a top-level object before it joins the frame, and its joining.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// Post-processing of a top-level object (parent null), recursively through compound
// objects: inherited and default textures, the frame's light list, BOTH_SIDES_LIT_FLAG,
// texture post-processing.
void finish_object(Object& object, Object* parent);

// Adds a finished top-level object to Frame.Objects, dissolving an unbounded, unclipped
// union into its children while bounding slabs are in use.
void add_to_frame(std::unique_ptr<Object> object);

}  // namespace zorvex
