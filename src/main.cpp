#include "control/driver.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv)
{
    // Before anything else and for the whole process: a signal at any moment ends it
    // with status 2 or stops the render, never with the signal's default action.
    zorvex::install_stop_signals();
    zorvex::leave_process(zorvex::run_program(argc, argv));
}
