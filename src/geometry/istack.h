// Intersection stacks: the per-call buffers that shapes push their hits onto.
#pragma once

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

// The pool of stacks. Stacks are made on demand while rendering (one per nesting level
// open at the same time) and reused for the rest of the run; none is released before
// reset_istack_pool.
struct Istack_Pool_Record {
    int Max_Intersections = 64;                   // entries of each new stack
    std::vector<std::unique_ptr<Istack>> Stacks;  // every stack made, in making order
    std::vector<Istack*> Free;                    // idle stacks; the last one is reused first
};

extern Istack_Pool_Record Istacks;

// An idle stack with top 0, made first when none is idle.
Istack& open_istack();
// Puts the stack back into the pool.
void close_istack(Istack& stack);
// Keeps the entry written at entries[top]: increments top; when the stack is then full,
// steps back by one and counts an overflow, so the next hit overwrites that slot. A stack
// thus holds at most its size - 1 hits.
void push_intersection(Istack& stack);
// Writes one hit (normal not known) at entries[top] and pushes it.
void push_hit(Istack& stack, double depth, const Vector& point, const Object* object);
// Pushes the hit only when its point passes the object's clipped_by list; answers 1
// when it was pushed.
int push_clipped_hit(Istack& stack, double depth, const Vector& point, const Object* object);
// Takes the top entry into result; answers 0 when the stack is empty.
int pop_intersection(Istack& stack, Intersection& result);
// Releases every stack and restores the default size (for tests and a new run).
void reset_istack_pool();

}  // namespace zorvex
