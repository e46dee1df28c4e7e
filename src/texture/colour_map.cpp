#include "texture/colour_map.h"

namespace zorvex {

namespace {

bool identical(const Colour_Map_Entry& a, const Colour_Map_Entry& b)
{
    return a.value == b.value && a.colour.red == b.colour.red && a.colour.green == b.colour.green &&
           a.colour.blue == b.colour.blue && a.colour.filter == b.colour.filter;
}

}  // namespace

std::shared_ptr<const Colour_Map> create_colour_map(const std::vector<Colour_Map_Entry>& entries)
{
    auto map = std::make_shared<Colour_Map>();
    map->entries.reserve(entries.size());
    for (const Colour_Map_Entry& entry : entries) {
        if (map->entries.empty() || !identical(map->entries.back(), entry)) {
            map->entries.push_back(entry);
        }
    }
    return map;
}

}  // namespace zorvex
