#include "base/statistics.h"

namespace zorvex {

Statistics_Record Statistics;

}  // namespace zorvex
