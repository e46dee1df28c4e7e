#include "base/option_record.h"

namespace zorvex {

Options_Record Options;

}  // namespace zorvex
