// The scene parser on any text: it builds the frame or ends the run with a message,
// never touching memory it does not own and never hanging.
#include "fuzz/scene_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zorvex::parse_fuzz_scene(data, size, "");
    return 0;
}
