/*
 * Builds a normal pattern in the caller's slot from a normal block. The slot is settled first, by
 * a declared copy, by what it already holds or by the default; then at most one type is read, and
 * then modifiers until a token is not one. The helpers examine the current token, so after each
 * one that consumes its item the next token must be fetched before the following test.
 */
#include "scene/normal_statement.h"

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

// Version from which frequency and phase on a normal that ignores them are reported.
constexpr double WAVE_ONLY_WARNING_VERSION = 1.5;

// The normal types that take an amount.
constexpr Token_Number NORMAL_TYPES[] = {
    {WAVES_TOKEN, WAVES_NORMAL},   {RIPPLES_TOKEN, RIPPLES_NORMAL}, {WRINKLES_TOKEN, WRINKLES_NORMAL},
    {BUMPS_TOKEN, BUMPS_NORMAL},   {DENTS_TOKEN, DENTS_NORMAL},     {BUMPY1_TOKEN, BUMPY1_NORMAL},
    {BUMPY2_TOKEN, BUMPY2_NORMAL}, {BUMPY3_TOKEN, BUMPY3_NORMAL},
};

// Only waves and ripples read frequency and phase.
void warn_unless_wave(const Normal_Pattern& pattern, const char* message)
{
    if (pattern.pattern_type != WAVES_NORMAL && pattern.pattern_type != RIPPLES_NORMAL) {
        scene_warning(WAVE_ONLY_WARNING_VERSION, "%s", message);
    }
}

}  // namespace

void ensure_normal_pattern(std::unique_ptr<Normal_Pattern>& pattern)
{
    if (pattern != nullptr) {
        return;
    }
    // The slot gets its own copy, so later changes to it leave the default texture as it was.
    const Normal_Pattern* fallback = Parser.Default_Texture->normal_pattern.get();
    pattern = fallback != nullptr ? copy_normal_pattern(fallback) : create_normal_pattern();
}

bool is_normal_type_token(int token_kind)
{
    // The 0 passed as fallback marks a token that is not in the table.
    return token_kind == BUMP_MAP_TOKEN || token_number(NORMAL_TYPES, token_kind, 0) != 0;
}

void read_normal_type(Normal_Pattern& pattern)
{
    if (Token.Kind == BUMP_MAP_TOKEN) {
        parse_bump_map(pattern);
        return;
    }
    // The old type is the fallback, so a token outside the table would leave it unchanged.
    pattern.pattern_type = token_number(NORMAL_TYPES, Token.Kind, pattern.pattern_type);
    pattern.amount = read_float();
}

bool read_normal_modifier(Normal_Pattern& pattern)
{
    switch (Token.Kind) {
        case FREQUENCY_TOKEN:
            // This is only a warning: the value is still read and stored, which keeps the parse in
            // step.
            warn_unless_wave(pattern, "Cannot use frequency with this normal");
            pattern.frequency = read_float();
            return true;
        case PHASE_TOKEN:
            warn_unless_wave(pattern, "Cannot use phase with this normal");
            pattern.phase = read_float();
            return true;
        case OCTAVES_TOKEN:
            pattern.octaves = read_integer();
            return true;
        default:
            return read_pattern_modifier(pattern);
    }
}

void parse_normal(std::unique_ptr<Normal_Pattern>& pattern)
{
    open_brace(NORMAL_TOKEN);
    next_token();
    // In "normal { Name scale 2 }" the name is still current after the copy, so the parse steps on
    // to scale.
    if (copy_declared_into(pattern, NORMAL_ID_TOKEN, declared_normal, copy_normal_pattern)) {
        next_token();
    }
    ensure_normal_pattern(pattern);
    if (is_normal_type_token(Token.Kind)) {
        read_normal_type(*pattern);
        next_token();
    } else if (Parser.Not_In_Default && pattern->pattern_type == 0) {
        // A type that came with the identifier or was already in the slot counts, so such a block
        // may hold modifiers alone.
        expected("normal body");
    }
    while (read_normal_modifier(*pattern)) {
        next_token();
    }
    push_back_token();
    close_brace();
}

}  // namespace zorvex
