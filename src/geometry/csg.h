// Constructive solid geometry: one object made of others. A union shows every surface of
// every child, a merge the outer surface of the combined solid, an intersection the part
// common to all children. A difference is an intersection whose children after the first
// were inverted as they were read. Hits always name the primitive child that was hit,
// never the CSG object itself.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// Which of the three operation sets a CSG object uses. Inverting one swaps it by De
// Morgan's rules: a union or merge becomes an intersection, an intersection a union.
enum class Csg_Table { UNION_TABLE, MERGE_TABLE, INTERSECTION_TABLE };

class Csg final : public Object {
   public:
    explicit Csg(Csg_Table initial_table);  // no children, COMPOUND_FLAG, default extent

    // Pushes the hits of the children that survive the table's rule (and the CSG's own
    // clipped_by list) onto the stack, each naming the child hit; answers non-zero when
    // anything was pushed. A union without clips lets its children push directly.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // Union and merge: inside at least one child; intersection: inside every child (so
    // an intersection of no children is inside everywhere).
    int inside(const Vector& point) const override;
    // Never asked: no hit names a CSG object. The result is left as it is.
    void normal(Vector& result, const Vector& point) const override;
    // The same table with every child copied in list order.
    std::unique_ptr<Object> copy() const override;
    // Each changes every child in turn (with its textures, bounds and clips) and then
    // recomputes the extent.
    void translate(const Vector& offset) override;
    void rotate(const Vector& angles) override;
    void scale(const Vector& factors) override;
    void transform(const Transform& t) override;
    // Swaps the table by De Morgan's rules and inverts every child.
    void invert() override;

    bool is_union() const override { return table == Csg_Table::UNION_TABLE; }
    Object_List* children() override { return &child_list; }

    // The box around all the children's extents, whatever the table (an intersection
    // does not shrink it). Without children the box is inverted: low 1e30, size -2e30.
    void compute_csg_extent();

    Csg_Table table;
    // The children in list order: the reverse of the scene text, since the scene puts
    // each new child in front.
    Object_List child_list;

   private:
    int union_all_intersections(const Ray& ray, Istack& stack) const;
    int merge_all_intersections(const Ray& ray, Istack& stack) const;
    int intersection_all_intersections(const Ray& ray, Istack& stack) const;
    int inside_union(const Vector& point) const;
    int inside_intersection(const Vector& point) const;
    void invert_union();
    void invert_intersection();
    // Whether the point is inside every child but skipped (keep_inside) or inside none
    // of them (!keep_inside).
    bool others_agree(const Vector& point, const Object* skipped, bool keep_inside) const;
    // The hits of each child, kept when others_agree says so and the point passes the
    // CSG's clips; the shared body of merge and intersection.
    int filtered_all_intersections(const Ray& ray, Istack& stack, bool keep_inside) const;
};

std::unique_ptr<Csg> make_csg(Csg_Table table);

}  // namespace zorvex
