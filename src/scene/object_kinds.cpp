/*
 * Ties the words that begin an object statement to the functions that read them, and the kinds of
 * object to their report names and test counters, in one constant table. A search by word gives
 * the reader, while a span exposes the same rows for walking in order. The counters are named by
 * pointers to members of Statistics_Record, so the table itself holds no counts. A check at
 * compile time keeps the rows consistent.
 */
#include "scene/object_kinds.h"

#include <string_view>

#include "scene/blob_statement.h"
#include "scene/csg_statements.h"
#include "scene/height_field_statement.h"
#include "scene/light_statement.h"
#include "scene/patch_statement.h"
#include "scene/plane_statement.h"
#include "scene/polynomial_statements.h"
#include "scene/quadric_statement.h"
#include "scene/reserved_words.h"
#include "scene/solid_statements.h"
#include "scene/sphere_statement.h"
#include "scene/triangle_statements.h"

namespace zorvex {

namespace {

using S = Statistics_Record;

// Words in one row share its counters: a torus is counted with the polynomials, a cylinder with
// the cones.
constexpr Object_Kind OBJECT_KINDS[] = {
    {"Sphere", &S::Sphere_Tests, &S::Sphere_Tests_Succeeded, {{{SPHERE_TOKEN, read_sphere}}}},
    {"Plane", &S::Plane_Tests, &S::Plane_Tests_Succeeded, {{{PLANE_TOKEN, read_plane}}}},
    {"Triangle",
     &S::Triangle_Tests,
     &S::Triangle_Tests_Succeeded,
     {{{TRIANGLE_TOKEN, read_triangle}, {SMOOTH_TRIANGLE_TOKEN, read_smooth_triangle}}}},
    {"Quadric", &S::Quadric_Tests, &S::Quadric_Tests_Succeeded, {{{QUADRIC_TOKEN, read_quadric}}}},
    {"Blob", &S::Blob_Tests, &S::Blob_Tests_Succeeded, {{{BLOB_TOKEN, read_blob}}}},
    {"Box", &S::Box_Tests, &S::Box_Tests_Succeeded, {{{BOX_TOKEN, read_box}}}},
    {"Cone\\Cyl.",
     &S::Cone_Tests,
     &S::Cone_Tests_Succeeded,
     {{{CONE_TOKEN, read_cone}, {CYLINDER_TOKEN, read_cylinder}}}},
    {"Disc", &S::Disc_Tests, &S::Disc_Tests_Succeeded, {{{DISC_TOKEN, read_disc}}}},
    {"Quartic\\Poly",
     &S::Poly_Tests,
     &S::Poly_Tests_Succeeded,
     {{{POLY_TOKEN, read_poly},
       {CUBIC_TOKEN, read_cubic},
       {QUARTIC_TOKEN, read_quartic},
       {TORUS_TOKEN, read_torus}}}},
    {"Bezier Patch",
     &S::Bezier_Tests,
     &S::Bezier_Tests_Succeeded,
     {{{BICUBIC_PATCH_TOKEN, read_bicubic_patch}}}},
    {"Height Fld",
     &S::Height_Field_Tests,
     &S::Height_Field_Hits,
     {{{HEIGHT_FIELD_TOKEN, read_height_field}}}},
    {nullptr,
     nullptr,
     nullptr,
     {{{UNION_TOKEN, read_csg_statement},
       {MERGE_TOKEN, read_csg_statement},
       {INTERSECTION_TOKEN, read_csg_statement},
       {DIFFERENCE_TOKEN, read_csg_statement},
       {COMPOSITE_TOKEN, read_csg_statement}}}},
    {nullptr, nullptr, nullptr, {{{LIGHT_SOURCE_TOKEN, read_light_source}}}},
};

// Each reserved word begins one statement only, a row with a report line names its
// counters and fits the report's 13 columns, and the rows without one come last.
constexpr bool kinds_are_consistent()
{
    // Once a row without a name is met, a named row after it fails the check.
    bool lines_ended = false;
    for (const Object_Kind& kind : OBJECT_KINDS) {
        if (kind.report_name == nullptr) {
            // The doubled backslash counts as one character, so "Quartic\\Poly" takes 12 of the 13
            // columns.
            lines_ended = true;
        } else if (lines_ended || kind.tests == nullptr || kind.succeeded == nullptr ||
                   std::string_view(kind.report_name).size() > 13) {
            return false;
        }
        for (const Object_Statement& statement : kind.statements) {
            if (statement.word == NO_WORD) continue;
            // The count includes the entry itself, so 1 means unique; a word repeated even within
            // its own row gives 2.
            int uses = 0;
            for (const Object_Kind& other : OBJECT_KINDS) {
                for (const Object_Statement& candidate : other.statements)
                    if (candidate.word == statement.word) ++uses;
            }
            if (uses != 1) return false;
        }
    }
    return true;
}
static_assert(kinds_are_consistent());

}  // namespace

std::span<const Object_Kind> object_kinds()
{
    // The table has static storage, so the span stays valid for the whole run.
    return OBJECT_KINDS;
}

// Searches row by row: CYLINDER_TOKEN matches the second entry of the cone row and gives
// read_cylinder. A word that begins no object statement gives null.
Statement_Reader object_statement_reader(int word)
{
    for (const Object_Kind& kind : OBJECT_KINDS) {
        // Without the NO_WORD test, a search for NO_WORD would match an unused entry.
        for (const Object_Statement& statement : kind.statements)
            if (statement.word == word && word != NO_WORD) return statement.read;
    }
    return nullptr;
}

}  // namespace zorvex
