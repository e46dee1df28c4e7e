// The finish: how light reacts with a surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "base/pooled_memory.h"

namespace zorvex {

// Every new finish gets these values; the keyword of the same name changes each one.
struct Finish {
    // Finishes come from the pools of their size (base/pooled_memory.h).
    static void* operator new(std::size_t size) { return allocate_pooled_memory(size); }
    static void operator delete(void* memory, std::size_t size) { free_pooled_memory(memory, size); }
    static void* operator new(std::size_t, std::align_val_t) = delete;

    double reflection = 0.0;
    double ambient = 0.1;
    double diffuse = 0.6;
    double brilliance = 1.0;
    double ior = 1.0;
    double refraction = 0.0;
    double specular = 0.0;
    double inverse_roughness = 20.0;  // the keyword roughness r stores 1/r; roughness 0.05
    double phong = 0.0;
    double phong_size = 40.0;
    double crand = 0.0;
    std::int16_t metallic = 0;  // the keyword metallic sets 1
};

std::unique_ptr<Finish> create_finish();
// A new copy; null for null.
std::unique_ptr<Finish> copy_finish(const Finish* finish);

}  // namespace zorvex
