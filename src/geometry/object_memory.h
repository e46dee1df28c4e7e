// The memory objects live in. A big scene is millions of small objects of a few sizes;
// each its own heap allocation would carry the allocator's overhead and cost a call to
// make and another to free. Instead objects of one size are carved out of large blocks
// kept for that size, and a freed object's slot goes on the size's free list for the
// next object of that size. Object's operator new and delete come here, so ownership
// stays with std::unique_ptr as everywhere else.
//
// Objects are made and freed by the thread that parses the scene and ends the run (the
// tracing threads only read them), so the pools take no lock. The blocks are never
// given back: freed slots serve the next objects, and the process's end returns the
// rest whole. A sanitizer build (ZORVEX_CHECKED_MEMORY) gives every object its own heap
// allocation instead, so that the sanitizers see each one.
#pragma once

#include <cstddef>

namespace zorvex {

// Sizes above this come from the heap, one allocation each.
constexpr std::size_t LARGEST_POOLED_OBJECT = 512;

// Memory for one object of the size, aligned for an object of that size whose alignment
// is at most 16 bytes; throws std::bad_alloc when there is none.
void* allocate_object_memory(std::size_t size);
// Gives back memory that allocate_object_memory gave for the same size.
void free_object_memory(void* memory, std::size_t size) noexcept;

}  // namespace zorvex
