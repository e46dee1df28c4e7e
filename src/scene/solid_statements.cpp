#include "scene/solid_statements.h"

#include <cstdio>

#include "base/report_streams.h"
#include "geometry/box.h"
#include "geometry/cone.h"
#include "geometry/disc.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

// A shape whose values describe nothing visible: it stays in the scene, is never hit,
// and the run goes on after this warning on the error stream.
void degenerate_shape_warning(const char* message)
{
    print_warning_header(Streams.Error);
    std::fputs(message, Streams.Error);
}

// Reads two vectors, with an optional comma between them.
void read_two_vectors(Vector& first, Vector& second)
{
    read_vector(first);
    skip_comma();
    read_vector(second);
}

// The optional keyword `open` of a cone or cylinder (a comma may come first): an open
// shape has no caps.
void read_open(Cone& shape)
{
    skip_comma();
    next_token();
    if (Token.Kind == OPEN_TOKEN)
        shape.closed = 0;
    else
        push_back_token();
}

// Reports what the set-up found: end points that coincide stop the run, a zero radius
// gives a warning.
void report_cone_setup(const Cone& shape, Cone_Setup setup)
{
    switch (setup) {
        case Cone_Setup::READY:
            return;
        case Cone_Setup::POINTS_COINCIDE:
            if (shape.cylinder) scene_error("Degenerate cylinder, base point = apex point\n");
            scene_error("Degenerate cone/cylinder\n");
        case Cone_Setup::DEGENERATE:
            degenerate_shape_warning("Degenerate cone/cylinder\n");
            return;
    }
}

}  // namespace

std::unique_ptr<Object> read_box()
{
    open_brace(BOX_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) return reused;
    Vector corner_a;
    Vector corner_b;
    read_two_vectors(corner_a, corner_b);
    std::unique_ptr<Box> box = make_box(corner_a, corner_b);
    if (box->degenerate) degenerate_shape_warning("Degenerate box, both corners are the same point\n");
    read_object_modifiers(*box);
    return box;
}

std::unique_ptr<Object> read_disc()
{
    open_brace(DISC_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) return reused;
    Vector centre;
    Vector normal;
    read_two_vectors(centre, normal);
    skip_comma();
    const double radius = read_float();
    // Hole radii follow while a float expression does; the last one counts.
    double hole_radius = 0.0;
    for (;;) {
        skip_comma();
        next_token();
        const bool more = begins_float_expression(Token.Kind);
        push_back_token();
        if (!more) break;
        hole_radius = read_float();
    }
    std::unique_ptr<Disc> disc = make_disc(centre, normal, radius, hole_radius);
    if (disc->fault == Disc_Fault::ZERO_NORMAL)
        degenerate_shape_warning("Degenerate disc, normal has zero length\n");
    else if (disc->fault == Disc_Fault::ZERO_RADIUS)
        degenerate_shape_warning("Degenerate disc, radius = 0\n");
    read_object_modifiers(*disc);
    return disc;
}

std::unique_ptr<Object> read_cone()
{
    open_brace(CONE_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) return reused;
    auto cone = std::make_unique<Cone>();
    read_vector(cone->apex);
    skip_comma();
    cone->apex_radius = read_float();
    skip_comma();
    read_vector(cone->base);
    skip_comma();
    cone->base_radius = read_float();
    read_open(*cone);
    report_cone_setup(*cone, cone->cone_setup());
    read_object_modifiers(*cone);
    return cone;
}

std::unique_ptr<Object> read_cylinder()
{
    open_brace(CYLINDER_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) return reused;
    std::unique_ptr<Cone> cylinder = make_cylinder();
    read_two_vectors(cylinder->apex, cylinder->base);
    skip_comma();
    cylinder->apex_radius = cylinder->base_radius = read_float();
    read_open(*cylinder);
    report_cone_setup(*cylinder, cylinder->cylinder_setup());
    read_object_modifiers(*cylinder);
    return cylinder;
}

}  // namespace zorvex
