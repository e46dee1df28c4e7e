// The program's one kind of random generator: a 32-bit linear congruential state.
#pragma once

#include <cstdint>

namespace zorvex {

// state = state x 22695477 + 1 (modulo 2^32) per draw. Each holder keeps its own record:
// init_noise draws from one while it builds the tables, and the render state continues
// from where that one stopped (crand, area-light jitter).
struct Random_Generator {
    std::uint32_t state = 0;
};

inline void seed_random(Random_Generator& generator, std::uint32_t seed)
{
    generator.state = seed;
}

// The next value 0..32767: bits 16 to 30 of the new state.
inline int random_number(Random_Generator& generator)
{
    generator.state = generator.state * 22695477u + 1u;
    return static_cast<int>((generator.state >> 16) & 0x7FFF);
}

}  // namespace zorvex
