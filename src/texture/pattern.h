// The pattern header that pigments and normal patterns share: pattern type, turbulence,
// colour-map frequency and phase, picture and pattern-space transform.
#pragma once

#include <memory>

#include "base/vectors.h"
#include "imagefile/picture.h"

namespace zorvex {

// pattern_flags bits
constexpr int TURBULENCE_FLAG = 4;      // turbulence is not zero
constexpr int POST_PROCESSED_FLAG = 8;  // post-processing done

struct Pattern {
    int pattern_type = 0;  // 0: none yet; the numbers are given by Pigment and Normal_Pattern
    int octaves = 6;
    int pattern_flags = 0;
    Vector turbulence;    // amount per axis
    double omega = 0.5;   // amplitude factor per octave
    double lambda = 2.0;  // frequency factor per octave
    double frequency = 1.0;
    double phase = 0.0;
    std::shared_ptr<Picture> picture;      // shared with every copy
    std::unique_ptr<Transform> transform;  // pattern space; null for none
};

// Copies every header field into `to`, duplicating the transform and sharing the picture.
void copy_pattern_header(Pattern& to, const Pattern& from);
// Appends t to the pattern's transform, creating an identity transform first if missing.
void transform_pattern(Pattern& pattern, const Transform& t);

}  // namespace zorvex
