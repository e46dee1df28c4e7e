#include "scene/scene_language.h"

namespace zorvex {

Scene_Language_Record Language;

}  // namespace zorvex
