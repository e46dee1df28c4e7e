// Whether a stream shows on a terminal that expects UTF-8 text.
#pragma once

#include <cstdio>

namespace zorvex {

// True when the stream is a terminal and the first non-empty of LC_ALL, LC_CTYPE and
// LANG names UTF-8 (the locale itself is never set, so number reading keeps its '.').
bool is_utf8_terminal(std::FILE* stream);

}  // namespace zorvex
