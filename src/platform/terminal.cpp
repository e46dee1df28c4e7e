/*
 * Decides from the stream's descriptor and the locale variables whether UTF-8 text can be shown.
 */
#include "platform/terminal.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace zorvex {

namespace {

bool names_utf8(const char* locale)
{
    std::string folded;
    // Case, dashes and underscores are dropped, so "en_US.UTF-8" becomes "enusutf8" and matches.
    for (const char* p = locale; *p; ++p)
        if (*p != '-' && *p != '_')
            folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    return folded.find("utf8") != std::string::npos;
}

}  // namespace

bool is_utf8_terminal(std::FILE* stream)
{
    const int fd = fileno(stream);
    if (fd < 0 || !isatty(fd)) return false;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable settles it, even with a no: LC_ALL=C hides
        // LANG=en_US.UTF-8.
        if (value && *value) return names_utf8(value);
    }
    return false;
}

}  // namespace zorvex
