// The normal pattern: a perturbation of the surface normal used for lighting.
#pragma once

#include <memory>

#include "base/vectors.h"
#include "texture/pattern.h"

namespace zorvex {

// pattern_type values of a normal pattern
constexpr int WAVES_NORMAL = 1;
constexpr int RIPPLES_NORMAL = 2;
constexpr int WRINKLES_NORMAL = 3;
constexpr int BUMPS_NORMAL = 4;
constexpr int DENTS_NORMAL = 5;
constexpr int BUMPY1_NORMAL = 6;
constexpr int BUMPY2_NORMAL = 7;
constexpr int BUMPY3_NORMAL = 8;
constexpr int BUMP_MAP_NORMAL = 9;

struct Normal_Pattern : Pattern {
    double amount = 0.0;  // strength: the number after the type keyword, or bump_size
};

std::unique_ptr<Normal_Pattern> create_normal_pattern();
// Null for null; otherwise every field copied, the transform duplicated, the picture shared.
std::unique_ptr<Normal_Pattern> copy_normal_pattern(const Normal_Pattern* pattern);

// Appends the transform to the pattern's; nothing for a null pattern.
void transform_normal_pattern(Normal_Pattern* pattern, const Transform& t);

// Perturbs the unit normal in place by the pattern at the point: the perturbation is
// added in world directions and the sum normalised (a sum with no usable length leaves
// the normal as it was). The pattern has been post-processed.
void perturb_normal(Vector& normal, const Normal_Pattern& pattern, const Vector& point);

// Run once per normal pattern of an object's texture after its statement: a pattern
// without a type is the report's error ("No normal type given"); otherwise it is marked.
// A null pattern (none) is nothing to do.
Post_Process_Report post_process_normal_pattern(Normal_Pattern* pattern);

}  // namespace zorvex
