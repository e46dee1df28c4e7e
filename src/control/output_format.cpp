/*
 * Settles the format letter and the output name in the option record, once the option words have
 * been applied. One table ties each letter to its extension, and the lookups by letter and by name
 * both return entries of it. The letter is fixed first, since the warning and the name made from
 * the scene both depend on it.
 */
#include "control/output_format.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "base/option_record.h"
#include "base/report_streams.h"

namespace zorvex {

namespace {

struct Format_Name {
    char letter;              // the +F letter, lower case
    const char* extension;    // what a name ending in it chooses
    const char* name_ending;  // what a name made from the scene's ends in
    const char* what;         // the format, for the warning
};

constexpr Format_Name FORMATS[] = {
    {'t', ".tga", ".tga", "Targa"},
    {'p', ".png", ".png", "PNG"},
    {'d', ".dis", ".dis", "dump"},
    {'r', ".raw", "", "raw"},
};

const Format_Name* format_of_letter(char letter)
{
    for (const Format_Name& format : FORMATS)
        if (format.letter == std::tolower(static_cast<unsigned char>(letter))) return &format;
    return nullptr;
}

bool ends_in(const std::string& name, const char* extension)
{
    const std::string ending(extension);
    // The name must be longer than the ending, so a file called just ".png" chooses no format;
    // this also keeps the subtraction below from wrapping.
    if (name.size() <= ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - ending.size() + i])) != ending[i])
            return false;
    return true;
}

const Format_Name* format_of_name(const std::string& name)
{
    for (const Format_Name& format : FORMATS)
        if (ends_in(name, format.extension)) return &format;
    return nullptr;
}

// "dir/demo.zorv" gives "demo": the picture goes to the current directory.
std::string scene_stem(const std::string& scene)
{
    const std::size_t slash = scene.find_last_of('/');
    const std::string base = slash == std::string::npos ? scene : scene.substr(slash + 1);
    // Takes off five characters unseen, so the caller must pass a name ending in .zorv:
    // "demo.zorv" has nine and keeps four.
    return base.substr(0, base.size() - std::string(".zorv").size());
}

}  // namespace

void settle_output_format()
{
    const std::string& name = Options.Output_File_Name;
    const Format_Name* named = format_of_name(name);
    if (!Options.Output_Format_Given && named != nullptr) Options.Output_Format = named->letter;
    if (!Options.Output_Format_Given && name.empty() && Options.Scene_From_Argument)
        Options.Output_Format = 'p';
    const Format_Name* chosen = format_of_letter(Options.Output_Format);
    if (chosen == nullptr) return;  // refused when the handle is made
    // Both pointers lead into FORMATS or are null, so comparing addresses compares formats.
    if (named != nullptr && named != chosen)
        std::fprintf(Streams.Error,
                     "Warning: %s is written in the %s format (+F%c), though its name ends in %s.\n",
                     name.c_str(), chosen->what, std::toupper(static_cast<unsigned char>(chosen->letter)),
                     named->extension);
    // This comes last because name refers to the very string assigned here. For "dir/demo.zorv"
    // the result is "demo.png" without a +F word, "demo.tga" with +Ft and "demo" with +Fr.
    if (name.empty() && Options.Scene_From_Argument)
        Options.Output_File_Name = scene_stem(Options.Input_File_Name) + chosen->name_ending;
}

}  // namespace zorvex
