#include "texture/normal_pattern.h"

namespace zorvex {

std::unique_ptr<Normal_Pattern> create_normal_pattern()
{
    return std::make_unique<Normal_Pattern>();
}

std::unique_ptr<Normal_Pattern> copy_normal_pattern(const Normal_Pattern* pattern)
{
    if (pattern == nullptr) {
        return nullptr;
    }
    auto copy = create_normal_pattern();
    copy_pattern_header(*copy, *pattern);
    copy->amount = pattern->amount;
    return copy;
}

void transform_normal_pattern(Normal_Pattern* pattern, const Transform& t)
{
    if (pattern != nullptr) {
        transform_pattern(*pattern, t);
    }
}

void post_process_normal_pattern(Normal_Pattern*) {}

// Normal perturbation replaces this stand-in, which leaves the normal as it is.
void perturb_normal(Vector&, const Normal_Pattern&, const Vector&) {}

}  // namespace zorvex
