// What the scene harnesses share: the input parsed into the frame the way a run of the
// program parses its scene file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvex {

// Starts a run as the driver does (every option, counter and the frame to its defaults),
// applies the option words (split like an option file's line) and the library path of
// the seeds' pictures (FUZZ_SEED_PICTURES), then parses the input. Answers whether it
// parsed: false when the run ended with a message, or with "Out of memory.".
bool parse_fuzz_scene(const std::uint8_t* data, std::size_t size, const std::string& option_words);

}  // namespace zorvex
