// The elementary moves as general transforms, for the kinds that carry a move, turn or
// scaling in their transform.
#pragma once

#include "base/vectors.h"

namespace zorvex {

inline Transform translation(const Vector& offset)
{
    Transform t;
    compute_translation_transform(t, offset);
    return t;
}

// Degrees about x, then y, then z.
inline Transform rotation(const Vector& angles)
{
    Transform t;
    compute_rotation_transform(t, angles);
    return t;
}

inline Transform scaling(const Vector& factors)
{
    Transform t;
    compute_scaling_transform(t, factors);
    return t;
}

}  // namespace zorvex
