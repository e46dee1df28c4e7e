/*
 * Checks with exact comparisons that clip_colour limits red, green, blue and filter to 0..1, each
 * on its own.
 */
#include "base/colour.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorvex {
namespace {

TEST(ClipColour, LimitsEveryComponentToZeroToOne)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Colour c;
        Colour expected;
    };
    // Infinities go to the nearer bound. NaN, for which every ordering comparison is false, has to
    // come out as 0 whatever its sign.
    const Case cases[] = {
        {{1.5, -0.2, 0.5, 2}, {1, 0, 0.5, 1}},
        {{0, 1, 0.25, 0.75}, {0, 1, 0.25, 0.75}},
        {{inf, -inf, nan, -nan}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Colour clipped;
        clip_colour(clipped, c.c);
        EXPECT_EQ(clipped.red, c.expected.red);
        EXPECT_EQ(clipped.green, c.expected.green);
        EXPECT_EQ(clipped.blue, c.expected.blue);
        EXPECT_EQ(clipped.filter, c.expected.filter);
    }
}

}  // namespace
}  // namespace zorvex
