#include "control/driver.h"

// Hands the command line to run_program, whose result becomes the exit status.
int main(int argc, char** argv)
{
    return zorvex::run_program(argc, argv);
}
