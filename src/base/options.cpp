#include "base/options.h"

namespace zorvex {

Options_Record Options;

}  // namespace zorvex
