#include "scene/triangle_statements.h"

#include <cstdio>

#include "base/report_streams.h"
#include "geometry/triangle.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

// Names the line of the current token, the one read after the third vertex (or its
// normal), as every scene report names its line.
void report_degenerate_triangle()
{
    std::fprintf(Streams.Output, "Degenerate triangle on line %d.  Please remove.\n", Token.Line + 1);
}

// Divides the normal by its length when that is at least DEGENERATE_LENGTH; answers
// whether it was.
bool normalise_vertex_normal(Vector& normal)
{
    const double normal_length = length(normal);
    if (!(normal_length >= DEGENERATE_LENGTH)) return false;
    normal = normal / normal_length;
    return true;
}

}  // namespace

std::unique_ptr<Object> read_triangle()
{
    open_brace(TRIANGLE_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    Vector vertices[3];
    for (int i = 0; i < 3; i++) {
        if (i > 0) skip_comma();
        read_vector(vertices[i]);
    }
    std::unique_ptr<Triangle> triangle = make_triangle(vertices[0], vertices[1], vertices[2]);
    if (triangle->face.degenerate) report_degenerate_triangle();
    read_object_modifiers(*triangle);
    return triangle;
}

std::unique_ptr<Object> read_smooth_triangle()
{
    open_brace(SMOOTH_TRIANGLE_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    Vector vertices[3];
    Vector normals[3];
    bool normals_usable = true;
    for (int i = 0; i < 3; i++) {
        if (i > 0) skip_comma();
        read_vector(vertices[i]);
        skip_comma();
        read_vector(normals[i]);
        if (!normalise_vertex_normal(normals[i])) normals_usable = false;
    }
    std::unique_ptr<Smooth_Triangle> triangle = make_smooth_triangle(vertices, normals);
    if (!normals_usable || triangle->face.degenerate) report_degenerate_triangle();
    read_object_modifiers(*triangle);
    return triangle;
}

}  // namespace zorvex
