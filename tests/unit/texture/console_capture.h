// Runs a piece of code and answers what it wrote on the console. Console lines go to the
// controlling terminal when there is one, and can only be read back when they go to
// stderr instead: has_terminal() tells a test to skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/options.h"

namespace zorvex {

inline bool has_terminal()
{
    std::FILE* tty = std::fopen("/dev/tty", "w");
    if (tty == nullptr) return false;
    std::fclose(tty);
    return true;
}

// The console text written by run() with OPT_DEBUG set.
template <typename Code>
std::string debug_console_text(Code run)
{
    const int saved = Options.Option_Flags;
    Options.Option_Flags |= OPT_DEBUG;
    testing::internal::CaptureStderr();
    run();
    std::string text = testing::internal::GetCapturedStderr();
    Options.Option_Flags = saved;
    return text;
}

}  // namespace zorvex
