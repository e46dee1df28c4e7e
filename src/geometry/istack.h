// Intersection stacks: the per-call buffers that shapes push their hits onto.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/object_model.h"

namespace zorvex {

// A stack of hits. Entries come out in the reverse order of their pushes. The entries
// array is sized when the stack is made and never changes, so it stays valid while the
// stack is open.
struct Istack {
    std::vector<Intersection> entries;
    unsigned top = 0;  // entries in use
};

// Entries of each stack unless the scene's max_intersections says otherwise, and the
// fewest a stack may have: room for one hit and the slot the next push writes into.
constexpr int DEFAULT_MAX_INTERSECTIONS = 64;
constexpr int MIN_MAX_INTERSECTIONS = 2;

// The pool of stacks, one per nesting level: the stack opened while n others are open
// is Stacks[n]. Stacks are made on demand while rendering and reused for the rest of
// the run; none is released before reset_istack_pool. Render-time state, one pool per
// thread: written by open_istack and close_istack on the thread that traces.
struct Istack_Pool_Record {
    int Max_Intersections = DEFAULT_MAX_INTERSECTIONS;  // entries of each new stack (the frame's)
    std::vector<std::unique_ptr<Istack>> Stacks;        // every stack made, one per level
    std::size_t Open_Count = 0;                         // stacks open now
};

// The calling thread's pool: the main thread's, or the one a Thread_Istack_Pool gave a
// tracing thread. A plain pointer, so that reaching it costs one thread-pointer-relative
// load (a thread_local record with a destructor would be reached through a guard call on
// every use).
extern thread_local constinit Istack_Pool_Record* Istacks;

// Gives the thread that makes it a pool of its own (max_intersections entries a stack)
// until it is destroyed.
class Thread_Istack_Pool {
   public:
    explicit Thread_Istack_Pool(int max_intersections);
    ~Thread_Istack_Pool();
    Thread_Istack_Pool(const Thread_Istack_Pool&) = delete;
    Thread_Istack_Pool& operator=(const Thread_Istack_Pool&) = delete;

   private:
    Istack_Pool_Record pool_;
    Istack_Pool_Record* previous_;
};

// Makes the stack of the next nesting level (ends the run when memory runs out).
Istack& make_istack();

// The idle stack of the next nesting level, with top 0. Stacks are closed in the
// reverse order of opening: every open is matched by a close in the same scope.
inline Istack& open_istack()
{
    Istack_Pool_Record& pool = *Istacks;
    Istack& stack = pool.Open_Count < pool.Stacks.size() ? *pool.Stacks[pool.Open_Count] : make_istack();
    ++pool.Open_Count;
    stack.top = 0;
    return stack;
}
// Gives back the stack opened last.
inline void close_istack([[maybe_unused]] Istack& stack)
{
    assert(Istacks->Open_Count > 0 && &stack == Istacks->Stacks[Istacks->Open_Count - 1].get());
    --Istacks->Open_Count;
}
// Steps top back by one and counts an overflow; push_intersection calls it when a push
// fills the stack.
void step_back_full_istack(Istack& stack);
// Keeps the entry written at entries[top]: increments top; when the stack is then full,
// steps back by one and counts an overflow, so the next hit overwrites that slot. A stack
// thus holds at most its size - 1 hits. Inline, like the two below: every shape pushes
// its hits through them.
inline void push_intersection(Istack& stack)
{
    stack.top++;
    if (stack.top >= stack.entries.size()) step_back_full_istack(stack);
}
// Writes one hit (normal not known) at entries[top] and pushes it.
inline void push_hit(Istack& stack, double depth, const Vector& point, const Object* object)
{
    Intersection& entry = stack.entries[stack.top];
    entry.depth = depth;
    entry.point = point;
    entry.normal_valid = 0;
    entry.object = object;
    push_intersection(stack);
}
// Pushes the hit only when its point passes the object's clipped_by list; answers 1
// when it was pushed.
inline int push_clipped_hit(Istack& stack, double depth, const Vector& point, const Object* object)
{
    const Object_List* clips = object->clipped_by();
    if (clips != nullptr && !point_in_clips(point, clips)) return 0;
    push_hit(stack, depth, point, object);
    return 1;
}
// Takes the top entry into result; answers 0 when the stack is empty.
int pop_intersection(Istack& stack, Intersection& result);
// Releases every stack of the calling thread's pool; new stacks get max_intersections
// entries (at least MIN_MAX_INTERSECTIONS). Called before the first row and by tests.
void reset_istack_pool(int max_intersections = DEFAULT_MAX_INTERSECTIONS);

}  // namespace zorvex
