// Reading transforms: the transform statement (declared in scene/object_statements.h)
// and the transform identifier that the transform modifier names.
#pragma once

#include "base/vectors.h"

namespace zorvex {

// Reads the next token, which must be a transform identifier, and answers its declared
// transform (owned by the declared-value table).
const Transform& read_transform_identifier();

}  // namespace zorvex
