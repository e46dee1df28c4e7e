/*
 * Compares the locale's codeset name exactly, so case and hyphen count.
 */
#include "platform/terminal.h"

#include <langinfo.h>

#include <cstring>

namespace zorvex {

bool text_is_utf8()
{
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace zorvex
