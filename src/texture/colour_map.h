// Colour maps: the list of (value, colour) entries a patterned pigment reads its colours
// from, entries meant to be in increasing order of value; the lookups in them and the
// built-in maps.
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
// maps are fixed tables that live as long as the program; their pointers own nothing.
struct Colour_Map {
    // At least one entry, in the order the scene wrote them (meant to increase in value).
    std::vector<Colour_Map_Entry> entries;
};

// A new map with the entries in the order given, adjacent entries that are identical in
// value and all four colour components merged into one. The caller has checked that
// there is at least one entry and no more than MAX_COLOUR_MAP_ENTRIES.
std::shared_ptr<const Colour_Map> create_colour_map(const std::vector<Colour_Map_Entry>& entries);

// The colour at v: the last entry's at or past the last entry's value (and for a value
// that is not a number); otherwise, with the first entry whose value is greater than v,
// that entry's colour if it is the first, else the colour interpolated in all four
// components between it and the entry before.
Colour interpolated_colour(const Colour_Map& map, double v);
// The colour of the first entry whose value is at least v, the last entry's when none
// is: how checker and hexagon patterns pick from their colour lists (values 0, 1, 2 ...).
const Colour& first_colour_at_least(const Colour_Map& map, double v);

// The built-in maps that post-processing gives the patterned pigments that have none.
struct Default_Colour_Maps_Record {
    std::shared_ptr<const Colour_Map> Bozo;
    std::shared_ptr<const Colour_Map> Marble;
    std::shared_ptr<const Colour_Map> Wood;
    std::shared_ptr<const Colour_Map> Black_White;
    std::shared_ptr<const Colour_Map> Agate;
    std::shared_ptr<const Colour_Map> Mandel;
    std::shared_ptr<const Colour_Map> Radial;
};

extern const Default_Colour_Maps_Record Default_Colour_Maps;

}  // namespace zorvex
