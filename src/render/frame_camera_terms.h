// The camera terms of every object of the frame, made before the first row.
#pragma once

#include "base/vectors.h"

namespace zorvex {

// prepare_camera_terms for every object of Frame.Objects at the camera location. A long
// list is cut into up to `threads` runs of objects (run_in_parts: the first on the
// calling thread, each other one on a thread of its own, or on the calling thread when
// none can be started); the terms do not depend on the count. The calling thread's
// blob scratch ends up sized for the largest blob of the list, as when it prepares them
// all itself.
void prepare_frame_camera_terms(const Vector& location, unsigned threads);

}  // namespace zorvex
