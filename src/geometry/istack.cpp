/*
 * Hands out hit stacks from the pool that the thread-local Istacks points to, adding a level when
 * no idle one is left. A Thread_Istack_Pool redirects that pointer for its lifetime, so nested
 * ones must be destroyed in reverse order.
 */
#include "geometry/istack.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "base/statistics.h"

namespace zorvex {

namespace {

// The main thread's pool.
Istack_Pool_Record Main_Thread_Istacks;

}  // namespace

constinit thread_local Istack_Pool_Record* Istacks = &Main_Thread_Istacks;

Thread_Istack_Pool::Thread_Istack_Pool(int max_intersections) : previous_(Istacks)
{
    pool_.Max_Intersections = max_intersections;
    Istacks = &pool_;
}

Thread_Istack_Pool::~Thread_Istack_Pool()
{
    Istacks = previous_;
}

namespace {

[[noreturn]] void istack_out_of_memory(const char* item)
{
    std::fprintf(Streams.Error, "\nOut of memory. Cannot allocate %s", item);
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace

Istack& make_istack()
{
    const std::size_t size =
        static_cast<std::size_t>(std::max(Istacks->Max_Intersections, MIN_MAX_INTERSECTIONS));
    Istack* stack = nullptr;
    try {
        // Held by pointer, so references to stacks already open survive when this vector grows.
        Istacks->Stacks.push_back(std::make_unique<Istack>());
        stack = Istacks->Stacks.back().get();
    } catch (const std::bad_alloc&) {
        istack_out_of_memory("istack");
    }
    try {
        stack->entries.resize(size);
    } catch (const std::bad_alloc&) {
        istack_out_of_memory("istack entries");
    }
    return *stack;
}

void step_back_full_istack(Istack& stack)
{
    // With 64 entries, a push into entries[63] makes top 64; back at 63, entries[top] is a valid
    // slot again.
    stack.top--;
    Statistics.Istack_Overflows++;
}

int pop_intersection(Istack& stack, Intersection& result)
{
    if (stack.top == 0) return 0;
    stack.top--;
    result = stack.entries[stack.top];
    return 1;
}

// Call it with no stack open: the stacks are freed and Open_Count returns to 0.
void reset_istack_pool(int max_intersections)
{
    *Istacks = Istack_Pool_Record{};
    Istacks->Max_Intersections = max_intersections;
}

}  // namespace zorvex
