/*
 * Keeps a ray's stack in step with the refracting textures it enters and leaves, each stored with
 * its ior. containing_index is the top entry's place, so -1 means empty and MAX_CONTAINING - 1
 * means full; a push or pop that would leave this range prints a message and ends the run before
 * the stack is touched.
 */
#include "render/containing_stack.h"

#include <algorithm>
#include <cstdio>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "render/surface_layers.h"
#include "texture/textures.h"

namespace zorvex {

namespace {

// The run's end closes the output file first, so the finished rows are kept.
[[noreturn]] void containing_stack_error(const char* message)
{
    std::fputs(message, Streams.Error);
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace

void init_containing_stack(Ray& ray)
{
    ray.containing_index = -1;
}

void copy_containing_stack(Ray& destination, const Ray& source)
{
    if (source.containing_index >= MAX_CONTAINING)
        containing_stack_error("ERROR - Containing Index too high\n");
    destination.containing_index = source.containing_index;
    // An index of 2 copies three entries and -1 copies none; what lies above the top in the
    // destination stays as it was.
    const int used = source.containing_index + 1;
    std::copy(source.containing_textures, source.containing_textures + used, destination.containing_textures);
    std::copy(source.containing_iors, source.containing_iors + used, destination.containing_iors);
}

void push_containing(Ray& ray, const Texture& texture)
{
    if (ray.containing_index + 1 >= MAX_CONTAINING)
        containing_stack_error("Too many nested refracting objects\n");
    ++ray.containing_index;
    ray.containing_textures[ray.containing_index] = &texture;
    ray.containing_iors[ray.containing_index] = layer_finish(texture).ior;
}

void pop_containing(Ray& ray)
{
    if (ray.containing_index - 1 < -1) containing_stack_error("Too many exits from refractions\n");
    --ray.containing_index;
}

}  // namespace zorvex
