/*
 * Passes each fuzz input on as a file on disk. libFuzzer calls LLVMFuzzerInitialize once before
 * the first input, and the name and the /dev/null stream stored there serve every later
 * write_fuzz_input call, each overwriting the same file.
 */
#include "fuzz/fuzz_input.h"

#include <unistd.h>

#include <cstdio>

#include "base/report_streams.h"

namespace zorvex {

namespace {

// Set up once by LLVMFuzzerInitialize.
struct Fuzz_Files_Record {
    std::string Input_Name;
    std::FILE* Nowhere = nullptr;
};

Fuzz_Files_Record Fuzz_Files;

}  // namespace

std::string write_fuzz_input(const std::uint8_t* data, std::size_t size)
{
    Streams.Error = Fuzz_Files.Nowhere;
    Streams.Output = Fuzz_Files.Nowhere;
    if (std::FILE* file = std::fopen(Fuzz_Files.Input_Name.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return Fuzz_Files.Input_Name;
}

}  // namespace zorvex

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The process id keeps fuzzers running side by side from overwriting each other's input.
    zorvex::Fuzz_Files.Input_Name = "/tmp/zorvex-fuzz-" + std::to_string(getpid());
    zorvex::Fuzz_Files.Nowhere = std::fopen("/dev/null", "w");
    return 0;
}
