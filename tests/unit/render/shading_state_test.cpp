#include "render/shading_state.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zorvex {
namespace {

// The seeds are the 64-bit MurmurHash3 finaliser of (y << 32 | x) xor (kind x
// 0x9E3779B97F4A7C15), worked out by hand from those steps; the generator takes the low
// 32 bits.
TEST(Shading_State, EachPixelAndKindOfSampleSeedsItsOwnStream)
{
    struct Case {
        int x, y;
        Sample_Kind kind;
        std::uint64_t seed;
    };
    const Case cases[] = {
        {0, 0, Sample_Kind::CENTRE, 0x9ca066f1a4ab2eeau},
        {1, 0, Sample_Kind::CENTRE, 0x25b775faeca8f520u},
        {0, 1, Sample_Kind::CENTRE, 0xd4c4b640871fe5fbu},
        {0, 0, Sample_Kind::SUPERSAMPLES, 0xd30b054265133dd7u},
        {-1, 5, Sample_Kind::SUPERSAMPLES, 0x5a0abdb16174decbu},
        {320, -1, Sample_Kind::CENTRE, 0x003876607d9a8e2eu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(pixel_random_seed(c.x, c.y, c.kind), c.seed);
        seed_pixel_random(c.x, c.y, c.kind);
        EXPECT_EQ(Shading.random.state, static_cast<std::uint32_t>(c.seed));
    }
}

}  // namespace
}  // namespace zorvex
