#include "scene/patch_statement.h"

#include <new>

#include "geometry/bicubic_patch.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

// The flatness of the older form when its type gives none.
constexpr double UNNAMED_FLATNESS = 0.1;

struct Patch_Items {
    int type = -1;
    double flatness = 0.0;
    int u_steps = 0;
    int v_steps = 0;
};

// A steps value, checked before it becomes an int: above MAX_PATCH_STEPS a type 1 patch
// would take memory without bound. Below 0 it splits nothing, as 0 does.
int read_patch_steps(int keyword)
{
    const double value = read_float();
    if (!(value <= MAX_PATCH_STEPS))
        scene_error("%s must be at most %d", token_name(keyword), MAX_PATCH_STEPS);
    return value < 0.0 ? 0 : static_cast<int>(value);
}

// type [flatness] u_steps v_steps, the flatness only for the old types 2 and 3.
void read_unnamed_patch_items(Patch_Items& items)
{
    scene_warning(1.5, "Should use keywords for bicubic parameters.");
    items.type = read_integer();
    skip_comma();
    if (items.type == 2 || items.type == 3) {
        items.flatness = read_float();
        skip_comma();
    } else {
        items.flatness = UNNAMED_FLATNESS;
    }
    items.u_steps = read_patch_steps(U_STEPS_TOKEN);
    skip_comma();
    items.v_steps = read_patch_steps(V_STEPS_TOKEN);
}

void read_patch_items(Patch_Items& items)
{
    next_token();
    if (begins_float_expression(Token.Kind)) {
        push_back_token();
        read_unnamed_patch_items(items);
        return;
    }
    for (;; next_token()) {
        switch (Token.Kind) {
            case TYPE_TOKEN:
                items.type = read_integer();
                continue;
            case FLATNESS_TOKEN:
                items.flatness = read_float();
                continue;
            case U_STEPS_TOKEN:
                items.u_steps = read_patch_steps(U_STEPS_TOKEN);
                continue;
            case V_STEPS_TOKEN:
                items.v_steps = read_patch_steps(V_STEPS_TOKEN);
                continue;
            default:
                push_back_token();
                return;
        }
    }
}

void check_patch_type(Patch_Items& items)
{
    if (items.type > 1) {
        scene_warning(0.0, "Patch type no longer supported. Using type 1.");
        items.type = 1;
    }
    if (items.type < 0) scene_error("Undefined bicubic patch type");
}

// The patch of the items and the net, prepared. Only the record itself is reported
// here; the node tree reports its own records (Bezier_Allocation_Failure).
std::unique_ptr<Bicubic_Patch> create_bicubic_patch(const Patch_Items& items, const Control_Net& net)
{
    try {
        return make_bicubic_patch(items.type, items.u_steps, items.v_steps, items.flatness, net);
    } catch (const std::bad_alloc&) {
        out_of_memory("bicubic patch");
    }
}

}  // namespace

std::unique_ptr<Object> read_bicubic_patch()
{
    open_brace(BICUBIC_PATCH_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    Patch_Items items;
    read_patch_items(items);
    check_patch_type(items);
    skip_comma();
    Control_Net net;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            if (i + j > 0) skip_comma();
            read_vector(net[i][j]);
        }
    }
    std::unique_ptr<Bicubic_Patch> patch = create_bicubic_patch(items, net);
    read_object_modifiers(*patch);
    return patch;
}

}  // namespace zorvex
