// The height_field statement: a picture file and the modifiers.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

class Height_Field;

// height_field { kind "file" modifiers }, called by read_object with the keyword read.
// The kinds gif, pot, tga and png are taken; the others stop with "File type not
// supported here".
std::unique_ptr<Object> read_height_field();

// The water_level modifier: the fraction (divided by 256 first below version 2.0) must
// lie in 0..1; it becomes the lower y of the grid's box.
void read_water_level(Height_Field& field);

}  // namespace zorvex
