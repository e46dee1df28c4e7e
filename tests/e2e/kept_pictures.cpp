/*
 * Loads Targa files whole and compares their bytes past the header, tolerating a difference of one
 * level. One comparison records test failures itself; the other returns pixel counts for the
 * caller to judge, failing by itself only on unusable sizes.
 */
#include "e2e/kept_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zorvex_e2e {

namespace {

constexpr std::size_t TARGA_HEADER_SIZE = 18;

}  // namespace

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void expect_within_one_level(const std::string& image, const std::string& expected)
{
    ASSERT_EQ(image.size(), expected.size());
    ASSERT_GT(image.size(), TARGA_HEADER_SIZE);
    EXPECT_EQ(image.compare(0, TARGA_HEADER_SIZE, expected, 0, TARGA_HEADER_SIZE), 0);
    int differing = 0;
    int black = 0;
    for (std::size_t i = TARGA_HEADER_SIZE; i < image.size(); i++) {
        // Without the casts, where char is signed, 127 against 128 would differ by 255 instead of
        // 1.
        const int difference = static_cast<unsigned char>(image[i]) - static_cast<unsigned char>(expected[i]);
        if (std::abs(difference) > 1) differing++;
        // Looks only from a pixel's first byte, so three zeros straddling two pixels are not
        // black.
        if ((i - TARGA_HEADER_SIZE) % 3 == 0 && image.compare(i, 3, std::string(3, '\0')) == 0) black++;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(black, 0);
}

Pixel_Difference compare_pixels(const std::string& image, const std::string& expected)
{
    Pixel_Difference result;
    // Equal sizes keep the reads of expected in bounds; on a mismatch pixels stays 0.
    if (image.size() != expected.size() || image.size() <= TARGA_HEADER_SIZE) {
        ADD_FAILURE() << "the pictures differ in size";
        return result;
    }
    for (std::size_t i = TARGA_HEADER_SIZE; i + 3 <= image.size(); i += 3) {
        result.pixels++;
        for (std::size_t b = i; b < i + 3; b++) {
            const int difference =
                static_cast<unsigned char>(image[b]) - static_cast<unsigned char>(expected[b]);
            if (std::abs(difference) > 1) {
                result.beyond_one_level++;
                // A pixel off in several channels counts once.
                break;
            }
        }
    }
    return result;
}

}  // namespace zorvex_e2e
