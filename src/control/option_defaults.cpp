// Resetting every setting and counter at the start of a run.
#include "control/options.h"
#include "base/statistics.h"
#include "geometry/istack.h"
#include "render/frame.h"

namespace zorvex {

void init_option_defaults()
{
    Options = Options_Record{};
    Statistics = Statistics_Record{};
    Frame.Image_Width = 100;
    Frame.Image_Height = 100;
    Istacks.Max_Intersections = 64;
}

}  // namespace zorvex
