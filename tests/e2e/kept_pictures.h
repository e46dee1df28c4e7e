// Comparing a rendered Targa file with a picture kept in tests/fixtures.
#pragma once

#include <string>

namespace zorvex_e2e {

// The bytes of a file ("" when it cannot be read).
std::string read_file(const std::string& path);

// The two Targa files are alike: the same size and header, every colour byte within one
// level, and no pixel of the image black (where a NaN colour would be stored).
void expect_within_one_level(const std::string& image, const std::string& expected);

}  // namespace zorvex_e2e
