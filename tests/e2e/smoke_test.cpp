#include <gtest/gtest.h>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

TEST(Smoke, ProgramRunsWithoutSignal)
{
    Scratch_Dir dir;
    Run_Result result = run_zorvex(dir, {});
    EXPECT_EQ(result.signal, 0);
}

}  // namespace
}  // namespace zorvex_e2e
