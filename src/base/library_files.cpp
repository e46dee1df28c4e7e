// The library-path search for scene, include, option and picture files.
#include "base/library_files.h"

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/regular_file.h"
#include "base/report_streams.h"

namespace zorvex {

namespace {

// Written by open_library_file while options and the scene are read (never while
// tracing); cleared by forget_opened_library_files.
struct Library_Files_Record {
    std::vector<std::string> Opened;
};

Library_Files_Record Library_Files;

// Opens a regular file; a FIFO, a device or a directory is passed over (it would block,
// never end or read as nothing), and the first such name kept in not_regular.
std::FILE* open_file(const std::string& name, std::string& not_regular)
{
    Regular_Open result;
    std::FILE* file = open_regular_file(name, result);
    if (result == Regular_Open::NOT_REGULAR && not_regular.empty()) not_regular = name;
    if (file) Library_Files.Opened.push_back(name);
    return file;
}

}  // namespace

std::FILE* open_library_file(const std::string& name)
{
    std::string not_regular;
    if (std::FILE* file = open_file(name, not_regular)) return file;
    for (const std::string& path : Options.Library_Paths) {
        if (path.empty()) continue;  // the bare name was tried first
        const std::string full = path + "/" + name;
        if (full.size() > MAX_LIBRARY_FILE_NAME_LENGTH) {
            std::fprintf(Streams.Error, "Library file name too long (more than %zu characters): %s\n",
                         MAX_LIBRARY_FILE_NAME_LENGTH, full.c_str());
            end_run(EXIT_STATUS_ERROR);
        }
        if (std::FILE* file = open_file(full, not_regular)) return file;
    }
    if (!not_regular.empty()) {
        std::fprintf(Streams.Error, "%s is not a regular file\n", not_regular.c_str());
        end_run(EXIT_STATUS_ERROR);
    }
    return nullptr;
}

const std::vector<std::string>& opened_library_files()
{
    return Library_Files.Opened;
}

void forget_opened_library_files()
{
    Library_Files.Opened.clear();
}

}  // namespace zorvex
