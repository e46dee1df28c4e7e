// Whether the program's text is written as UTF-8.
#pragma once

namespace zorvex {

// True when the character set of the locale (LC_CTYPE, which the driver takes from the
// environment at start) is UTF-8: the banner's and report's box drawing is then written
// as UTF-8 on every stream; in the C and POSIX locales it stays code page 437 bytes.
bool text_is_utf8();

}  // namespace zorvex
