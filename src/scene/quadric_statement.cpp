/*
 * Reads ten numbers as three vectors and a constant and builds a quadric from them; <1, 1, 1>, <0,
 * 0, 0>, <0, 0, 0>, -1 gives the unit sphere.
 */
#include "scene/quadric_statement.h"

#include "geometry/quadric.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"

namespace zorvex {

std::unique_ptr<Object> read_quadric()
{
    open_brace(QUADRIC_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    Vector square_terms;
    Vector mixed_terms;
    Vector linear_terms;
    read_vector(square_terms);
    skip_comma();
    read_vector(mixed_terms);
    skip_comma();
    read_vector(linear_terms);
    skip_comma();
    const double constant = read_float();
    std::unique_ptr<Object> quadric = make_quadric(square_terms, mixed_terms, linear_terms, constant);
    // Also consumes the closing brace, so no close_brace call follows.
    read_object_modifiers(*quadric);
    return quadric;
}

}  // namespace zorvex
