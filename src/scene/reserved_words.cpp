/*
 * Holds the words and signs of the scene language with their token numbers, and finds the text for
 * a number or the number for a word. Both answers come from one index that is computed from the
 * table while compiling: an array by number for token_name and an open-addressed hash for
 * find_reserved_word. The hash is filled and searched with the same slot function and the same
 * step to the next slot, so a change to one side must be made to the other.
 */
#include "scene/reserved_words.h"

#include <cstddef>
#include <cstdint>

#include "scene/word_hash.h"

namespace zorvex {

// A number may stand in several rows, one for each spelling: color and colour both give
// COLOUR_TOKEN. The first of them is the text token_name returns, so the order of such rows
// matters. Rows such as "camera identifier" or "<" serve token_name alone; their blanks and signs
// keep them out of the word hash. Names must differ even when case is ignored, or a lookup that
// ignores case would find only one of them.
constexpr std::array<Reserved_Word, RESERVED_WORD_COUNT> Reserved_Words = {{
    {ADAPTIVE_TOKEN, "adaptive"},
    {AGATE_TOKEN, "agate"},
    {AGATE_TURB_TOKEN, "agate_turb"},
    {ALL_TOKEN, "all"},
    {ALPHA_TOKEN, "alpha"},
    {AMBIENT_TOKEN, "ambient"},
    {AMPERSAND_TOKEN, "&"},
    {AREA_LIGHT_TOKEN, "area_light"},
    {AT_TOKEN, "@"},
    {BACKGROUND_TOKEN, "background"},
    {BACK_QUOTE_TOKEN, "`"},
    {BACK_SLASH_TOKEN, "\\"},
    {BAR_TOKEN, "|"},
    {BICUBIC_PATCH_TOKEN, "bicubic_patch"},
    {BLOB_TOKEN, "blob"},
    {BLUE_TOKEN, "blue"},
    {BOUNDED_BY_TOKEN, "bounded_by"},
    {BOX_TOKEN, "box"},
    {BOZO_TOKEN, "bozo"},
    {BRICK_TOKEN, "brick"},
    {BRILLIANCE_TOKEN, "brilliance"},
    {BUMPS_TOKEN, "bumps"},
    {BUMPY1_TOKEN, "bumpy1"},
    {BUMPY2_TOKEN, "bumpy2"},
    {BUMPY3_TOKEN, "bumpy3"},
    {BUMP_MAP_TOKEN, "bump_map"},
    {BUMP_SIZE_TOKEN, "bump_size"},
    {CAMERA_ID_TOKEN, "camera identifier"},
    {CAMERA_TOKEN, "camera"},
    {CHECKER_TOKEN, "checker"},
    {CLIPPED_BY_TOKEN, "clipped_by"},
    {CLOCK_TOKEN, "clock"},
    {COLON_TOKEN, ":"},
    {COLOUR_ID_TOKEN, "colour identifier"},
    {COLOUR_MAP_ID_TOKEN, "colour map identifier"},
    {COLOUR_MAP_TOKEN, "color_map"},
    {COLOUR_MAP_TOKEN, "colour_map"},
    {COLOUR_TOKEN, "color"},
    {COLOUR_TOKEN, "colour"},
    {COMMA_TOKEN, ","},
    {COMPONENT_TOKEN, "component"},
    {COMPOSITE_TOKEN, "composite"},
    {CONE_TOKEN, "cone"},
    {CRAND_TOKEN, "crand"},
    {CUBIC_TOKEN, "cubic"},
    {CYLINDER_TOKEN, "cylinder"},
    {DASH_TOKEN, "-"},
    {DECLARE_TOKEN, "declare"},
    {DEFAULT_TOKEN, "default"},
    {DENTS_TOKEN, "dents"},
    {DIFFERENCE_TOKEN, "difference"},
    {DIFFUSE_TOKEN, "diffuse"},
    {DIRECTION_TOKEN, "direction"},
    {DISC_TOKEN, "disc"},
    {DISTANCE_TOKEN, "distance"},
    {DOLLAR_TOKEN, "$"},
    {DUMP_TOKEN, "dump"},
    {END_OF_FILE_TOKEN, "End of File"},
    {EQUALS_TOKEN, "="},
    {EXCLAMATION_TOKEN, "!"},
    {FALLOFF_TOKEN, "falloff"},
    {FILTER_TOKEN, "filter"},
    {FINISH_ID_TOKEN, "finish identifier"},
    {FINISH_TOKEN, "finish"},
    {FLATNESS_TOKEN, "flatness"},
    {FLOAT_ID_TOKEN, "float identifier"},
    {FLOAT_TOKEN, "float constant"},
    {FOG_TOKEN, "fog"},
    {FREQUENCY_TOKEN, "frequency"},
    {GIF_TOKEN, "gif"},
    {GRADIENT_TOKEN, "gradient"},
    {GRANITE_TOKEN, "granite"},
    {GREEN_TOKEN, "green"},
    {HASH_TOKEN, "#"},
    {HAT_TOKEN, "^"},
    {HEIGHT_FIELD_TOKEN, "height_field"},
    {HEXAGON_TOKEN, "hexagon"},
    {IDENTIFIER_TOKEN, "undeclared identifier"},
    {IFF_TOKEN, "iff"},
    {IMAGE_MAP_TOKEN, "image_map"},
    {INCLUDE_TOKEN, "include"},
    {INTERPOLATE_TOKEN, "interpolate"},
    {INTERSECTION_TOKEN, "intersection"},
    {INVERSE_TOKEN, "inverse"},
    {IOR_TOKEN, "ior"},
    {JITTER_TOKEN, "jitter"},
    {LAMBDA_TOKEN, "lambda"},
    {LEFT_ANGLE_TOKEN, "<"},
    {LEFT_CURLY_TOKEN, "{"},
    {LEFT_PAREN_TOKEN, "("},
    {LEFT_SQUARE_TOKEN, "["},
    {LEOPARD_TOKEN, "leopard"},
    {LIGHT_SOURCE_TOKEN, "light_source"},
    {LOCATION_TOKEN, "location"},
    {LOOKS_LIKE_TOKEN, "looks_like"},
    {LOOK_AT_TOKEN, "look_at"},
    {MANDEL_TOKEN, "mandel"},
    {MAP_TYPE_TOKEN, "map_type"},
    {MARBLE_TOKEN, "marble"},
    {MATERIAL_MAP_TOKEN, "material_map"},
    {MAX_INTERSECTIONS_TOKEN, "max_intersections"},
    {MAX_TRACE_LEVEL_TOKEN, "max_trace_level"},
    {MERGE_TOKEN, "merge"},
    {METALLIC_TOKEN, "metallic"},
    {MORTAR_TOKEN, "mortar"},
    {NO_SHADOW_TOKEN, "no_shadow"},
    {OBJECT_ID_TOKEN, "object identifier"},
    {OBJECT_TOKEN, "object"},
    {OCTAVES_TOKEN, "octaves"},
    {OMEGA_TOKEN, "omega"},
    {ONCE_TOKEN, "once"},
    {ONION_TOKEN, "onion"},
    {OPEN_TOKEN, "open"},
    {PAINTED1_TOKEN, "painted1"},
    {PAINTED2_TOKEN, "painted2"},
    {PAINTED3_TOKEN, "painted3"},
    {PERCENT_TOKEN, "%"},
    {PHASE_TOKEN, "phase"},
    {PHONG_SIZE_TOKEN, "phong_size"},
    {PHONG_TOKEN, "phong"},
    {PIGMENT_ID_TOKEN, "pigment identifier"},
    {PIGMENT_TOKEN, "pigment"},
    {PLANE_TOKEN, "plane"},
    {PLUS_TOKEN, "+"},
    {POINT_AT_TOKEN, "point_at"},
    {POLY_TOKEN, "poly"},
    {POT_TOKEN, "pot"},
    {QUADRIC_TOKEN, "quadric"},
    {QUARTIC_TOKEN, "quartic"},
    {QUESTION_TOKEN, "?"},
    {QUICK_COLOUR_TOKEN, "quick_color"},
    {QUICK_COLOUR_TOKEN, "quick_colour"},
    {RADIAL_TOKEN, "radial"},
    {RADIUS_TOKEN, "radius"},
    {RAW_TOKEN, "raw"},
    {RED_TOKEN, "red"},
    {REFLECTION_TOKEN, "reflection"},
    {REFRACTION_TOKEN, "refraction"},
    {RGBF_TOKEN, "rgbf"},
    {RGB_TOKEN, "rgb"},
    {RIGHT_ANGLE_TOKEN, ">"},
    {RIGHT_CURLY_TOKEN, "}"},
    {RIGHT_PAREN_TOKEN, ")"},
    {RIGHT_SQUARE_TOKEN, "]"},
    {RIGHT_TOKEN, "right"},
    {RIPPLES_TOKEN, "ripples"},
    {ROTATE_TOKEN, "rotate"},
    {ROUGHNESS_TOKEN, "roughness"},
    {SCALE_TOKEN, "scale"},
    {SEMI_COLON_TOKEN, ";"},
    {SINGLE_QUOTE_TOKEN, "'"},
    {SKY_TOKEN, "sky"},
    {SLASH_TOKEN, "/"},
    {SMOOTH_TOKEN, "smooth"},
    {SMOOTH_TRIANGLE_TOKEN, "smooth_triangle"},
    {SPECULAR_TOKEN, "specular"},
    {SPHERE_TOKEN, "sphere"},
    {SPOTLIGHT_TOKEN, "spotlight"},
    {SPOTTED_TOKEN, "spotted"},
    {STAR_TOKEN, "*"},
    {STRING_TOKEN, "string"},
    {STURM_TOKEN, "sturm"},
    {TEXTURE_ID_TOKEN, "texture identifier"},
    {TEXTURE_TOKEN, "texture"},
    {TGA_TOKEN, "tga"},
    {THRESHOLD_TOKEN, "threshold"},
    {TIGHTNESS_TOKEN, "tightness"},
    {TILDE_TOKEN, "~"},
    {TILE2_TOKEN, "tile2"},
    {TILES_TOKEN, "tiles"},
    {NORMAL_ID_TOKEN, "normal identifier"},
    {NORMAL_TOKEN, "normal"},
    {TORUS_TOKEN, "torus"},
    {TRACK_TOKEN, "track"},
    {TRANSFORM_ID_TOKEN, "transform identifier"},
    {TRANSFORM_TOKEN, "transform"},
    {TRANSLATE_TOKEN, "translate"},
    {TRIANGLE_TOKEN, "triangle"},
    {TURBULENCE_TOKEN, "turbulence"},
    {TYPE_TOKEN, "type"},
    {UNION_TOKEN, "union"},
    {UP_TOKEN, "up"},
    {USE_COLOUR_TOKEN, "use_color"},
    {USE_COLOUR_TOKEN, "use_colour"},
    {USE_INDEX_TOKEN, "use_index"},
    {U_STEPS_TOKEN, "u_steps"},
    {VECTOR_ID_TOKEN, "vector identifier"},
    {VERSION_TOKEN, "version"},
    {V_STEPS_TOKEN, "v_steps"},
    {WATER_LEVEL_TOKEN, "water_level"},
    {WAVES_TOKEN, "waves"},
    {WOOD_TOKEN, "wood"},
    {WRINKLES_TOKEN, "wrinkles"},
    {X_TOKEN, "x"},
    {Y_TOKEN, "y"},
    {Z_TOKEN, "z"},
}};

namespace {

// Every one of the 196 entries is written out (a short initializer list would leave
// empty entries) and names a token number in range.
constexpr bool table_is_complete()
{
    for (const Reserved_Word& entry : Reserved_Words) {
        if (entry.Name == nullptr || entry.Kind < 0 || entry.Kind >= TOKEN_KIND_COUNT) return false;
    }
    return true;
}
// A failure stops the build, so the code below can read each Name without a test for null and need
// not expect a negative Kind.
static_assert(table_is_complete());

// Slots of the word hash: a power of two well above the number of entries.
constexpr std::size_t WORD_HASH_SIZE = 512;

// Slot of a keyword: its length and three of its case-folded characters, mixed by one
// multiplication. Far cheaper than a hash over every character, and the probe compares the
// word in full anyway; no two keywords fall more than a few slots apart.
constexpr std::size_t keyword_slot(std::string_view word)
{
    // Folding makes the slot independent of case, so a lookup that ignores case starts where the
    // keyword was entered.
    const auto folded = [&word](std::size_t i) {
        return static_cast<std::uint32_t>(fold_case(static_cast<unsigned char>(word[i])));
    };
    // The word must not be empty, since size() - 1 would wrap round; find_reserved_word returns
    // early for an empty one. For sphere the length is 6 and last is 5, so the key is made of 6,
    // s, e and the h at index 2. A one-letter word uses its letter three times.
    const std::size_t last = word.size() - 1;
    const std::uint32_t key = static_cast<std::uint32_t>(word.size()) | folded(0) << 8 | folded(last) << 16 |
                              folded(last / 2) << 24;
    // The product wraps modulo 2^32 and its top 9 bits are the slot, 0 to 511. The low bits would
    // not do: they depend on the low bits of the key alone, which hold the length.
    return (key * 2654435761u) >> 23;
}
// Ties the shift to the table size: 32 - 23 = 9 bits give 512 slots. Changing WORD_HASH_SIZE alone
// fails here instead of leaving slots unreached or indexing past the array.
static_assert(WORD_HASH_SIZE == std::size_t{1} << (32 - 23));

constexpr bool is_word_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A keyword in the word hash, its length known so that a probe compares at once.
struct Word_Slot {
    std::string_view Name;
    int Kind = -1;  // -1: an empty slot
};

struct Word_Index_Record {
    std::array<Word_Slot, WORD_HASH_SIZE> Slots{};
    // The first entry of each token number, for token_name.
    std::array<const char*, RESERVED_WORD_COUNT> Names{};

    constexpr Word_Index_Record()
    {
        // Numbers that no row uses keep the empty text, so token_name has a string to return for
        // them too.
        Names.fill("");
        // Runs from the last row to the first, so the earliest row of a number is written last and
        // stays: COLOUR_TOKEN gets colour first, then color. The condition tests entry before
        // lowering it, so the body sees 195 down to 0 and the unsigned counter is never used after
        // it wraps.
        for (std::size_t entry = Reserved_Words.size(); entry-- > 0;) {
            Names[static_cast<std::size_t>(Reserved_Words[entry].Kind)] = Reserved_Words[entry].Name;
        }
        for (std::size_t entry = 0; entry < Reserved_Words.size(); ++entry) {
            std::string_view name = Reserved_Words[entry].Name;
            bool is_word = true;
            for (char c : name) is_word = is_word && is_word_character(c);
            if (!is_word) continue;
            // A word whose slot is taken moves on to the next free one, going from slot 511 to
            // slot 0. At most 196 words share 512 slots, so a free one is always found.
            std::size_t slot = keyword_slot(name);
            while (Slots[slot].Kind >= 0) slot = (slot + 1) & (WORD_HASH_SIZE - 1);
            Slots[slot] = Word_Slot{name, Reserved_Words[entry].Kind};
        }
    }
};

// Built while compiling: a lookup reads a constant table, with no first-use guard.
constexpr Word_Index_Record WORD_INDEX{};

}  // namespace

const char* token_name(int kind)
{
    if (kind < 0 || kind >= RESERVED_WORD_COUNT) return "";
    return WORD_INDEX.Names[static_cast<std::size_t>(kind)];
}

int find_reserved_word(std::string_view word, bool ignore_case)
{
    const Word_Index_Record& index = WORD_INDEX;
    // Names differ from each other even without regard to case, so the first match in
    // the probe sequence is the only one.
    if (word.empty()) return -1;
    // Follows the path the word would have taken when entered, so reaching an empty slot proves
    // that it is absent. The table always has empty slots, so the loop ends for an unknown word as
    // well. Other keywords met on the way are passed over by the comparison.
    for (std::size_t slot = keyword_slot(word); index.Slots[slot].Kind >= 0;
         slot = (slot + 1) & (WORD_HASH_SIZE - 1)) {
        const Word_Slot& entry = index.Slots[slot];
        if (words_match(word, entry.Name, ignore_case)) return entry.Kind;
    }
    return -1;
}

}  // namespace zorvex
