// The usage screens shown when the program is started without arguments.
#include <cstdio>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "control/usage.h"
#include "platform/keyboard.h"

namespace zorvex {

namespace {

// Each entry brings its own line breaks, mostly at its start, since nothing is added when it is
// printed.
constexpr const char* USAGE_SCREEN[] = {
    "\nUsage: ZORVEX  [+/-] Option1 [+/-] Option2 ...",
    "\n  Example: +L\\zorvex\\include +Iscene.zorv +Oscene.tga +W320 +H200",
    "\n  Example: +Iscene.zorv +Oscene.tga +W160 +H200 +V -D +X ",
    "\n",
    "\n[ Paused for keypress... ]\n",
};

// Ends without a line break, so the cursor waits just after the pause message.
constexpr const char* OPTIONS_SCREEN[] = {
    "\n\n\n\n\n Options:",
    "\n    Dxy = display in format x, using palette option y",
    "\n    V   = verbose messages on",
    "\n    P  = pause before exit",
    "\n    X  = enable early exit by key hit",
    "\n    Fx = write output file in format x",
    "\n         FT - Uncompressed Targa-24  |  FD - MFT/QRT Dump  | FR - RGB Raw Files",
    "\n    C  = continue aborted trace",
    "\n    Qx = image quality 0=rough, 9=full",
    "\n    A0.x = perform antialiasing",
    "\n    Bxxx = Use xxx KB for output file buffer",
    "\n    Jx.x = set aa-jitter amount",
    "\n    Kx.x = set frame clocK to x.x",
    "\n    MBxxx = use slabs if more than xxx objects",
    "\n    MSxxx = set max symbol table size to xxx",
    "\n    MVx.x = set compability to version x.x",
    "\n    MTn  = render with n threads (MT0: every CPU)",
    "\n    Rn   = set aa-depth (use n X n rays/pixel)",
    "\n    SRxx = start at row xxx         |  SR0.xx start row at x% of screen",
    "\n    ERxx = end   at row xxx         |  ER0.xx end   row at x% of screen",
    "\n    SCxx = start at col xxx         |  SC0.xx start col at x% of screen",
    "\n    ECxx = end   at col xxx         |  EC0.xx end   col at x% of screen",
    "\n    I<filename> = input file name   |  O<filename> = output file name",
    "\n    L<pathname> = library path prefix",
    "\n    ? = track amd display pixel count for long, complex renders ",
    "\n[ Paused for keypress... ]",
};

// Takes the array by reference so that its length is deduced; the two screens differ in length and
// need no count or end marker.
template <std::size_t N>
void show_screen(const char* const (&lines)[N])
{
    // Written with fputs because the entries hold bare percent signs, as in "x% of screen", which
    // printf would read as conversions.
    for (const char* line : lines) std::fputs(line, Streams.Output);
    // Flushed before the wait, or the screen could sit in the buffer while the program already
    // waits for a key.
    std::fflush(Streams.Output);
    wait_for_key();
}

}  // namespace

// Shows the screens in turn, each holding until its key wait returns, then ends the run. Since the
// function is declared noreturn, end_run has to stay its last step and must not come back.
void show_usage()
{
    show_screen(USAGE_SCREEN);
    show_screen(OPTIONS_SCREEN);
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace zorvex
