// The "Options in effect" line printed before the scene is read.
#pragma once

namespace zorvex {

// The "Options in effect" line, on stdout.
void echo_options();

}  // namespace zorvex
