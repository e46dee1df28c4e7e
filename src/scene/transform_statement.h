// Reading transforms: the transform statement and the transform identifier that the
// transform modifier names.
#pragma once

#include <memory>

#include "base/vectors.h"

namespace zorvex {

// transform { rotate/scale/translate items ... [transform identifier] }: the composed
// transform, starting from identity.
std::unique_ptr<Transform> read_transform_statement();

// Reads the next token, which must be a transform identifier, and answers its declared
// transform (owned by the declared-value table).
const Transform& read_transform_identifier();

// Rotate, scale, translate and transform: the tokens read_transformation takes. Callers
// test this first, so that the 256-byte transform is made only for a real step.
bool is_transformation_token(int kind);

// When the current token is rotate, scale, translate or transform, reads its value
// (a vector, a scale vector or a transform identifier), sets step to that transform and
// answers true; any other token is left current and the answer is false.
bool read_transformation(Transform& step);

}  // namespace zorvex
