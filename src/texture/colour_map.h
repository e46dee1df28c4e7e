// Colour maps: the list of (value, colour) entries a patterned pigment reads its colours
// from, entries meant to be in increasing order of value.
#pragma once

#include <memory>
#include <vector>

#include "base/colour.h"

namespace zorvex {

// A map read from the scene holds at most this many entries.
constexpr int MAX_COLOUR_MAP_ENTRIES = 39;

struct Colour_Map_Entry {
    double value = 0.0;  // the pattern value at which this colour applies
    Colour colour;
};

// Shared by every pigment that uses it (a declared map, a copied pigment, the built-in
// default maps) through std::shared_ptr<const Colour_Map>: the pointer's use count is
// the map's reference count, and a map is never changed once it is made. The built-in
// maps are held by function-local statics and so live until the program ends.
struct Colour_Map {
    // At least one entry, in the order the scene wrote them (meant to increase in value).
    std::vector<Colour_Map_Entry> entries;
};

// A new map with the entries in the order given, adjacent entries that are identical in
// value and all four colour components merged into one. The caller has checked that
// there is at least one entry and no more than MAX_COLOUR_MAP_ENTRIES.
std::shared_ptr<const Colour_Map> create_colour_map(const std::vector<Colour_Map_Entry>& entries);

}  // namespace zorvex
