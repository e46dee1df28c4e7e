// Bicubic patches: Bezier surfaces given by a 4 x 4 net of control points. A patch is
// rendered by halving its net (de Casteljau at 1/2) in u, in v or in both until a piece
// is flat enough or the subdivision depth reaches u_steps and v_steps; each final piece
// stands for two triangles through its corners, and a hit takes as its normal the blend
// of the true surface normals at its triangle's corners. A piece that stops above a finer
// neighbour also draws a fan of triangles from its side's first corner through the
// neighbour's vertices on that side, so that no slit opens between the two. Type 0 subdivides anew for
// every ray; type 1 subdivides once into a tree of bounding spheres that every ray
// walks. A patch has no inside (PATCH_FLAG) and is lit from both sides.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/object_model.h"

namespace zorvex {

// The most u_steps or v_steps a patch may have: a type 1 patch keeps up to 4^steps
// pieces (about 210 MB at 10 by 10), a type 0 patch tests as many for a ray.
constexpr int MAX_PATCH_STEPS = 10;

// P[i][j]: i along u, j along v, both 0..3.
using Control_Net = std::array<std::array<Vector, 4>, 4>;

constexpr int BEZIER_INTERIOR_NODE = 0;
constexpr int BEZIER_LEAF_NODE = 1;

// One node of a type 1 patch's subdivision: the bounding sphere of its piece of the net
// and where its children (interior node) or its corners (leaf) are kept in the tree.
struct Bezier_Node {
    int node_type = BEZIER_LEAF_NODE;
    int child_count = 0;  // 2 or 4 for an interior node
    Vector center;        // the mean of the piece's 16 points
    double radius_squared = 0.0;
    std::uint32_t node_data = 0;  // index into the tree's children or vertices
};

// The nodes of an interior node's children, child_count of them in visiting order.
struct Bezier_Children {
    std::uint32_t nodes[4] = {};
};

// A leaf: its parameter range (single precision), its net's corner points [0][0],
// [0][3], [3][3] and [3][0], in this order, and where the stitches of its sides (u_min,
// u_max, v_min, v_max) are kept: side k's are stitches[stitch_begin[k]] up to
// stitches[stitch_begin[k + 1]].
struct Bezier_Vertices {
    float u_min = 0.0f;
    float u_max = 0.0f;
    float v_min = 0.0f;
    float v_max = 0.0f;
    Vector corners[4];
    std::uint32_t stitch_begin[5] = {};
};

// A corner of a finer neighbour's pieces on a leaf's side, in order along the side: the
// leaf closes the slit between its straight side and the neighbour's edge with them.
struct Bezier_Stitch {
    Vector point;
    float u = 0.0f;
    float v = 0.0f;
};

// A type 1 patch's subdivision. nodes[0] is the root; each node comes before its
// children, which come in their visiting order. Read-only once built.
struct Bezier_Tree {
    std::vector<Bezier_Node> nodes;
    std::vector<Bezier_Children> children;
    std::vector<Bezier_Vertices> vertices;  // one per leaf
    std::vector<Bezier_Stitch> stitches;
};

// Thrown while a tree is built when one of its arrays cannot grow. record names what
// could not be allocated: "bezier node", "bezier children", "bezier vertices" or "bezier
// stitches". The parser reports it as running out of memory at the statement being read.
struct Bezier_Allocation_Failure {
    const char* record;
};

class Bicubic_Patch final : public Object {
   public:
    Bicubic_Patch();  // PATCH_FLAG | BOTH_SIDES_LIT_FLAG, type -1, no steps, flatness 0

    // Pushes every hit of the ray with the triangles of the pieces whose bounding
    // spheres the ray's line meets, at depths from 1e-5, each with its blended normal
    // (normal_valid set); the clipped_by list is not consulted. Answers 1 when at least
    // one hit was pushed. Counts Bezier_Tests and Bezier_Tests_Succeeded.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // 0: a patch has no inside.
    int inside(const Vector& point) const override;
    // (1, 0, 0): every hit carries its own normal.
    void normal(Vector& result, const Vector& point) const override;
    // The type, steps, net and flatness; a type 1 copy shares the tree, which depends on
    // those alone, until the copy is moved.
    std::unique_ptr<Object> copy() const override;
    // Each moves the sixteen points and runs prepare_patch (rotate comes to transform
    // through Object's default).
    void translate(const Vector& offset) override;
    void scale(const Vector& factors) override;
    void transform(const Transform& t) override;
    // Does nothing (the parser warns).
    void invert() override;

    // Sets the extent to the box of the sixteen points, a little padded (the patch lies
    // in their convex hull). Type 1: builds a new tree from the net (throws
    // Bezier_Allocation_Failure when memory runs out). Type 0 keeps no tree.
    void prepare_patch();

    int patch_type = -1;  // 0 subdivides per ray, 1 walks node_tree
    int u_steps = 0;      // the depths below which the net is still split in u
    int v_steps = 0;      // and in v
    Control_Net control_points{};
    double flatness = 0.0;  // a piece whose flatness measure is below this is not split
    // Type 1 only, else null. Shared by copies of the same patch, so it is freed with
    // the last patch that uses it.
    std::shared_ptr<const Bezier_Tree> node_tree;
};

// A patch of the given type, steps, flatness and net, prepared.
std::unique_ptr<Bicubic_Patch> make_bicubic_patch(int patch_type, int u_steps, int v_steps, double flatness,
                                                  const Control_Net& net);

// The greatest distance of the net's points from the plane through three of its corners,
// or -1 when the corners give no plane.
double determine_subpatch_flatness(const Control_Net& net);

// The unit normal of the surface of the net at (u, v); (1, 0, 0) where the surface
// has none.
Vector patch_normal_at(const Control_Net& net, double u, double v);

}  // namespace zorvex
