/*
 * Builds colour maps and finds the colour that belongs to a value. create_colour_map copies a list
 * into a shared, read-only map; interpolated_colour blends the two entries around the value, while
 * first_colour_at_least picks one entry without blending. Both lookups need at least one entry and
 * ascending values, and create_colour_map keeps the order it is given.
 */
#include "texture/colour_map.h"

namespace zorvex {

namespace {

bool identical(const Colour_Map_Entry& a, const Colour_Map_Entry& b)
{
    return a.value == b.value && a.colour.red == b.colour.red && a.colour.green == b.colour.green &&
           a.colour.blue == b.colour.blue && a.colour.filter == b.colour.filter;
}

double between(double from, double to, double t)
{
    return from + t * (to - from);
}

}  // namespace

std::shared_ptr<const Colour_Map> create_colour_map(const std::vector<Colour_Map_Entry>& entries)
{
    auto map = std::make_shared<Colour_Map>();
    map->entries.reserve(entries.size());
    for (const Colour_Map_Entry& entry : entries) {
        // Only neighbours are compared, so a run of equal entries shrinks to one but A, B, A keeps
        // all three.
        if (map->entries.empty() || !identical(map->entries.back(), entry)) {
            map->entries.push_back(entry);
        }
    }
    return map;
}

Colour interpolated_colour(const Colour_Map& map, double v)
{
    const std::vector<Colour_Map_Entry>& entries = map.entries;
    // Written so that a value that is not a number takes this branch too: no entry is
    // greater than it, and the search below must always find one.
    if (!(v < entries.back().value)) return entries.back().colour;
    // The last value is greater than v here, so the search ends in bounds. It passes entries equal
    // to v: 0.4 in Bozo_Map gives i = 2, hence green.
    std::size_t i = 0;
    while (!(entries[i].value > v)) i++;
    if (i == 0) return entries[0].colour;
    const Colour_Map_Entry& low = entries[i - 1];
    const Colour_Map_Entry& high = entries[i];
    // Since low.value <= v < high.value, the divisor is above zero. Marble_Map at 0.45 gives t =
    // 0.5 and green 0.8 + 0.5 * (0.08 - 0.8) = 0.44.
    const double t = (v - low.value) / (high.value - low.value);
    return {between(low.colour.red, high.colour.red, t), between(low.colour.green, high.colour.green, t),
            between(low.colour.blue, high.colour.blue, t), between(low.colour.filter, high.colour.filter, t)};
}

// On a tie the first entry wins, so 0.4 in Bozo_Map gives white here but green from
// interpolated_colour.
const Colour& first_colour_at_least(const Colour_Map& map, double v)
{
    for (const Colour_Map_Entry& entry : map.entries) {
        if (entry.value >= v) return entry.colour;
    }
    return map.entries.back().colour;
}

namespace {

// The built-in tables, all filter 0. Same values with new colours make sharp edges.
const Colour_Map Bozo_Map{{{0.4, {1, 1, 1, 0}},
                           {0.4, {0, 1, 0, 0}},
                           {0.6, {0, 1, 0, 0}},
                           {0.6, {0, 0, 1, 0}},
                           {0.8, {0, 0, 1, 0}},
                           {0.8, {1, 0, 0, 0}}}};
const Colour_Map Marble_Map{{{0.0, {0.9, 0.8, 0.8, 0}}, {0.9, {0.9, 0.08, 0.08, 0}}, {0.9, {0, 0, 0, 0}}}};
const Colour_Map Wood_Map{{{0.6, {0.666, 0.312, 0.2, 0}}, {0.6, {0.4, 0.1333, 0.066, 0}}}};
const Colour_Map Black_White_Map{{{0.0, {0, 0, 0, 0}}, {1.0, {1, 1, 1, 0}}}};
const Colour_Map Agate_Map{{{0.0, {1, 1, 1, 0}},
                            {0.5, {0.95, 0.75, 0.5, 0}},
                            {0.5, {0.9, 0.7, 0.5, 0}},
                            {0.6, {0.9, 0.7, 0.4, 0}},
                            {0.6, {1.0, 0.7, 0.4, 0}},
                            {1.0, {0.6, 0.3, 0.0, 0}}}};
const Colour_Map Mandel_Map{{{0.001, {0, 0, 0, 0}},
                             {0.001, {0, 1, 1, 0}},
                             {0.012, {1, 1, 0, 0}},
                             {0.015, {1, 0, 1, 0}},
                             {0.1, {0, 1, 1, 0}}}};
const Colour_Map Radial_Map{
    {{0.0, {0, 1, 1, 0}}, {0.333, {1, 1, 0, 0}}, {0.666, {1, 0, 1, 0}}, {1.0, {0, 1, 1, 0}}}};

// A pointer that shares the table without owning it: the tables are never freed.
std::shared_ptr<const Colour_Map> unowned(const Colour_Map& map)
{
    // The empty owner leaves nothing to delete; a plain shared_ptr made from &map would try to
    // delete a static object.
    return std::shared_ptr<const Colour_Map>(std::shared_ptr<const Colour_Map>(), &map);
}

}  // namespace

// The order must match the record's fields: the pointers share one type, so a swap would still
// compile.
const Default_Colour_Maps_Record Default_Colour_Maps{
    unowned(Bozo_Map),  unowned(Marble_Map), unowned(Wood_Map),  unowned(Black_White_Map),
    unowned(Agate_Map), unowned(Mandel_Map), unowned(Radial_Map)};

}  // namespace zorvex
