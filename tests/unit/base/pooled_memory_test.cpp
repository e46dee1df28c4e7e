#include "base/pooled_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "geometry/triangle.h"

namespace zorvex {
namespace {

struct Held {
    unsigned char* memory;
    std::size_t size;
    unsigned char mark;
};

TEST(PooledMemory, EverySizeGetsAlignedMemoryOfItsOwnAcrossManyBlocks)
{
    // Sizes on both sides of a slot boundary and of the largest pooled size; enough of
    // each to fill several blocks of its pool.
    const std::size_t sizes[] = {1,   8, 16, 17, 184, 208, 320, LARGEST_POOLED_SIZE, LARGEST_POOLED_SIZE + 1,
                                 5000};
    std::vector<Held> held;
    unsigned char mark = 0;
    for (std::size_t size : sizes) {
        for (int i = 0; i < 3000; i++) {
            auto* memory = static_cast<unsigned char*>(allocate_pooled_memory(size));
            // Aligned as a kind of this size can need: to 16 when it is a multiple of 16.
            const std::size_t alignment = size % 16 == 0 ? 16 : 8;
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignment, 0u) << "size " << size;
            std::memset(memory, ++mark, size);
            held.push_back({memory, size, mark});
        }
    }
    // Memory handed out twice, or overlapping a neighbour, shows as a changed mark.
    for (const Held& h : held) {
        ASSERT_EQ(h.memory[0], h.mark) << "size " << h.size;
        ASSERT_EQ(h.memory[h.size - 1], h.mark) << "size " << h.size;
    }
    for (const Held& h : held) free_pooled_memory(h.memory, h.size);
}

// Only where objects come from the pools: the address-sanitizer builds give every object
// its own heap allocation, and the sanitizer checks the size each delete is handed.
#if !ZORVEX_CHECKED_MEMORY
TEST(PooledMemory, AFreedObjectsSlotServesTheNextObjectOfItsSize)
{
    // Freed through a pointer to Object, a smooth triangle gives back a slot of its own
    // size (the virtual destructor passes it), not of Object's.
    std::unique_ptr<Object> smooth = std::make_unique<Smooth_Triangle>();
    void* const freed = smooth.get();
    smooth.reset();
    void* const object_sized = allocate_pooled_memory(sizeof(Object));
    EXPECT_NE(object_sized, freed);
    void* const smooth_sized = allocate_pooled_memory(sizeof(Smooth_Triangle));
    EXPECT_EQ(smooth_sized, freed);
    free_pooled_memory(object_sized, sizeof(Object));
    free_pooled_memory(smooth_sized, sizeof(Smooth_Triangle));
}
#endif

}  // namespace
}  // namespace zorvex
