// The scene parser on any text: it builds the frame or ends the run with a message,
// never touching memory it does not own and never hanging.
#include "base/options.h"
#include "base/program_exit.h"
#include "control/options.h"
#include "fuzz/fuzz_input.h"
#include "scene/parser.h"
#include "scene/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zorvex;
    const std::string name = write_fuzz_input(data, size);
    init_option_defaults();
    try {
        open_scene_file(name);
        parse_scene();
    } catch (const Program_Exit&) {
    }
    close_scene_file();
    return 0;
}
