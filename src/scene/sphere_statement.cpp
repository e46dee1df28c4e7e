/*
 * Builds a sphere from its scene statement, either from a declared object or from a centre and a
 * radius.
 */
#include "scene/sphere_statement.h"

#include "geometry/sphere.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"

namespace zorvex {

std::unique_ptr<Object> read_sphere()
{
    open_brace(SPHERE_TOKEN);
    // A non-null result is returned as it is, with no centre or radius read.
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    Vector centre;
    read_vector(centre);
    skip_comma();
    double radius = read_float();
    std::unique_ptr<Object> sphere = make_sphere(centre, radius);
    read_object_modifiers(*sphere);
    return sphere;
}

}  // namespace zorvex
