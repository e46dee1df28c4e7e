// The library-path search for scene, include, option and picture files.
#include "base/library_files.h"

#include <sys/stat.h>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"

namespace zorvex {

namespace {

// Written by open_library_file while options and the scene are read (never while
// tracing); cleared by forget_opened_library_files.
struct Library_Files_Record {
    std::vector<std::string> Opened;
};

Library_Files_Record Library_Files;

// Opens a regular file (or device); a directory opens on this system but reads as an
// empty file, so it counts as not found.
std::FILE* open_file(const std::string& name, const char* mode)
{
    std::FILE* file = std::fopen(name.c_str(), mode);
    struct stat status;
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    if (file) Library_Files.Opened.push_back(name);
    return file;
}

}  // namespace

std::FILE* open_library_file(const std::string& name, const char* mode)
{
    if (std::FILE* file = open_file(name, mode)) return file;
    for (const std::string& path : Options.Library_Paths) {
        if (path.empty()) continue;  // the bare name was tried first
        const std::string full = path + "/" + name;
        if (full.size() > MAX_LIBRARY_FILE_NAME_LENGTH) {
            std::fprintf(Streams.Error, "Library file name too long (more than %zu characters): %s\n",
                         MAX_LIBRARY_FILE_NAME_LENGTH, full.c_str());
            end_run(EXIT_STATUS_ERROR);
        }
        if (std::FILE* file = open_file(full, mode)) return file;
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
