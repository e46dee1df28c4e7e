// A small scene of blobs rendered and compared with the image kept beside it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/kept_pictures.h"
#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

// Merged, carved and clipped, stretched and turned, and inside a difference:
// the picture matches the kept one within one level per channel. The kept picture was
// checked by eye when it was made; it has no black pixel, which is what a NaN colour
// would store.
TEST(Blobs, SceneMatchesTheKeptPicture)
{
    Scratch_Dir dir;
    const Run_Result result =
        run_zorvex(dir, {"+I" + fixture("blob/blobs.zorv"), "+W80", "+H60", "+Oimage.tga"});
    EXPECT_EQ(result.signal, 0);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string kept = read_file(fixture("blob/blobs.tga"));
    ASSERT_EQ(kept.size(), 18u + 80 * 60 * 3);
    expect_within_one_level(dir.read("image.tga"), kept);
}

}  // namespace
}  // namespace zorvex_e2e
