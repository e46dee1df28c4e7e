// Where option words come from: the environment, the default option file, the command
// line and the one option file it may name.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/library_files.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "control/front_door.h"
#include "control/option_files.h"
#include "control/option_words.h"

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

void read_default_options()
{
    Options.Option_Flags |= OPT_DISK_OUTPUT;
    Options.Output_Format = 't';
    if (const char* text = std::getenv("ZORVEXOPT")) split_option_text(text);
    if (std::FILE* file = open_library_file("zorvex.def")) read_and_close(file);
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

    if (names_scene_file(argument)) {
        Options.Input_File_Name = checked_file_name(argument);
        Options.Scene_From_Argument = true;
        return;
    }

    if (++Options.Option_File_Count > 1) {
        std::fprintf(Streams.Error, "\nOnly %d option file names are allowed in a command line.", 1);
        end_run(EXIT_STATUS_ERROR);
    }
    std::FILE* file = open_library_file(argument);
    if (!file) {
        // An option file the user named stops the run, unlike a missing zorvex.def.
        std::fprintf(Streams.Error, "Error opening option file %s: %s\n", argument.c_str(),
                     std::strerror(errno));
        end_run(EXIT_STATUS_ERROR);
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
