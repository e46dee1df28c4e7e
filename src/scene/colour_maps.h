// Reading colour maps and the short colour lists of checker-like patterns.
#pragma once

#include <memory>

namespace zorvex {

struct Colour_Map;

// colour_map { ... }: a new map of at most MAX_COLOUR_MAP_ENTRIES entries, or the
// declared map named first, shared.
std::shared_ptr<const Colour_Map> read_colour_map();
// The colours of a pattern that needs n of them (2 or 3), with defaults for the missing
// ones: blue, green, red. Null when n is 0 and no colour was given.
std::shared_ptr<const Colour_Map> read_colour_list(int n);

}  // namespace zorvex
