// Random affine transforms for property checks with fixed seeds.
#pragma once

#include <random>

#include "base/vectors.h"

namespace zorvex {

// A chain of a scaling (sometimes mirrored, never singular), a rotation, a translation
// and a second scaling.
inline Transform random_transform(std::mt19937& generator)
{
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    std::uniform_real_distribution<double> offset(-10.0, 10.0);
    std::uniform_real_distribution<double> factor(0.2, 3.0);
    std::bernoulli_distribution negative(0.2);
    Transform result;
    for (int step = 0; step < 4; step++) {
        Transform t;
        switch (step % 3) {
            case 0:
                compute_scaling_transform(
                    t, Vector{negative(generator) ? -factor(generator) : factor(generator), factor(generator),
                              factor(generator)});
                break;
            case 1:
                compute_rotation_transform(t, Vector{angle(generator), angle(generator), angle(generator)});
                break;
            default:
                compute_translation_transform(
                    t, Vector{offset(generator), offset(generator), offset(generator)});
        }
        compose_transforms(result, t);
    }
    return result;
}

}  // namespace zorvex
