#include "scene/csg_statements.h"

#include <algorithm>
#include <new>

#include "geometry/csg.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

// A new CSG object with the statement's table; running out of memory names the record
// after the table.
std::unique_ptr<Csg> create_csg(int statement_token)
{
    Csg_Table table = Csg_Table::UNION_TABLE;
    const char* record = "union";
    if (statement_token == MERGE_TOKEN) {
        table = Csg_Table::MERGE_TABLE;
        record = "merge";
    } else if (statement_token == INTERSECTION_TOKEN || statement_token == DIFFERENCE_TOKEN) {
        table = Csg_Table::INTERSECTION_TABLE;
        record = "intersection";
    }
    try {
        return make_csg(table);
    } catch (const std::bad_alloc&) {
        out_of_memory(record);
    }
}

// Reads child statements until none follows. They are read in scene order and the list
// is turned round at the end, which gives the list order of putting each in front.
void read_children(Csg& csg, int statement_token)
{
    const bool intersecting = statement_token == INTERSECTION_TOKEN || statement_token == DIFFERENCE_TOKEN;
    while (std::unique_ptr<Object> child = read_object()) {
        if (intersecting && (child->type_flags & PATCH_FLAG)) {
            scene_warning(0.0, "Patch objects not allowed in intersection");
        }
        if (statement_token == DIFFERENCE_TOKEN && !csg.child_list.empty()) {
            invert_object(child.get());
        }
        csg.type_flags |= child->type_flags & (PATCH_FLAG | TEXTURED_FLAG);
        child->type_flags |= CHILD_FLAG;
        csg.child_list.push_back(std::move(child));
    }
    std::reverse(csg.child_list.begin(), csg.child_list.end());
}

}  // namespace

std::unique_ptr<Object> read_csg_statement()
{
    const int statement_token = Token.Kind;
    if (statement_token == COMPOSITE_TOKEN) {
        scene_warning(1.5, "Use union instead of composite");
    }
    open_brace(statement_token);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    std::unique_ptr<Csg> csg = create_csg(statement_token);
    read_children(*csg, statement_token);
    if (csg->child_list.size() < 2) {
        scene_warning(1.5, "Should have at least 2 objects in csg");
    }
    csg->compute_csg_extent();
    read_object_modifiers(*csg);
    return csg;
}

}  // namespace zorvex
