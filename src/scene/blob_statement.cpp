/*
 * Turns a blob's text into an object by consuming tokens in scene order. A declared object, if one
 * is named, is returned at once. Otherwise the threshold and components are gathered until a token
 * of another kind appears, which is put back for the modifier reader. Only then is the list
 * checked, reversed and built into the blob.
 */
#include "scene/blob_statement.h"

#include <algorithm>
#include <new>
#include <vector>

#include "geometry/blob.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

constexpr double DEFAULT_BLOB_THRESHOLD = 1.0;

// component strength, radius, centre: the keyword just read.
Blob_Component_Values read_component()
{
    Blob_Component_Values values;
    values.strength = read_float();
    skip_comma();
    values.radius = read_float();
    skip_comma();
    read_vector(values.center);
    return values;
}

void add_component(std::vector<Blob_Component_Values>& components, const Blob_Component_Values& values)
{
    try {
        components.push_back(values);
    } catch (const std::bad_alloc&) {
        out_of_memory("blob component");
    }
}

}  // namespace

std::unique_ptr<Object> read_blob()
{
    open_brace(BLOB_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    double threshold = DEFAULT_BLOB_THRESHOLD;
    std::vector<Blob_Component_Values> components;  // in scene order while reading
    for (;;) {
        next_token();
        if (Token.Kind == THRESHOLD_TOKEN) {
            // A repeated threshold replaces the earlier one, while components accumulate.
            threshold = read_float();
        } else if (Token.Kind == COMPONENT_TOKEN) {
            add_component(components, read_component());
        } else {
            push_back_token();
            break;
        }
    }
    // A blob that gives only a threshold, or nothing at all, ends up here with an empty list.
    if (components.empty()) {
        scene_error("Need at least one component in a blob.");
    }
    // The blob keeps the list order of putting each component in front: the last of the
    // scene text first.
    std::reverse(components.begin(), components.end());
    std::unique_ptr<Object> blob;
    try {
        // Components written A, B, C arrive here as C, B, A.
        blob = make_blob(threshold, components, 0);
    } catch (const std::bad_alloc&) {
        out_of_memory("blob data");
    }
    read_object_modifiers(*blob);
    return blob;
}

}  // namespace zorvex
