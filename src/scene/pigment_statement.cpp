/*
 * Turns the body of a pigment statement into a Pigment by looking at one token at a time. The
 * pattern and modifier readers share one protocol: true means that the item and its values are
 * consumed and the caller must fetch the next token, false means that the token was not theirs and
 * is still current. parse_pigment runs the pattern reader first and the modifiers after it,
 * because some modifier checks look at the pattern type already set. A token that neither reader
 * takes is pushed back and must be the closing brace.
 */
#include "scene/pigment_statement.h"

#include "scene/colour_maps.h"
#include "scene/declared_values.h"
#include "scene/expressions.h"
#include "scene/map_statements.h"
#include "scene/parser.h"
#include "scene/pattern_modifiers.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/token_numbers.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

constexpr int MIN_PIGMENT_OCTAVES = 1;
constexpr int MAX_PIGMENT_OCTAVES = 10;

// Versions from which these misuses are reported.
constexpr double COLOUR_MAP_WARNING_VERSION = 1.5;
constexpr double AGATE_TURB_WARNING_VERSION = 1.9;
constexpr double NO_PATTERN_WARNING_VERSION = 1.7;

// The pattern keywords that need nothing after them.
constexpr Token_Number PLAIN_PATTERNS[] = {
    {AGATE_TOKEN, AGATE_PATTERN},       {BOZO_TOKEN, BOZO_PATTERN},
    {GRANITE_TOKEN, GRANITE_PATTERN},   {LEOPARD_TOKEN, LEOPARD_PATTERN},
    {MARBLE_TOKEN, MARBLE_PATTERN},     {ONION_TOKEN, ONION_PATTERN},
    {PAINTED1_TOKEN, PAINTED1_PATTERN}, {PAINTED2_TOKEN, PAINTED2_PATTERN},
    {PAINTED3_TOKEN, PAINTED2_PATTERN}, {SPOTTED_TOKEN, SPOTTED_PATTERN},
    {WOOD_TOKEN, WOOD_PATTERN},         {RADIAL_TOKEN, RADIAL_PATTERN},
};

// The type of a pattern keyword that needs nothing after it, or NO_PATTERN.
int plain_pattern_type(int token_kind)
{
    // NO_PATTERN doubles as the answer for a token that is not in the table, so no entry of the
    // table may map to it.
    return token_number(PLAIN_PATTERNS, token_kind, NO_PATTERN);
}

bool begins_colour(int token_kind)
{
    switch (token_kind) {
        case COLOUR_TOKEN:
        case RGB_TOKEN:
        case RGBF_TOKEN:
        case RED_TOKEN:
        case GREEN_TOKEN:
        case BLUE_TOKEN:
        case FILTER_TOKEN:
        case ALPHA_TOKEN:
        case COLOUR_ID_TOKEN:
            return true;
        default:
            return false;
    }
}

// The current token begins a colour: the pigment becomes that solid colour, which is
// also its quick colour.
void read_solid_colour(Pigment& pigment)
{
    // The word colour only introduces the value and is dropped. Any other starting token, such as
    // red or a colour identifier, is part of the value itself, so read_colour must see it again.
    if (Token.Kind != COLOUR_TOKEN) {
        push_back_token();
    }
    Colour colour;
    read_colour(colour);
    pigment.pattern_type = COLOUR_PATTERN;
    pigment.colour = colour;
    pigment.quick_colour = colour;
}

// The pattern kinds that choose their colours directly and have no use for a map.
bool ignores_colour_map(int pattern_type)
{
    // Checker and hexagon keep their own two or three colours in the colour_map field, so a
    // colour_map item after them replaces those colours.
    return pattern_type == COLOUR_PATTERN || pattern_type == CHECKER_PATTERN ||
           pattern_type == HEXAGON_PATTERN || pattern_type == IMAGE_MAP_PATTERN;
}

int limited_octaves(int octaves)
{
    // Out of range counts are moved to the nearest limit without a message: 0 becomes 1, 14
    // becomes 10.
    if (octaves < MIN_PIGMENT_OCTAVES) {
        return MIN_PIGMENT_OCTAVES;
    }
    return octaves > MAX_PIGMENT_OCTAVES ? MAX_PIGMENT_OCTAVES : octaves;
}

}  // namespace

bool is_texture_pattern_token(int token_kind)
{
    switch (token_kind) {
        // Must be answered before the default branch, since radial is in PLAIN_PATTERNS and would
        // give true there.
        case RADIAL_TOKEN:
            return false;
        case CHECKER_TOKEN:
        case GRADIENT_TOKEN:
        case HEXAGON_TOKEN:
        case IMAGE_MAP_TOKEN:
        case MANDEL_TOKEN:
            return true;
        default:
            return plain_pattern_type(token_kind) != NO_PATTERN || begins_colour(token_kind);
    }
}

bool read_pigment_pattern(Pigment& pigment)
{
    switch (Token.Kind) {
        case CHECKER_TOKEN:
            pigment.pattern_type = CHECKER_PATTERN;
            pigment.colour_map = read_colour_list(2);
            return true;
        case HEXAGON_TOKEN:
            pigment.pattern_type = HEXAGON_PATTERN;
            pigment.colour_map = read_colour_list(3);
            return true;
        case GRADIENT_TOKEN:
            pigment.pattern_type = GRADIENT_PATTERN;
            read_vector(pigment.gradient);
            return true;
        case MANDEL_TOKEN:
            pigment.pattern_type = MANDEL_PATTERN;
            pigment.iterations = read_integer();
            return true;
        case IMAGE_MAP_TOKEN:
            parse_image_map(pigment);
            return true;
        default:
            break;
    }
    if (begins_colour(Token.Kind)) {
        read_solid_colour(pigment);
        return true;
    }
    int type = plain_pattern_type(Token.Kind);
    // Nothing has been written to the pigment at this point, so a pigment copied from a declared
    // one keeps its pattern when the body names no new one.
    if (type == NO_PATTERN) {
        return false;
    }
    pigment.pattern_type = type;
    return true;
}

bool read_pigment_modifier(Pigment& pigment)
{
    switch (Token.Kind) {
        case COLOUR_MAP_TOKEN:
            if (ignores_colour_map(pigment.pattern_type)) {
                scene_warning(COLOUR_MAP_WARNING_VERSION, "Cannot use color map with this pigment type");
            }
            // Read even after the warning, because the map's tokens have to be consumed before the
            // next modifier can be recognised.
            pigment.colour_map = read_colour_map();
            return true;
        case FREQUENCY_TOKEN:
            pigment.frequency = read_float();
            return true;
        case PHASE_TOKEN:
            pigment.phase = read_float();
            return true;
        case OCTAVES_TOKEN:
            pigment.octaves = limited_octaves(read_integer());
            return true;
        case QUICK_COLOUR_TOKEN:
            read_colour(pigment.quick_colour);
            return true;
        case AGATE_TURB_TOKEN:
            // In a default statement agate_turb may be set without agate, for pigments that start
            // from the default later, so only other pigments are warned about.
            if (Parser.Not_In_Default && pigment.pattern_type != AGATE_PATTERN) {
                scene_warning(AGATE_TURB_WARNING_VERSION, "Attempt to use agate_turb on non-agate");
            }
            pigment.agate_turb = read_float();
            return true;
        default:
            return read_pattern_modifier(pigment);
    }
}

void parse_pigment(std::unique_ptr<Pigment>& pigment)
{
    open_brace(PIGMENT_TOKEN);
    next_token();
    // The identifier counts only as the first item. After a copy the next token is fetched;
    // otherwise the current one is still to be examined as a pattern or a modifier.
    if (copy_declared_into(pigment, PIGMENT_ID_TOKEN, declared_pigment, copy_pigment)) {
        next_token();
    }
    // radial lets one more pattern item follow, which then replaces it.
    while (read_pigment_pattern(*pigment)) {
        next_token();
        // For radial marble octaves 14, radial keeps the loop going, marble replaces it and ends
        // the loop, and octaves is left to the modifiers, which store 10.
        if (pigment->pattern_type != RADIAL_PATTERN) {
            break;
        }
    }
    while (read_pigment_modifier(*pigment)) {
        next_token();
    }
    // The loops stop with an unused token already read, while close_brace fetches its own, so
    // without this step the closing brace would be skipped.
    push_back_token();
    // A type copied from a declared pigment also counts as specified.
    if (Parser.Not_In_Default && pigment->pattern_type == NO_PATTERN) {
        scene_warning(NO_PATTERN_WARNING_VERSION, "Pigment type unspecified or not 1st item");
    }
    close_brace();
}

}  // namespace zorvex
