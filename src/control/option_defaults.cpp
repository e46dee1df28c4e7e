// Resetting every setting and counter at the start of a run.
#include "control/option_defaults.h"
#include "base/option_record.h"
#include "base/statistics.h"
#include "geometry/object_model.h"
#include "render/frame.h"

namespace zorvex {

void init_option_defaults()
{
    Options = Options_Record{};
    Statistics = Statistics_Record{};
    Frame = Frame_Record{};
}

}  // namespace zorvex
