#include "base/pooled_memory.h"

#include <cstdlib>
#include <new>
#include <type_traits>

namespace zorvex {

namespace {

// Slots are whole multiples of this. A block starts aligned to 16 bytes, so a slot is
// aligned to 8 at least and to 16 when its size is a multiple of 16: the size of a type
// is a multiple of its alignment, so every record aligned to 16 or less gets what it
// needs (the pooled types refuse derived types aligned to more).
constexpr std::size_t SLOT_GRAIN = 8;
// A size's first block; each next one is twice as big, up to LARGEST_BLOCK, so that a
// small scene keeps little and a big one few blocks.
constexpr std::size_t FIRST_BLOCK = 4096;
constexpr std::size_t LARGEST_BLOCK = std::size_t{1} << 20;

struct Free_Slot {
    Free_Slot* next;
};

struct Size_Pool {
    Free_Slot* free_slots = nullptr;  // last freed first
    std::byte* unused = nullptr;      // the part of the newest block not handed out yet
    std::byte* unused_end = nullptr;
    std::size_t block_bytes = 0;  // the size of the newest block
};

// One pool per slot size. Trivially destructible on purpose: records freed while the
// process ends (a global's list during static destruction) still find it intact.
struct Pooled_Memory_Record {
    Size_Pool pools[LARGEST_POOLED_SIZE / SLOT_GRAIN + 1];
};
static_assert(std::is_trivially_destructible_v<Pooled_Memory_Record>);

constinit Pooled_Memory_Record Pooled_Memory;

constexpr std::size_t slot_size(std::size_t size)
{
    return (size + SLOT_GRAIN - 1) / SLOT_GRAIN * SLOT_GRAIN;
}

// Starts a new block for the pool, big enough for at least one slot.
void add_block(Size_Pool& pool, std::size_t slot)
{
    std::size_t bytes = pool.block_bytes == 0 ? FIRST_BLOCK : pool.block_bytes * 2;
    if (bytes > LARGEST_BLOCK) bytes = LARGEST_BLOCK;
    // malloc's memory is aligned for any fundamental type, 16 bytes on the machines we
    // build for; the block is never freed (see the header).
    auto* block = static_cast<std::byte*>(std::malloc(bytes));
    if (block == nullptr) throw std::bad_alloc();
    pool.block_bytes = bytes;
    pool.unused = block;
    pool.unused_end = block + bytes / slot * slot;
}

}  // namespace

#if ZORVEX_CHECKED_MEMORY

void* allocate_pooled_memory(std::size_t size)
{
    return ::operator new(size);
}

void free_pooled_memory(void* memory, std::size_t size) noexcept
{
    ::operator delete(memory, size);
}

#else

void* allocate_pooled_memory(std::size_t size)
{
    if (size > LARGEST_POOLED_SIZE) return ::operator new(size);
    const std::size_t slot = slot_size(size);
    Size_Pool& pool = Pooled_Memory.pools[slot / SLOT_GRAIN];
    if (Free_Slot* reused = pool.free_slots) {
        pool.free_slots = reused->next;
        return reused;
    }
    if (pool.unused == pool.unused_end) add_block(pool, slot);
    void* memory = pool.unused;
    pool.unused += slot;
    return memory;
}

void free_pooled_memory(void* memory, std::size_t size) noexcept
{
    if (memory == nullptr) return;
    if (size > LARGEST_POOLED_SIZE) {
        ::operator delete(memory, size);
        return;
    }
    Size_Pool& pool = Pooled_Memory.pools[slot_size(size) / SLOT_GRAIN];
    auto* freed = static_cast<Free_Slot*>(memory);
    freed->next = pool.free_slots;
    pool.free_slots = freed;
}

#endif

}  // namespace zorvex
