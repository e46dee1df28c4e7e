/*
 * Evaluates float, vector and colour expressions directly from the token stream, without building
 * a tree. Factors are combined into terms by * and /, and terms into expressions by + and -, which
 * gives the usual precedence. Every level reads one token ahead and puts it back when it is not
 * its own, so the caller finds the stream just after the expression. The shared Expressions record
 * carries the nesting depth and whether a true vector has been met; Language.Version decides
 * whether operators are read at all in read_float and read_vector.
 */
#include "scene/expressions.h"

#include <climits>
#include <cmath>

#include "base/option_record.h"
#include "scene/declared_values.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/scene_language.h"
#include "scene/tokenizer.h"

namespace zorvex {

Expression_State_Record Expressions;

namespace {

// Below this version read_float and read_vector take a single factor and leave any operator after
// it unread.
constexpr double VERSION_WITH_OPERATORS = 1.5;

// Counts one level of factor nesting for as long as it lives. Parentheses, angle
// brackets and unary minus signs all recurse through the factor readers, so a scene
// that nests them thousands deep is stopped here rather than by the stack.
class Nesting_Level {
   public:
    Nesting_Level()
    {
        // Checked before counting: a constructor that throws gets no destructor call,
        // so a level counted here would never be given back.
        if (Expressions.Depth >= MAX_EXPRESSION_DEPTH) {
            scene_error("Expression nested too deeply");
        }
        ++Expressions.Depth;
    }
    ~Nesting_Level() { --Expressions.Depth; }
    // A copy would give back the same level twice, so copying is ruled out.
    Nesting_Level(const Nesting_Level&) = delete;
    Nesting_Level& operator=(const Nesting_Level&) = delete;
};

// The value of the current token, a float identifier.
double current_declared_float()
{
    const double* value = declared_float(Token.Symbol);
    if (value == nullptr) {
        expected_token(FLOAT_ID_TOKEN);
    }
    return *value;
}

const Colour& current_declared_colour()
{
    const Colour* value = declared_colour(Token.Symbol);
    if (value == nullptr) {
        expected_token(COLOUR_ID_TOKEN);
    }
    return *value;
}

// An expression's value, refused when it is not a finite number (a literal too large for
// a double, a division by zero, an overflow): every shape, colour and transform made of
// it would be NaN.
double finite_value(double value)
{
    // Returns its argument so that it can wrap a result; some callers use it only for the check.
    if (!std::isfinite(value)) {
        scene_error("Float value out of range");
    }
    return value;
}

// n float expressions (commas optional) into the given components, then ">".
void read_bracketed_floats(double* const components[], int n)
{
    // A comma is skipped only between components, so one before the closing bracket is an error.
    for (int i = 0; i < n; i++) {
        if (i > 0) {
            skip_comma();
        }
        *components[i] = read_float();
    }
    read_required_token(RIGHT_ANGLE_TOKEN);
}

}  // namespace

// Lists the same tokens that read_float_factor accepts; a token added to one belongs in the other.
// It only looks at the kind and consumes nothing.
bool begins_float_expression(int token_kind)
{
    switch (token_kind) {
        case CLOCK_TOKEN:
        case DASH_TOKEN:
        case FLOAT_ID_TOKEN:
        case FLOAT_TOKEN:
        case LEFT_PAREN_TOKEN:
        case PLUS_TOKEN:
        case VERSION_TOKEN:
            return true;
        default:
            return false;
    }
}

double read_float_factor()
{
    // Lives until the call returns, so each recursion holds one level more: -(-5) is three deep
    // when it reaches the 5.
    Nesting_Level level;
    for (;;) {
        next_token();
        switch (Token.Kind) {
            case CLOCK_TOKEN:
                return Options.Clock_Value;
            case VERSION_TOKEN:
                return Language.Version;
            case FLOAT_TOKEN:
                return Token.Value;
            case FLOAT_ID_TOKEN:
                return current_declared_float();
            case DASH_TOKEN:
                // The minus takes only the next factor, so -2*3 is read as (-2)*3.
                return -read_float_factor();
            case PLUS_TOKEN:
                // Leaves the switch and loops for the next token, so a run of plus signs adds no
                // nesting.
                break;  // a unary plus changes nothing
            case LEFT_PAREN_TOKEN: {
                double value = read_float();
                read_required_token(RIGHT_PAREN_TOKEN);
                return value;
            }
            default:
                expected("float factor");
        }
    }
}

double read_float_term()
{
    // Works from left to right: 8/4/2 gives 2 and then 1, not 8/(4/2) = 4.
    double value = read_float_factor();
    for (;;) {
        next_token();
        if (Token.Kind == STAR_TOKEN) {
            value *= read_float_factor();
        } else if (Token.Kind == SLASH_TOKEN) {
            // A zero divisor is not tested here; the infinity or NaN it gives is refused in
            // read_float.
            value /= read_float_factor();
        } else {
            push_back_token();
            return value;
        }
    }
}

double read_float()
{
    if (Language.Version < VERSION_WITH_OPERATORS) {
        return finite_value(read_float_factor());
    }
    // For 2+3*4 the first term is 2 and the second already 12, giving 14. Subtraction also runs
    // from the left, so 10-4-3 is 3.
    double value = read_float_term();
    for (;;) {
        next_token();
        if (Token.Kind == PLUS_TOKEN) {
            value += read_float_term();
        } else if (Token.Kind == DASH_TOKEN) {
            value -= read_float_term();
        } else {
            push_back_token();
            return finite_value(value);
        }
    }
}

int read_integer()
{
    double value = read_float();
    // Checked as a double first: converting a value outside int's range is undefined.
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0)) {
        scene_error("Integer value out of range");
    }
    // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(value);
}

// Reads one vector factor. Vector_Seen is set only by true vectors (angle brackets, a vector
// identifier, x, y or z) and never cleared here, so the callers can tell afterwards whether the
// expression held one.
void read_vector_factor(Vector& result)
{
    Nesting_Level level;
    for (;;) {
        next_token();
        switch (Token.Kind) {
            case CLOCK_TOKEN:
            case FLOAT_ID_TOKEN:
            case FLOAT_TOKEN:
            case VERSION_TOKEN: {
                // A float stands for all three components.
                push_back_token();
                // Reads the pushed-back token again, and only a factor, so operators after it are
                // applied to vectors. The check is needed here because read_vector may return a
                // bare factor without the checks of read_vector_expression.
                double value = finite_value(read_float_factor());
                result = {value, value, value};
                return;
            }
            case DASH_TOKEN:
                read_vector_factor(result);
                result = -result;
                return;
            case LEFT_ANGLE_TOKEN: {
                // The components go through read_float, which leaves this flag alone.
                Expressions.Vector_Seen = 1;
                double* const components[] = {&result.x, &result.y, &result.z};
                read_bracketed_floats(components, 3);
                return;
            }
            case LEFT_PAREN_TOKEN:
                // Reads a vector expression even if it holds only floats: (2+3) gives 5 in all
                // three components and leaves Vector_Seen unset.
                read_vector_expression(result);
                read_required_token(RIGHT_PAREN_TOKEN);
                return;
            case PLUS_TOKEN:
                break;
            case VECTOR_ID_TOKEN: {
                const Vector* value = declared_vector(Token.Symbol);
                if (value == nullptr) {
                    expected_token(VECTOR_ID_TOKEN);
                }
                result = *value;
                Expressions.Vector_Seen = 1;
                return;
            }
            case X_TOKEN:
                result = {1.0, 0.0, 0.0};
                Expressions.Vector_Seen = 1;
                return;
            case Y_TOKEN:
                result = {0.0, 1.0, 0.0};
                Expressions.Vector_Seen = 1;
                return;
            case Z_TOKEN:
                result = {0.0, 0.0, 1.0};
                Expressions.Vector_Seen = 1;
                return;
            default:
                expected("vector factor");
        }
    }
}

void read_vector_term(Vector& result)
{
    read_vector_factor(result);
    for (;;) {
        next_token();
        Vector other;
        if (Token.Kind == STAR_TOKEN) {
            read_vector_factor(other);
            result = multiply(result, other);
        } else if (Token.Kind == SLASH_TOKEN) {
            read_vector_factor(other);
            // Divides component by component: <2,4,6>/2 is <1,2,3>. In <1,2,3>/x the divisors for
            // y and z are 0, and the infinite results are refused in read_vector_expression.
            result = {result.x / other.x, result.y / other.y, result.z / other.z};
        } else {
            push_back_token();
            return;
        }
    }
}

void read_vector_expression(Vector& result)
{
    read_vector_term(result);
    for (;;) {
        next_token();
        Vector other;
        if (Token.Kind == PLUS_TOKEN) {
            read_vector_term(other);
            result = result + other;
        } else if (Token.Kind == DASH_TOKEN) {
            read_vector_term(other);
            result = result - other;
        } else {
            push_back_token();
            // Called for the error alone; the returned values are not needed.
            finite_value(result.x);
            finite_value(result.y);
            finite_value(result.z);
            return;
        }
    }
}

void read_vector(Vector& result)
{
    // The flag survives from earlier expressions, so it must be cleared before reading.
    Expressions.Vector_Seen = 0;
    if (Language.Version < VERSION_WITH_OPERATORS) {
        read_vector_factor(result);
        return;
    }
    read_vector_expression(result);
    // From version 1.5 on, 2*3 alone is refused here; before it, a lone float was returned above
    // as three equal components.
    if (!Expressions.Vector_Seen) {
        scene_error("Vector expected but float only expression found");
    }
}

void read_scale_vector(Vector& result)
{
    // Vector_Seen is not consulted, so a plain float is welcome: 2 scales by 2 along every axis.
    read_vector_expression(result);
    double* const components[] = {&result.x, &result.y, &result.z};
    const char axis_names[] = {'X', 'Y', 'Z'};
    for (int i = 0; i < 3; i++) {
        // <2,0,1> becomes <2,1,1> with one warning, for Y.
        if (*components[i] == 0.0) {
            *components[i] = 1.0;
            scene_warning(0.0, "Illegal Value: Scale %c by 0.0. Changed to 1.0\n", axis_names[i]);
        }
    }
}

// Answers 1 when a true vector was read. On 0 the expression held only floats, each of which was
// spread over all three components.
int read_float_or_vector(Vector& result)
{
    Expressions.Vector_Seen = 0;
    read_vector_expression(result);
    return Expressions.Vector_Seen;
}

// Reads an optional starting colour and then any number of single components that override it in
// the order read. For example, rgb <1,0,0> green 0.5 ends with red 1, green 0.5 and blue 0.
void read_colour(Colour& result)
{
    // Components the scene does not name, such as the filter after rgb, keep the values set here.
    result = Colour{};
    next_token();
    switch (Token.Kind) {
        case COLOUR_ID_TOKEN:
            result = current_declared_colour();
            break;
        case RGBF_TOKEN: {
            read_required_token(LEFT_ANGLE_TOKEN);
            double* const components[] = {&result.red, &result.green, &result.blue, &result.filter};
            read_bracketed_floats(components, 4);
            break;
        }
        case RGB_TOKEN: {
            read_required_token(LEFT_ANGLE_TOKEN);
            double* const components[] = {&result.red, &result.green, &result.blue};
            read_bracketed_floats(components, 3);
            break;
        }
        default:
            // A colour may begin directly with a component keyword, which the loop below then
            // reads.
            push_back_token();
            break;
    }
    for (;;) {
        next_token();
        switch (Token.Kind) {
            case RED_TOKEN:
                result.red = read_float();
                break;
            case GREEN_TOKEN:
                result.green = read_float();
                break;
            case BLUE_TOKEN:
                result.blue = read_float();
                break;
            case FILTER_TOKEN:
                result.filter = read_float();
                break;
            case ALPHA_TOKEN:
                scene_warning(1.55, "Keyword ALPHA discontinued.  Use FILTER instead.");
                result.filter = read_float();
                break;
            case COLOUR_ID_TOKEN:
                scene_warning(1.5, "Previous color overwritten.");
                // Replaces the whole colour, including components set before it; those read after
                // it still apply.
                result = current_declared_colour();
                break;
            default:
                // The first token that is no part of a colour ends it, so a colour with nothing
                // given is accepted and consumes nothing.
                push_back_token();
                return;
        }
    }
}

// Takes at most one comma; a second is left for the next reader.
void skip_comma()
{
    next_token();
    if (Token.Kind != COMMA_TOKEN) {
        push_back_token();
    }
}

}  // namespace zorvex
