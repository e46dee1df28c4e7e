// Where option words come from: the environment, the default option file, the command
// line and the one option file it may name; and the library-path search for files.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/options.h"
#include "control/program_exit.h"
#include "control/report_streams.h"
#include "platform/console.h"

namespace zorvex {

namespace {

// Reads one whole line, however long, without its line end. Answers false at end of file.
bool read_line(std::FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') return true;
        line.push_back(static_cast<char>(c));
    }
    return !line.empty();
}

void read_option_file(std::FILE* file)
{
    std::string line;
    while (read_line(file, line)) split_option_text(line);
}

// Reads and closes the file; the stream is closed even when a word ends the run.
void read_and_close(std::FILE* file)
{
    struct Closer {
        std::FILE* file;
        ~Closer() { std::fclose(file); }
    } closer{file};
    read_option_file(file);
}

}  // namespace

namespace {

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

void read_default_options()
{
    Options.Option_Flags |= OPT_DISK_OUTPUT;
    Options.Output_Format = 't';
    if (const char* text = std::getenv("ZORVEXOPT")) split_option_text(text);
    if (std::FILE* file = open_library_file("zorvex.def", "r")) read_and_close(file);
}

void process_file_argument(const std::string& argument)
{
    if (Options.Input_Name_Follows || Options.Output_Name_Follows) {
        // The mark is used up, so a further name is an option file again.
        if (Options.Input_Name_Follows)
            Options.Input_File_Name = checked_file_name(argument);
        else
            Options.Output_File_Name = checked_file_name(argument);
        Options.Input_Name_Follows = false;
        Options.Output_Name_Follows = false;
        return;
    }

    if (++Options.Option_File_Count > 1) {
        std::fprintf(Streams.Error, "\nOnly %d option file names are allowed in a command line.", 1);
        end_run(EXIT_STATUS_ERROR);
    }
    std::FILE* file = open_library_file(argument, "r");
    if (!file) {
        console_printf("\nError opening option file %s.", argument.c_str());
        return;
    }
    read_and_close(file);
}

void process_command_line(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument[0] == '+' || argument[0] == '-')
            apply_option_word(argument);
        else
            process_file_argument(argument);
    }
}

}  // namespace zorvex
