// A small scene of blobs rendered and compared with the image kept beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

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
    const std::string image = dir.read("image.tga");
    const std::string kept = read_file(fixture("blob/blobs.tga"));
    ASSERT_EQ(kept.size(), 18u + 80 * 60 * 3);
    ASSERT_EQ(image.size(), kept.size());
    EXPECT_EQ(image.compare(0, 18, kept, 0, 18), 0);
    int differing = 0;
    for (std::size_t i = 18; i < image.size(); i++) {
        const int level = static_cast<unsigned char>(image[i]);
        if (std::abs(level - static_cast<unsigned char>(kept[i])) > 1) differing++;
        if (i % 3 == 0 && image.compare(i, 3, std::string(3, '\0')) == 0) ADD_FAILURE() << "black pixel";
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace zorvex_e2e
