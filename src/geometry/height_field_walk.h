// The height field's ray intersection: the ray is moved into grid space, clipped to the
// grid's box, and its projection on the x-z plane is walked in two levels, first the
// blocks (skipping those whose height range the ray does not reach inside them), then
// the cells of each remaining block, whose two triangles are tested.
#pragma once

#include "geometry/height_field.h"
#include "geometry/istack.h"

namespace zorvex {

// Walks the field's grid along the ray and pushes the hits with the world-space depth
// and point: with first_hit_only, only those of the first cell with a hit (at most two,
// the cell's two triangles), else every hit along the ray. Answers 1 when a hit was
// pushed.
int walk_height_field(const Height_Field& field, const Ray& ray, Istack& stack, bool first_hit_only);

}  // namespace zorvex
