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

thread_local Istack_Pool_Record* Istacks = &Main_Thread_Istacks;

Thread_Istack_Pool::Thread_Istack_Pool(int max_intersections) : previous_(Istacks)
{
    pool_.Max_Intersections = max_intersections;
    Istacks = &pool_;
}

Thread_Istack_Pool::~Thread_Istack_Pool() { Istacks = previous_; }

namespace {

[[noreturn]] void istack_out_of_memory(const char* item)
{
    std::fprintf(Streams.Error, "\nOut of memory. Cannot allocate %s", item);
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace

Istack& make_istack()
{
    const std::size_t size = static_cast<std::size_t>(std::max(Istacks->Max_Intersections, MIN_MAX_INTERSECTIONS));
    Istack* stack = nullptr;
    try {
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

void push_intersection(Istack& stack)
{
    stack.top++;
    if (stack.top >= stack.entries.size()) {
        stack.top--;
        Statistics.Istack_Overflows++;
    }
}

void push_hit(Istack& stack, double depth, const Vector& point, const Object* object)
{
    Intersection& entry = stack.entries[stack.top];
    entry.depth = depth;
    entry.point = point;
    entry.normal_valid = 0;
    entry.object = object;
    push_intersection(stack);
}

int push_clipped_hit(Istack& stack, double depth, const Vector& point, const Object* object)
{
    if (!point_in_clips(point, object->clipped_by.get())) return 0;
    push_hit(stack, depth, point, object);
    return 1;
}

int pop_intersection(Istack& stack, Intersection& result)
{
    if (stack.top == 0) return 0;
    stack.top--;
    result = stack.entries[stack.top];
    return 1;
}

void reset_istack_pool(int max_intersections)
{
    *Istacks = Istack_Pool_Record{};
    Istacks->Max_Intersections = max_intersections;
}

}  // namespace zorvex
