#include <gtest/gtest.h>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

// The smallest useful run: one scene, one small image, a clean exit.
TEST(Smoke, RendersASceneToATargaFile)
{
    Scratch_Dir dir;
    const Run_Result result =
        run_zorvex(dir, {"+I" + fixture("control/sphere.zorv"), "+W2", "+H2", "+Osmoke.tga"});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.read("smoke.tga").size(), 18u + 2 * 2 * 3);
}

}  // namespace
}  // namespace zorvex_e2e
