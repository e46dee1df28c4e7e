// The memory of the scene's many small records: objects, and the textures, pigments,
// normal patterns and finishes they carry. A big scene is millions of them, of a few
// sizes; each its own heap allocation would carry the allocator's overhead and cost a
// call to make and another to free. Instead records of one size are carved out of
// large blocks kept for that size, and a freed record's slot goes on the size's free
// list for the next record of that size. The records' operator new and delete (and
// Pool_Allocator, for std::allocate_shared) come here, so ownership stays with
// std::unique_ptr and std::shared_ptr as everywhere else.
//
// Scene records are made and freed by the thread that parses the scene and ends the run
// (the tracing threads only read them), so the pools take no lock. The blocks are never
// given back: freed slots serve the next records, and the process's end returns the
// rest whole. An address-sanitizer build (ZORVEX_CHECKED_MEMORY) gives every record its
// own heap allocation instead, so that the sanitizer sees each one; the ThreadSanitizer
// build keeps the pools, so that it would see two threads using them.
#pragma once

#include <cstddef>

namespace zorvex {

// Sizes above this come from the heap, one allocation each.
constexpr std::size_t LARGEST_POOLED_SIZE = 512;

// Memory for one record of the size, aligned for a record of that size whose alignment
// is at most 16 bytes; throws std::bad_alloc when there is none.
void* allocate_pooled_memory(std::size_t size);
// Gives back memory that allocate_pooled_memory gave for the same size.
void free_pooled_memory(void* memory, std::size_t size) noexcept;

// The pools as an allocator, for std::allocate_shared: the record and its reference
// counts in one slot.
template <typename T>
struct Pool_Allocator {
    using value_type = T;
    Pool_Allocator() = default;
    template <typename U>
    Pool_Allocator(const Pool_Allocator<U>&)
    {
    }
    T* allocate(std::size_t count) { return static_cast<T*>(allocate_pooled_memory(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) noexcept { free_pooled_memory(memory, count * sizeof(T)); }
    template <typename U>
    bool operator==(const Pool_Allocator<U>&) const
    {
        return true;
    }
};

}  // namespace zorvex
