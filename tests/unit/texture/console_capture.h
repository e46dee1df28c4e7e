// Runs a piece of code and answers what it wrote on the console, which is sent to the
// captured stderr meanwhile (it would otherwise go to the terminal when there is one).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/option_record.h"
#include "platform/console.h"

namespace zorvex {

// The console text written by run() with OPT_DEBUG set.
template <typename Code>
std::string debug_console_text(Code run)
{
    const int saved = Options.Option_Flags;
    Options.Option_Flags |= OPT_DEBUG;
    set_console_stream(stderr);
    testing::internal::CaptureStderr();
    run();
    std::string text = testing::internal::GetCapturedStderr();
    set_console_stream(nullptr);
    Options.Option_Flags = saved;
    return text;
}

}  // namespace zorvex
