/*
 * Turns scene text into transforms, taking tokens from the shared Token record and passing the
 * vector after each keyword to the matching compute function. The braced statement composes a run
 * of items into one result, while read_transformation handles a single step whose keyword is
 * already current. Both resolve declared names through one helper that looks at the current token
 * without advancing.
 */
#include "scene/transform_statement.h"

#include "scene/declared_values.h"
#include "scene/expressions.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

// The declared transform the current token names; anything else is an error.
const Transform& current_transform_identifier()
{
    // Symbol is negative for tokens that are not identifiers, so the kind is tested before the
    // lookup.
    const Transform* declared = Token.Kind == TRANSFORM_ID_TOKEN ? declared_transform(Token.Symbol) : nullptr;
    if (declared == nullptr) {
        expected_token(TRANSFORM_ID_TOKEN);
    }
    return *declared;
}

}  // namespace

const Transform& read_transform_identifier()
{
    next_token();
    return current_transform_identifier();
}

bool is_transformation_token(int kind)
{
    // Must list the same kinds as the switch in read_transformation, since callers test here
    // first.
    return kind == ROTATE_TOKEN || kind == SCALE_TOKEN || kind == TRANSLATE_TOKEN || kind == TRANSFORM_TOKEN;
}

bool read_transformation(Transform& step)
{
    Vector value;
    switch (Token.Kind) {
        case ROTATE_TOKEN:
            read_vector(value);
            compute_rotation_transform(step, value);
            return true;
        case SCALE_TOKEN:
            read_scale_vector(value);
            compute_scaling_transform(step, value);
            return true;
        case TRANSLATE_TOKEN:
            read_vector(value);
            compute_translation_transform(step, value);
            return true;
        case TRANSFORM_TOKEN:
            // The current token is still the keyword, so this advances to the name; the assignment
            // copies, leaving the declared transform untouched.
            step = read_transform_identifier();
            return true;
        default:
            return false;
    }
}

std::unique_ptr<Transform> read_transform_statement()
{
    open_brace(TRANSFORM_TOKEN);
    std::unique_ptr<Transform> result = create_transform();
    Transform step;
    for (bool reading = true; reading;) {
        next_token();
        switch (Token.Kind) {
            case ROTATE_TOKEN: {
                Vector angles;
                read_vector(angles);
                compute_rotation_transform(step, angles);
                compose_transforms(*result, step);
                break;
            }
            case SCALE_TOKEN: {
                Vector factors;
                read_scale_vector(factors);
                compute_scaling_transform(step, factors);
                compose_transforms(*result, step);
                break;
            }
            case TRANSLATE_TOKEN: {
                Vector offset;
                read_vector(offset);
                compute_translation_transform(step, offset);
                compose_transforms(*result, step);
                break;
            }
            case TRANSFORM_ID_TOKEN:
                // A declared transform ends the item list.
                compose_transforms(*result, current_transform_identifier());
                // The name is used up, so nothing is pushed back: in { T scale 2 }, close_brace
                // meets scale.
                reading = false;
                break;
            default:
                // Left for close_brace; with { } the first token already lands here and the result
                // stays identity.
                push_back_token();
                reading = false;
                break;
        }
    }
    close_brace();
    return result;
}

}  // namespace zorvex
