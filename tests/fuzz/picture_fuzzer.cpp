// A picture reader on any bytes: it reads a picture or ends the run with a message,
// never touching memory it does not own and never hanging. FUZZ_FILE_TYPE (a file_type
// value) chooses the reader.
#include "base/program_exit.h"
#include "fuzz/fuzz_input.h"
#include "imagefile/picture_file_dispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zorvex;
    const std::string name = write_fuzz_input(data, size);
    Picture picture;
    picture.file_type = FUZZ_FILE_TYPE;
    try {
        // Height fields ask for 16-bit samples; only the PNG reader makes them.
        read_picture_file(picture, name, picture.file_type == PNG_FILE);
    } catch (const Program_Exit&) {
    }
    return 0;
}
