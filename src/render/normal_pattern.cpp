/*
 * Creates, copies and moves normal patterns. Translation, rotation and scaling each build a
 * transform and hand it to transform_normal_pattern, so they share one path to the pattern.
 */
#include "render/normal_pattern.h"

namespace zorvex {

std::unique_ptr<Normal_Pattern> create_normal_pattern()
{
    return std::make_unique<Normal_Pattern>();
}

std::unique_ptr<Normal_Pattern> copy_normal_pattern(const Normal_Pattern* pattern)
{
    // A null pattern copies to null, so a caller need not test first.
    if (pattern == nullptr) {
        return nullptr;
    }
    auto copy = create_normal_pattern();
    copy_pattern_header(*copy, *pattern);
    // The amount is assigned separately, after the call that takes both patterns.
    copy->amount = pattern->amount;
    return copy;
}

void translate_normal_pattern(Normal_Pattern* pattern, const Vector& offset)
{
    Transform t;
    compute_translation_transform(t, offset);
    transform_normal_pattern(pattern, t);
}

void rotate_normal_pattern(Normal_Pattern* pattern, const Vector& angles)
{
    Transform t;
    compute_rotation_transform(t, angles);
    transform_normal_pattern(pattern, t);
}

void scale_normal_pattern(Normal_Pattern* pattern, const Vector& factors)
{
    Transform t;
    compute_scaling_transform(t, factors);
    transform_normal_pattern(pattern, t);
}

void transform_normal_pattern(Normal_Pattern* pattern, const Transform& t)
{
    // This one check also lets translate, rotate and scale accept a null pattern.
    if (pattern != nullptr) {
        transform_pattern(*pattern, t);
    }
}

void post_process_normal_pattern(Normal_Pattern*) {}

}  // namespace zorvex
