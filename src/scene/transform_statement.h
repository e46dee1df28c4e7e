// Reading transforms: the transform statement (declared in scene/object_statements.h)
// and the transform identifier that the transform modifier names.
#pragma once

#include "base/vectors.h"

namespace zorvex {

// Reads the next token, which must be a transform identifier, and answers its declared
// transform (owned by the declared-value table).
const Transform& read_transform_identifier();

// When the current token is rotate, scale, translate or transform, reads its value
// (a vector, a scale vector or a transform identifier), sets step to that transform and
// answers true; any other token is left current and the answer is false.
bool read_transformation(Transform& step);

}  // namespace zorvex
