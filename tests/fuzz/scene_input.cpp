/*
 * Parses one fuzz input as a scene, resetting options and opened library files first because a
 * fuzzer feeds many inputs to one process.
 */
#include "fuzz/scene_input.h"

#include <new>

#include "base/library_files.h"
#include "base/program_exit.h"
#include "control/option_defaults.h"
#include "control/option_words.h"
#include "fuzz/fuzz_input.h"
#include "scene/parser.h"
#include "scene/tokenizer.h"

namespace zorvex {

bool parse_fuzz_scene(const std::uint8_t* data, std::size_t size, const std::string& option_words)
{
    const std::string name = write_fuzz_input(data, size);
    bool parsed = false;
    try {
        init_option_defaults();
        apply_option_word(std::string("+L") + FUZZ_SEED_PICTURES);
        split_option_text(option_words);
        // Must follow the option words, which can set the size, as "+W8 +H6" does.
        check_image_size();
        resolve_row_column_limits();
        forget_opened_library_files();
        open_scene_file(name);
        parse_scene();
        parsed = true;
    } catch (const Program_Exit&) {
    } catch (const std::bad_alloc&) {
    }
    // Also reached after either caught exception, with parsed still false.
    close_scene_file();
    return parsed;
}

}  // namespace zorvex
