#include "scene/polynomial_statements.h"

#include "geometry/polynomial_surface.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"

namespace zorvex {

namespace {

// "<", the poly's coefficients in their order (commas optional), ">".
void read_coefficients(Poly& poly)
{
    read_required_token(LEFT_ANGLE_TOKEN);
    for (std::size_t i = 0; i < poly.coefficients.size(); i++) {
        if (i > 0) skip_comma();
        poly.coefficients[i] = read_float();
    }
    read_required_token(RIGHT_ANGLE_TOKEN);
}

// The order of a poly statement, the integer part of a float of 2 to 15.
int read_poly_order()
{
    const double order = read_float();
    // Compared before truncating: the integer part lies in 2 to 15 exactly for these
    // values, and no value (however large) is converted outside int's range.
    if (!(order >= 2.0 && order < MAX_POLY_ORDER + 1.0)) {
        scene_error("Order of poly is out of range");
    }
    skip_comma();
    return static_cast<int>(order);
}

// The statement after its keyword: the order (read from the text when `order` is 0),
// the coefficients and the modifiers.
std::unique_ptr<Object> read_polynomial_statement(int statement_token, int order)
{
    open_brace(statement_token);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    if (order == 0) order = read_poly_order();
    auto poly = std::make_unique<Poly>(order);
    read_coefficients(*poly);
    read_object_modifiers(*poly);
    return poly;
}

}  // namespace

std::unique_ptr<Object> read_poly()
{
    return read_polynomial_statement(POLY_TOKEN, 0);
}

std::unique_ptr<Object> read_cubic()
{
    return read_polynomial_statement(CUBIC_TOKEN, 3);
}

std::unique_ptr<Object> read_quartic()
{
    return read_polynomial_statement(QUARTIC_TOKEN, 4);
}

std::unique_ptr<Object> read_torus()
{
    open_brace(TORUS_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    const double major = read_float();
    skip_comma();
    const double minor = read_float();
    std::unique_ptr<Object> torus = make_torus(major, minor);
    read_object_modifiers(*torus);
    return torus;
}

}  // namespace zorvex
