// What every harness shares: the input written to a file of its own (the readers and
// the tokenizer take files by name), and report streams that go nowhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvex {

// Writes the input to this process's input file, points the report streams at
// /dev/null, and answers the file's name.
std::string write_fuzz_input(const std::uint8_t* data, std::size_t size);

}  // namespace zorvex
