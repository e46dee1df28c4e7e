#include "render/containing_stack.h"

namespace zorvex {

void init_containing_stack(Ray& ray) { ray.containing_index = -1; }

}  // namespace zorvex
