// The pattern header that pigments and normal patterns share: pattern type, turbulence,
// colour-map frequency and phase, picture and pattern-space transform; and the steps
// both kinds take before they evaluate a pattern at a point.
#pragma once

#include <memory>

#include "base/pooled_memory.h"
#include "base/vectors.h"
#include "imagefile/picture.h"

namespace zorvex {

// pattern_flags bits
constexpr int TURBULENCE_FLAG = 4;      // turbulence is not zero
constexpr int POST_PROCESSED_FLAG = 8;  // post-processing done

// Pattern coordinates are limited to this size (a point beyond it is evaluated as if
// there), which keeps every pattern formula finite.
constexpr double MAX_PATTERN_COORDINATE = 1e17;

struct Pattern {
    // Pigments and normal patterns come from the pools of their size
    // (base/pooled_memory.h); each is freed as its own type.
    static void* operator new(std::size_t size) { return allocate_pooled_memory(size); }
    static void operator delete(void* memory, std::size_t size) { free_pooled_memory(memory, size); }
    static void* operator new(std::size_t, std::align_val_t) = delete;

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

// What post-processing found that the scene reader reports: the texture records know
// nothing of scene files and lines, so the caller prints these with its own location.
struct Post_Process_Report {
    // Pigments that had no pattern type and were made black, each to be warned about.
    int untyped_pigments = 0;
    // The message of the fault that stopped post-processing; null when there was none.
    const char* error = nullptr;
};

// Copies every header field into `to`, duplicating the transform and sharing the picture.
void copy_pattern_header(Pattern& to, const Pattern& from);
// Appends t to the pattern's transform, creating an identity transform first if missing.
void transform_pattern(Pattern& pattern, const Transform& t);

// The point in the pattern's own space: transformed by the inverse of its transform.
Vector pattern_space_point(const Pattern& pattern, const Vector& point);
// The point moved by the pattern's vector turbulence times its turbulence amounts, when
// the pattern has turbulence; the point itself otherwise.
Vector turbulent_point(const Pattern& pattern, const Vector& p);
// Each coordinate limited to +-MAX_PATTERN_COORDINATE; a coordinate that is not a number
// becomes 0.
Vector limited_point(const Vector& p);

// Whether patterns print their debugging lines on the console (OPT_DEBUG).
bool pattern_debugging();

// floor(x) for x >= 0; -floor(-x) - 1 below 0, which is one less than the true floor for
// negative whole numbers (-2 for -1.0). Tiles and several patterns rely on it.
double signed_floor(double x);

// The double truncated towards zero as an int, with values beyond the int range taken as
// its ends and a value that is not a number as 0.
int truncate_to_int(double v);

}  // namespace zorvex
