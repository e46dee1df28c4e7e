/*
 * Defines Frame; object_model.h completes the Object type that its owning pointers need.
 */
#include "render/frame.h"

#include "geometry/object_model.h"

namespace zorvex {

Frame_Record Frame;

}  // namespace zorvex
