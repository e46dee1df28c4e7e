#include "base/program_exit.h"

namespace zorvex {

// Leaves by an exception, so local objects between here and the driver are destroyed.
void end_run(int status)
{
    throw Program_Exit{status};
}

}  // namespace zorvex
