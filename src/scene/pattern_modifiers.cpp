/*
 * Reads one shared modifier of a pigment or normal pattern, starting from the current token, so
 * the caller has already read the keyword and can try that token elsewhere when the answer is
 * false.
 */
#include "scene/pattern_modifiers.h"

#include "scene/expressions.h"
#include "scene/reserved_words.h"
#include "scene/tokenizer.h"
#include "scene/transform_statement.h"

namespace zorvex {

namespace {

void read_turbulence(Pattern& pattern)
{
    read_vector_expression(pattern.turbulence);
    const Vector& t = pattern.turbulence;
    if (t.x != 0.0 || t.y != 0.0 || t.z != 0.0) {
        pattern.pattern_flags |= TURBULENCE_FLAG;
    }
}

}  // namespace

bool read_pattern_modifier(Pattern& pattern)
{
    switch (Token.Kind) {
        case LAMBDA_TOKEN:
            pattern.lambda = read_float();
            return true;
        case OMEGA_TOKEN:
            pattern.omega = read_float();
            return true;
        case TURBULENCE_TOKEN:
            read_turbulence(pattern);
            return true;
        default: {
            if (!is_transformation_token(Token.Kind)) {
                return false;
            }
            Transform step;
            read_transformation(step);
            // Each transformation is applied on its own as soon as it is read, so their order in
            // the text matters.
            transform_pattern(pattern, step);
            return true;
        }
    }
}

}  // namespace zorvex
