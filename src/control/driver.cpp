#include "control/driver.h"

namespace zorvex {

int run_program(int, char**) { return 0; }

}  // namespace zorvex
