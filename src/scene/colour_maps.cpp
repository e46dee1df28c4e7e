#include "scene/colour_maps.h"

#include <vector>

#include "scene/declared_values.h"
#include "scene/expressions.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"
#include "texture/colour_map.h"

namespace zorvex {

namespace {

constexpr std::size_t MAX_COLOUR_LIST = 40;
// A checker-like pattern given too few colours takes these, in this order.
const Colour DEFAULT_LIST_COLOURS[] = {
    {0.0, 0.0, 1.0, 0.0},  // blue
    {0.0, 1.0, 0.0, 0.0},  // green
    {1.0, 0.0, 0.0, 0.0},  // red
};

// The keyword colour, then a colour.
Colour read_keyword_colour()
{
    read_required_token(COLOUR_TOKEN);
    Colour colour;
    read_colour(colour);
    return colour;
}

void check_map_length(const std::vector<Colour_Map_Entry>& entries, std::size_t limit)
{
    if (entries.size() > limit) {
        scene_error("Colour_Map too long");
    }
}

// [value colour c] or [value1 value2 colour c1 colour c2], after the "[".
void read_map_bracket(std::vector<Colour_Map_Entry>& entries)
{
    double first_value = read_float();
    skip_comma();
    next_token();
    if (Token.Kind == COLOUR_TOKEN) {
        Colour colour;
        read_colour(colour);
        entries.push_back({first_value, colour});
    } else {
        push_back_token();
        double second_value = read_float();
        skip_comma();
        Colour first_colour = read_keyword_colour();
        Colour second_colour = read_keyword_colour();
        entries.push_back({first_value, first_colour});
        entries.push_back({second_value, second_colour});
        // A two-colour bracket that starts with one entry free would overfill the map.
        check_map_length(entries, MAX_COLOUR_MAP_ENTRIES);
    }
    read_required_token(RIGHT_SQUARE_TOKEN);
}

}  // namespace

std::shared_ptr<const Colour_Map> read_colour_map()
{
    open_brace(COLOUR_MAP_TOKEN);
    next_token();
    if (Token.Kind == COLOUR_MAP_ID_TOKEN) {
        std::shared_ptr<const Colour_Map> declared = declared_colour_map(Token.Symbol);
        if (declared == nullptr) {
            expected_token(COLOUR_MAP_ID_TOKEN);
        }
        close_brace();
        return declared;
    }
    push_back_token();

    std::vector<Colour_Map_Entry> entries;
    for (;;) {
        next_token();
        if (Token.Kind != LEFT_SQUARE_TOKEN) {
            push_back_token();
            break;
        }
        // The bracket that would make the map's 40th entry is refused.
        check_map_length(entries, MAX_COLOUR_MAP_ENTRIES - 1);
        read_map_bracket(entries);
    }
    if (entries.empty()) {
        scene_error("Must have at least one color in colour map");
    }
    std::shared_ptr<const Colour_Map> map = create_colour_map(entries);
    close_brace();
    return map;
}

std::shared_ptr<const Colour_Map> read_colour_list(int n)
{
    std::vector<Colour_Map_Entry> entries;
    for (;;) {
        next_token();
        if (Token.Kind != COLOUR_TOKEN) {
            push_back_token();
            break;
        }
        if (entries.size() >= MAX_COLOUR_LIST) {
            scene_error("Too many colors");
        }
        Colour colour;
        read_colour(colour);
        entries.push_back({static_cast<double>(entries.size()), colour});
    }
    for (int k = static_cast<int>(entries.size()); k < n && k < 3; k++) {
        entries.push_back({static_cast<double>(k), DEFAULT_LIST_COLOURS[k]});
    }
    if (entries.empty()) {
        return nullptr;
    }
    // Built directly: the entries' values all differ, so nothing merges, and a list may
    // hold one entry more than a colour map.
    return std::make_shared<const Colour_Map>(Colour_Map{std::move(entries)});
}

}  // namespace zorvex
