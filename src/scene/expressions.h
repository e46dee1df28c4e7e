// Float and vector expressions, scale vectors, colours and the optional comma.
// Every reader reads the token that ends its expression and pushes it back.
#pragma once

#include "base/colour.h"
#include "base/vectors.h"
#include "scene/colour_maps.h"

namespace zorvex {

// Nesting of parentheses, angle brackets and unary signs that an expression may reach
// before the parse is stopped (far above real scenes, well below the stack's limit).
constexpr int MAX_EXPRESSION_DEPTH = 1000;

struct Expression_State_Record {
    // Set by every vector-only element read (an angle-bracket vector, a vector
    // identifier, x, y or z); tells a float expression from a vector expression.
    int Vector_Seen = 0;
    int Depth = 0;  // current nesting of the factor readers
};

extern Expression_State_Record Expressions;

// True for the tokens that begin a float expression: clock, "-", a float identifier,
// a float constant, "(", "+" and version.
bool begins_float_expression(int token_kind);

double read_float_factor();
double read_float_term();
// Below version 1.5 a single factor; from 1.5 on sums of terms.
double read_float();
// A float expression whose integer part (truncated) is wanted; a value outside the range
// of int stops the parse.
int read_integer();

void read_vector_factor(Vector& result);
void read_vector_term(Vector& result);
void read_vector_expression(Vector& result);
// Where a vector is required: from version 1.5 on a float-only expression is an error.
void read_vector(Vector& result);
// A vector expression whose zero components become 1 with a warning.
void read_scale_vector(Vector& result);
// A vector expression telling which it was: answers 1 with result set for a vector,
// 0 for a float (its value in result.x).
int read_float_or_vector(Vector& result);

void read_colour(Colour& result);

// Reads the next token and pushes it back unless it is ",".
void skip_comma();

}  // namespace zorvex
