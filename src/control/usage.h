// The usage screens shown when the program is started without arguments.
#pragma once

namespace zorvex {

// The two usage screens, each followed by a pause; ends the run with status 1.
[[noreturn]] void show_usage();

}  // namespace zorvex
