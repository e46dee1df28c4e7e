/*
 * Answers ray hits and inside tests for a solid by asking its children. A union passes on what its
 * children find, while merge and intersection share one filter that asks the other children
 * whether each hit point lies inside them. Filtering works on a scratch stack, opened before the
 * loop over the children and closed after it, so that rejected hits stay off the caller's stack.
 * Moves and inversions are carried out by the children, after which a move rebuilds the box around
 * them.
 */
#include "geometry/csg.h"

#include "geometry/istack.h"

namespace zorvex {

namespace {

// The generic operation (translate_object, rotate_object ...) applied to every child in
// list order, with its textures, bounds and clips; then the extent is recomputed.
template <typename Argument>
void change_children(Csg& csg, void (*change)(Object*, const Argument&), const Argument& argument)
{
    for (const auto& child : csg.child_list) change(child.get(), argument);
    // The children must have changed first, since the box is built from their new extents.
    csg.compute_csg_extent();
}

}  // namespace

Csg::Csg(Csg_Table initial_table) : Object(COMPOUND_FLAG), table(initial_table) {}

std::unique_ptr<Csg> make_csg(Csg_Table table)
{
    return std::make_unique<Csg>(table);
}

int Csg::all_intersections(const Ray& ray, Istack& stack) const
{
    switch (table) {
        case Csg_Table::UNION_TABLE:
            return union_all_intersections(ray, stack);
        case Csg_Table::MERGE_TABLE:
            return merge_all_intersections(ray, stack);
        case Csg_Table::INTERSECTION_TABLE:
            break;
    }
    return intersection_all_intersections(ray, stack);
}

int Csg::union_all_intersections(const Ray& ray, Istack& stack) const
{
    int found = 0;
    // Without clips there is nothing to reject, so the children write straight to the caller's
    // stack. Hits that lie inside another child stay as well, because no child is asked about the
    // others.
    if (clipped_by() == nullptr) {
        for (const auto& child : child_list) {
            if (ray_in_bounds(ray, child->bounded_by()) && child->all_intersections(ray, stack)) found = 1;
        }
        return found;
    }
    Istack& local = open_istack();
    Intersection hit;
    for (const auto& child : child_list) {
        local.top = 0;
        if (!ray_in_bounds(ray, child->bounded_by()) || !child->all_intersections(ray, local)) continue;
        while (pop_intersection(local, hit)) {
            if (!point_in_clips(hit.point, clipped_by())) continue;
            // The hit has to be in the slot at top before push_intersection takes it onto the
            // stack.
            stack.entries[stack.top] = hit;
            push_intersection(stack);
            found = 1;
        }
    }
    close_istack(local);
    return found;
}

int Csg::merge_all_intersections(const Ray& ray, Istack& stack) const
{
    return filtered_all_intersections(ray, stack, false);
}

int Csg::intersection_all_intersections(const Ray& ray, Istack& stack) const
{
    return filtered_all_intersections(ray, stack, true);
}

bool Csg::others_agree(const Vector& point, const Object* skipped, bool keep_inside) const
{
    for (const auto& other : child_list) {
        // The point lies on the skipped child's own surface, where rounding could tip its inside
        // test either way.
        if (other.get() == skipped) continue;
        // The inside answer is reduced to a bool before the comparison, so any non-zero value
        // counts as inside. For a hit on A among A, B and C, keep_inside demands that both B and C
        // hold the point; without it neither may.
        if ((inside_object(point, *other) != 0) != keep_inside) return false;
    }
    return true;
}

int Csg::filtered_all_intersections(const Ray& ray, Istack& stack, bool keep_inside) const
{
    int found = 0;
    Istack& local = open_istack();
    Intersection hit;
    for (const auto& child : child_list) {
        // Starting each child on an empty scratch stack ensures that the hits popped below came
        // from this child, the one others_agree has to skip.
        local.top = 0;
        if (!ray_in_bounds(ray, child->bounded_by()) || !child->all_intersections(ray, local)) continue;
        while (pop_intersection(local, hit)) {
            // An intersection asks the other children first, a merge its clips first.
            const bool kept =
                keep_inside
                    ? others_agree(hit.point, child.get(), true) && point_in_clips(hit.point, clipped_by())
                    : point_in_clips(hit.point, clipped_by()) && others_agree(hit.point, child.get(), false);
            if (!kept) continue;
            stack.entries[stack.top] = hit;
            push_intersection(stack);
            found = 1;
        }
    }
    close_istack(local);
    return found;
}

int Csg::inside(const Vector& point) const
{
    // A merge shares the union's test: the two differ in the surfaces they show, not in the space
    // they fill.
    return table == Csg_Table::INTERSECTION_TABLE ? inside_intersection(point) : inside_union(point);
}

int Csg::inside_union(const Vector& point) const
{
    for (const auto& child : child_list) {
        if (inside_object(point, *child)) return 1;
    }
    return 0;
}

int Csg::inside_intersection(const Vector& point) const
{
    for (const auto& child : child_list) {
        if (!inside_object(point, *child)) return 0;
    }
    return 1;
}

void Csg::normal(Vector&, const Vector&) const {}

std::unique_ptr<Object> Csg::copy() const
{
    auto result = make_csg(table);
    result->child_list.reserve(child_list.size());
    // With children of its own, the copy can be moved or inverted without changing the original's.
    for (const auto& child : child_list) result->child_list.push_back(copy_object(child.get()));
    return result;
}

void Csg::translate(const Vector& offset)
{
    change_children(*this, translate_object, offset);
}

void Csg::rotate(const Vector& angles)
{
    change_children(*this, rotate_object, angles);
}

void Csg::scale(const Vector& factors)
{
    change_children(*this, scale_object, factors);
}

void Csg::transform(const Transform& t)
{
    change_children(*this, transform_object, t);
}

void Csg::invert()
{
    if (table == Csg_Table::INTERSECTION_TABLE)
        invert_intersection();
    else
        invert_union();
}

void Csg::invert_union()
{
    // Outside (A or B) means outside A and outside B, so the table and the children must change
    // together. A merge comes here too, and inverting it a second time gives a union.
    table = Csg_Table::INTERSECTION_TABLE;
    for (const auto& child : child_list) invert_object(child.get());
}

void Csg::invert_intersection()
{
    table = Csg_Table::UNION_TABLE;
    for (const auto& child : child_list) invert_object(child.get());
}

void Csg::compute_csg_extent()
{
    // The box starts inside out, so the first child replaces the bounds without a special case.
    Vector minimum{HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
    Vector maximum{-HUGE_EXTENT, -HUGE_EXTENT, -HUGE_EXTENT};
    for (const auto& child : child_list) {
        const Vector low = child->extent_low;
        // Extents are kept as low corner and size, so the high corner is worked out here. Children
        // covering x from -1 to 1 and from 3 to 4 give low -1 and size 5.
        const Vector high = child->extent_low + child->extent_size;
        if (low.x < minimum.x) minimum.x = low.x;
        if (low.y < minimum.y) minimum.y = low.y;
        if (low.z < minimum.z) minimum.z = low.z;
        if (high.x > maximum.x) maximum.x = high.x;
        if (high.y > maximum.y) maximum.y = high.y;
        if (high.z > maximum.z) maximum.z = high.z;
    }
    extent_low = minimum;
    extent_size = maximum - minimum;
}

}  // namespace zorvex
