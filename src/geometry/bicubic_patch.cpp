#include "geometry/bicubic_patch.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "base/option_record.h"
#include "base/statistics.h"
#include "geometry/istack.h"
#include "platform/console.h"

namespace zorvex {

namespace {

// Corners nearer than this count as one point when the plane of a piece is chosen.
constexpr double CORNER_TOLERANCE = 1e-5;
// Cross products, determinants and normals with squares (or sizes) below this are none.
constexpr double DEGENERATE_TOLERANCE = 1e-10;
// Nearer hits are the surface the ray starts on.
constexpr double PATCH_DEPTH_TOLERANCE = 1e-5;
// How far outside its triangle (in the triangle's own coordinates) a hit may fall. A
// ray through the edge two triangles share must meet both, but the rounding of the
// coordinates can put it a hair outside each of them: without this margin such rays
// would see through every edge of the pieces (a crack wherever a row or a column of
// pixels runs along one).
constexpr double PATCH_EDGE_TOLERANCE = 1e-9;

const Vector NO_NORMAL{1.0, 0.0, 0.0};

// A piece of the net with its parameter range.
struct Patch_Range {
    double u_min, u_max, v_min, v_max;
};

struct Bounding_Sphere {
    Vector center;
    double radius_squared;
};

Bounding_Sphere net_bounding_sphere(const Control_Net& net)
{
    Vector sum;
    for (const auto& row : net)
        for (const Vector& point : row) sum = sum + point;
    const Vector center = sum / 16.0;
    double radius_squared = 0.0;
    for (const auto& row : net) {
        for (const Vector& point : row) {
            const Vector d = point - center;
            const double distance_squared = dot(d, d);
            if (distance_squared > radius_squared) radius_squared = distance_squared;
        }
    }
    return {center, radius_squared};
}

// The whole line, not only the part in front of the ray's origin: nearer depths are
// refused by the triangle test.
bool line_meets_sphere(const Ray& ray, const Vector& center, double radius_squared)
{
    const Vector d = center - ray.initial;
    const double distance_squared = dot(d, d);
    if (distance_squared < radius_squared) return true;
    const double p = dot(d, ray.direction);
    const double p_squared = p * p;
    return p_squared > 0.0 && distance_squared - p_squared < radius_squared;
}

// De Casteljau at 1/2 of four points: the halves a[0..3] and b[0..3].
void split_curve(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, Vector a[4],
                 Vector b[4])
{
    const Vector m01 = (p0 + p1) * 0.5;
    const Vector m12 = (p1 + p2) * 0.5;
    const Vector m23 = (p2 + p3) * 0.5;
    const Vector m012 = (m01 + m12) * 0.5;
    const Vector m123 = (m12 + m23) * 0.5;
    const Vector mid = (m012 + m123) * 0.5;
    a[0] = p0;
    a[1] = m01;
    a[2] = m012;
    a[3] = mid;
    b[0] = mid;
    b[1] = m123;
    b[2] = m23;
    b[3] = p3;
}

// The halves of the net for u in 0..1/2 and 1/2..1: each column j split along i.
void split_net_u(const Control_Net& net, Control_Net& low, Control_Net& high)
{
    for (int j = 0; j < 4; j++) {
        Vector a[4], b[4];
        split_curve(net[0][j], net[1][j], net[2][j], net[3][j], a, b);
        for (int i = 0; i < 4; i++) {
            low[i][j] = a[i];
            high[i][j] = b[i];
        }
    }
}

// The halves for v: each row i split along j.
void split_net_v(const Control_Net& net, Control_Net& low, Control_Net& high)
{
    for (int i = 0; i < 4; i++) {
        Vector a[4], b[4];
        split_curve(net[i][0], net[i][1], net[i][2], net[i][3], a, b);
        for (int j = 0; j < 4; j++) {
            low[i][j] = a[j];
            high[i][j] = b[j];
        }
    }
}

bool close_points(const Vector& a, const Vector& b)
{
    return length(a - b) < CORNER_TOLERANCE;
}

bool subpatch_is_flat(const Bicubic_Patch& patch, const Control_Net& net)
{
    const double measure = determine_subpatch_flatness(net);
    return measure >= 0.0 && measure < patch.flatness;
}

// Whether a piece at this depth is drawn as it is rather than split further. A piece at
// the full depth is final whatever its flatness, so that is not measured (nor its
// debug line printed) there.
bool is_final_piece(const Bicubic_Patch& patch, const Control_Net& net, int depth)
{
    return (depth >= patch.u_steps && depth >= patch.v_steps) || subpatch_is_flat(patch, net);
}

// How a piece that is not final is split: in both directions (four pieces), in u or in
// v (two), into nets[] and ranges[] in visiting order. Answers the number of pieces.
int split_piece(const Bicubic_Patch& patch, const Control_Net& net, const Patch_Range& range, int depth,
                Control_Net nets[4], Patch_Range ranges[4])
{
    const double u_mid = (range.u_min + range.u_max) / 2.0;
    const double v_mid = (range.v_min + range.v_max) / 2.0;
    const bool split_u = depth < patch.u_steps;
    const bool split_v = depth < patch.v_steps;
    if (split_u && split_v) {
        Control_Net low, high;
        split_net_u(net, low, high);
        split_net_v(low, nets[0], nets[1]);
        split_net_v(high, nets[2], nets[3]);
        ranges[0] = {range.u_min, u_mid, range.v_min, v_mid};
        ranges[1] = {range.u_min, u_mid, v_mid, range.v_max};
        ranges[2] = {u_mid, range.u_max, range.v_min, v_mid};
        ranges[3] = {u_mid, range.u_max, v_mid, range.v_max};
        return 4;
    }
    if (split_u) {
        split_net_u(net, nets[0], nets[1]);
        ranges[0] = {range.u_min, u_mid, range.v_min, range.v_max};
        ranges[1] = {u_mid, range.u_max, range.v_min, range.v_max};
        return 2;
    }
    split_net_v(net, nets[0], nets[1]);
    ranges[0] = {range.u_min, range.u_max, range.v_min, v_mid};
    ranges[1] = {range.u_min, range.u_max, v_mid, range.v_max};
    return 2;
}

// The four Bernstein weights of degree 3 at t, and their derivatives.
void bernstein_weights(double t, double weights[4])
{
    const double s = 1.0 - t;
    weights[0] = s * s * s;
    weights[1] = 3.0 * t * s * s;
    weights[2] = 3.0 * t * t * s;
    weights[3] = t * t * t;
}

void bernstein_derivatives(double t, double derivatives[4])
{
    const double s = 1.0 - t;
    derivatives[0] = -3.0 * s * s;
    derivatives[1] = 3.0 * s * s - 6.0 * t * s;
    derivatives[2] = 6.0 * t * s - 3.0 * t * t;
    derivatives[3] = 3.0 * t * t;
}

// The cofactor inverse of the matrix with rows a, b, c, as its columns; false when
// |determinant| is below DEGENERATE_TOLERANCE (or not a number).
bool invert_3x3(const Vector& a, const Vector& b, const Vector& c, Vector columns[3])
{
    const Vector bc = cross(b, c);
    const double determinant = dot(a, bc);
    if (!(std::fabs(determinant) >= DEGENERATE_TOLERANCE)) return false;
    // The inverse's columns are the rows' pairwise cross products over the determinant.
    columns[0] = bc / determinant;
    columns[1] = cross(c, a) / determinant;
    columns[2] = cross(a, b) / determinant;
    return true;
}

struct Patch_Vertex {
    Vector point;
    double u, v;
};

// The hit of the ray with the triangle and its blended normal; false for none.
bool intersect_patch_triangle(const Ray& ray, const Control_Net& net, const Patch_Vertex vertices[3],
                              Intersection& hit)
{
    const Vector e1 = vertices[1].point - vertices[0].point;
    const Vector e2 = vertices[2].point - vertices[0].point;
    Vector n = cross(e1, e2);
    const double n_squared = dot(n, n);
    if (!(n_squared >= DEGENERATE_TOLERANCE)) return false;
    n = n / std::sqrt(n_squared);

    // (X - V0) = beta e1 + gamma e2 + delta n, so (beta, gamma, delta) = (X - V0) M^-1.
    Vector columns[3];
    if (!invert_3x3(e1, e2, n, columns)) return false;
    const double denominator = dot(ray.direction, columns[2]);
    if (!(std::fabs(denominator) >= DEGENERATE_TOLERANCE)) return false;
    const double depth = dot(vertices[0].point - ray.initial, columns[2]) / denominator;
    if (!(depth >= PATCH_DEPTH_TOLERANCE)) return false;

    const Vector point = ray.initial + ray.direction * depth;
    const Vector offset = point - vertices[0].point;
    const double beta = dot(offset, columns[0]);
    const double gamma = dot(offset, columns[1]);
    if (!(beta >= -PATCH_EDGE_TOLERANCE && gamma >= -PATCH_EDGE_TOLERANCE &&
          beta + gamma <= 1.0 + PATCH_EDGE_TOLERANCE))
        return false;
    const double alpha = 1.0 - beta - gamma;

    const Vector blend = patch_normal_at(net, vertices[0].u, vertices[0].v) * alpha +
                         patch_normal_at(net, vertices[1].u, vertices[1].v) * beta +
                         patch_normal_at(net, vertices[2].u, vertices[2].v) * gamma;
    const double blend_squared = dot(blend, blend);
    hit.depth = depth;
    hit.point = point;
    hit.normal = blend_squared > DEGENERATE_TOLERANCE ? blend / std::sqrt(blend_squared) : NO_NORMAL;
    return true;
}

// Pushes the ray's hit with the triangle, if any; answers 1 for a hit, else 0.
int push_triangle_hit(const Bicubic_Patch& patch, const Ray& ray, const Patch_Vertex (&triangle)[3],
                      Istack& stack)
{
    Intersection& entry = stack.entries[stack.top];
    if (!intersect_patch_triangle(ray, patch.control_points, triangle, entry)) return 0;
    entry.normal_valid = 1;
    entry.object = &patch;
    push_intersection(stack);
    return 1;
}

// A side of a piece: the piece's own ranges' edge at u_min, u_max, v_min or v_max.
enum class Side { U_MIN, U_MAX, V_MIN, V_MAX };

// One side of a final piece, by the indices of its first and last corner (in the order
// P00, P03, P33, P30), the side of its neighbour that touches it, and where that
// neighbour lies, in the piece's own sizes along u and v.
struct Piece_Side {
    int first, last;
    Side neighbour_side;
    double u_shift, v_shift;
};
constexpr Piece_Side PIECE_SIDES[4] = {
    {0, 1, Side::U_MAX, -1.0, 0.0},
    {3, 2, Side::U_MIN, 1.0, 0.0},
    {0, 3, Side::V_MAX, 0.0, -1.0},
    {1, 2, Side::V_MIN, 0.0, 1.0},
};

// Closes one side of a final piece against a finer neighbour: the neighbour's vertices
// along the side, fed in order and ended by the side's last corner, make a fan of
// triangles from the side's first corner. The fan covers the slit between the piece's
// straight side and the neighbour's finer edge, which would otherwise show the
// background (a T-junction). Fed the last corner alone it makes no triangle.
class Side_Fan {
   public:
    Side_Fan(const Bicubic_Patch& patch, const Ray& ray, Istack& stack, const Patch_Vertex& apex)
        : patch_(patch), ray_(ray), stack_(stack), apex_(apex)
    {
    }
    void operator()(const Patch_Vertex& vertex)
    {
        if (has_previous_) {
            const Patch_Vertex triangle[3] = {apex_, previous_, vertex};
            hits_ += push_triangle_hit(patch_, ray_, triangle, stack_);
        }
        previous_ = vertex;
        has_previous_ = true;
    }
    int hits() const { return hits_; }

   private:
    const Bicubic_Patch& patch_;
    const Ray& ray_;
    Istack& stack_;
    Patch_Vertex apex_;
    Patch_Vertex previous_{};
    bool has_previous_ = false;
    int hits_ = 0;
};

// A final piece as its two triangles, (P00, P03, P33) then (P00, P33, P30), and the
// fans that close its sides; side_vertices(k, fan) feeds the fan of PIECE_SIDES[k] the
// finer neighbour's vertices along that side. Pushes each hit and answers how many.
template <typename Side_Vertices>
int intersect_piece(const Bicubic_Patch& patch, const Ray& ray, const Vector corners[4],
                    const Patch_Range& range, Side_Vertices&& side_vertices, Istack& stack)
{
    const Patch_Vertex vertices[4] = {{corners[0], range.u_min, range.v_min},
                                      {corners[1], range.u_min, range.v_max},
                                      {corners[2], range.u_max, range.v_max},
                                      {corners[3], range.u_max, range.v_min}};
    const Patch_Vertex triangles[2][3] = {{vertices[0], vertices[1], vertices[2]},
                                          {vertices[0], vertices[2], vertices[3]}};
    int count = 0;
    for (const auto& triangle : triangles) count += push_triangle_hit(patch, ray, triangle, stack);
    for (int k = 0; k < 4; k++) {
        Side_Fan fan(patch, ray, stack, vertices[PIECE_SIDES[k].first]);
        side_vertices(k, fan);
        fan(vertices[PIECE_SIDES[k].last]);
        count += fan.hits();
    }
    return count;
}

// Whether a piece stops at the full depth, where no neighbour is finer than it.
bool at_full_depth(const Bicubic_Patch& patch, int depth)
{
    return depth >= patch.u_steps && depth >= patch.v_steps;
}

bool range_contains(const Patch_Range& outer, const Patch_Range& inner)
{
    return inner.u_min >= outer.u_min && inner.u_max <= outer.u_max && inner.v_min >= outer.v_min &&
           inner.v_max <= outer.v_max;
}

// The net of the piece at the depth whose range is target, split from the whole net
// exactly as the subdivision splits it (so its points are the very numbers of that
// piece); false when the subdivision stops above that depth (a coarser piece covers
// the target).
bool subdivided_piece(const Bicubic_Patch& patch, const Patch_Range& target, int target_depth,
                      Control_Net& net)
{
    net = patch.control_points;
    Patch_Range range{0.0, 1.0, 0.0, 1.0};
    for (int depth = 0; depth < target_depth; depth++) {
        if (is_final_piece(patch, net, depth)) return false;
        Control_Net nets[4];
        Patch_Range ranges[4];
        const int pieces = split_piece(patch, net, range, depth, nets, ranges);
        int k = 0;
        while (k + 1 < pieces && !range_contains(ranges[k], target)) k++;
        net = nets[k];
        range = ranges[k];
    }
    return true;
}

bool touches_side(const Patch_Range& piece, const Patch_Range& range, Side side)
{
    switch (side) {
        case Side::U_MIN:
            return piece.u_min == range.u_min;
        case Side::U_MAX:
            return piece.u_max == range.u_max;
        case Side::V_MIN:
            return piece.v_min == range.v_min;
        case Side::V_MAX:
            return piece.v_max == range.v_max;
    }
    return false;
}

// The corner of a piece that ends its side (the side runs towards greater v for a u
// side, towards greater u for a v side), and that corner's parameter along the side.
Patch_Vertex side_end(const Control_Net& net, const Patch_Range& range, Side side)
{
    switch (side) {
        case Side::U_MIN:
            return {net[0][3], range.u_min, range.v_max};
        case Side::U_MAX:
            return {net[3][3], range.u_max, range.v_max};
        case Side::V_MIN:
            return {net[3][0], range.u_max, range.v_min};
        case Side::V_MAX:
            return {net[3][3], range.u_max, range.v_max};
    }
    return {};
}

double along_side(const Patch_Vertex& vertex, Side side)
{
    return side == Side::U_MIN || side == Side::U_MAX ? vertex.v : vertex.u;
}

// Feeds emit, in order along the side, the corners that the final pieces within the
// piece (net, range, depth) have on its side, leaving out the side's own last corner.
template <typename Emit>
void emit_side_vertices(const Bicubic_Patch& patch, const Control_Net& net, const Patch_Range& range,
                        int depth, Side side, Emit& emit)
{
    if (is_final_piece(patch, net, depth)) return;
    Control_Net nets[4];
    Patch_Range ranges[4];
    const int pieces = split_piece(patch, net, range, depth, nets, ranges);
    const double last = along_side(side_end(net, range, side), side);
    for (int k = 0; k < pieces; k++) {
        if (!touches_side(ranges[k], range, side)) continue;
        emit_side_vertices(patch, nets[k], ranges[k], depth + 1, side, emit);
        const Patch_Vertex end = side_end(nets[k], ranges[k], side);
        if (along_side(end, side) != last) emit(end);
    }
}

// The range of the piece of the same size on the other side of PIECE_SIDES[k]; false
// when that side is the patch's border.
bool neighbour_range(const Patch_Range& range, int k, Patch_Range& neighbour)
{
    const double du = (range.u_max - range.u_min) * PIECE_SIDES[k].u_shift;
    const double dv = (range.v_max - range.v_min) * PIECE_SIDES[k].v_shift;
    neighbour = {range.u_min + du, range.u_max + du, range.v_min + dv, range.v_max + dv};
    return neighbour.u_min >= 0.0 && neighbour.u_max <= 1.0 && neighbour.v_min >= 0.0 &&
           neighbour.v_max <= 1.0;
}

// Feeds emit the vertices that the finer neighbour of the final piece (range, depth)
// has along PIECE_SIDES[k], in order; none when the neighbour is as coarse or coarser.
template <typename Emit>
void emit_neighbour_vertices(const Bicubic_Patch& patch, const Patch_Range& range, int depth, int k,
                             Emit& emit)
{
    if (at_full_depth(patch, depth)) return;
    Patch_Range neighbour;
    Control_Net net;
    if (!neighbour_range(range, k, neighbour) || !subdivided_piece(patch, neighbour, depth, net)) return;
    emit_side_vertices(patch, net, neighbour, depth, PIECE_SIDES[k].neighbour_side, emit);
}

// Type 0: the piece's hits, splitting it as the tree would be built. The pieces live
// on the stack, at most MAX_PATCH_STEPS levels of four nets.
int subdivide_and_intersect(const Bicubic_Patch& patch, const Ray& ray, const Control_Net& net,
                            const Patch_Range& range, int depth, Istack& stack)
{
    const Bounding_Sphere sphere = net_bounding_sphere(net);
    if (!line_meets_sphere(ray, sphere.center, sphere.radius_squared)) return 0;
    if (is_final_piece(patch, net, depth)) {
        const Vector corners[4] = {net[0][0], net[0][3], net[3][3], net[3][0]};
        const auto side_vertices = [&](int k, Side_Fan& fan) {
            emit_neighbour_vertices(patch, range, depth, k, fan);
        };
        return intersect_piece(patch, ray, corners, range, side_vertices, stack);
    }
    Control_Net nets[4];
    Patch_Range ranges[4];
    const int pieces = split_piece(patch, net, range, depth, nets, ranges);
    int count = 0;
    for (int k = 0; k < pieces; k++)
        count += subdivide_and_intersect(patch, ray, nets[k], ranges[k], depth + 1, stack);
    return count;
}

// Type 1: the hits of the node's leaves whose spheres the ray's line meets.
int walk_patch_tree(const Bicubic_Patch& patch, const Bezier_Tree& tree, const Ray& ray, std::uint32_t index,
                    Istack& stack)
{
    const Bezier_Node& node = tree.nodes[index];
    if (!line_meets_sphere(ray, node.center, node.radius_squared)) return 0;
    if (node.node_type == BEZIER_LEAF_NODE) {
        const Bezier_Vertices& leaf = tree.vertices[node.node_data];
        const Patch_Range range{leaf.u_min, leaf.u_max, leaf.v_min, leaf.v_max};
        const auto side_vertices = [&](int k, Side_Fan& fan) {
            const Bezier_Stitch* stitch = tree.stitches.data() + leaf.stitch_begin[k];
            const Bezier_Stitch* end = tree.stitches.data() + leaf.stitch_begin[k + 1];
            for (; stitch != end; ++stitch) fan({stitch->point, stitch->u, stitch->v});
        };
        return intersect_piece(patch, ray, leaf.corners, range, side_vertices, stack);
    }
    const Bezier_Children& children = tree.children[node.node_data];
    int count = 0;
    for (int k = 0; k < node.child_count; k++)
        count += walk_patch_tree(patch, tree, ray, children.nodes[k], stack);
    return count;
}

// Appends to one of the tree's arrays; running out of memory names the array's record.
template <typename Item>
std::uint32_t append(std::vector<Item>& items, const Item& item, const char* record)
{
    try {
        items.push_back(item);
    } catch (const std::bad_alloc&) {
        throw Bezier_Allocation_Failure{record};
    }
    return static_cast<std::uint32_t>(items.size() - 1);
}

// Adds the node of the piece and, below it, its children; answers its index.
std::uint32_t build_patch_tree(const Bicubic_Patch& patch, Bezier_Tree& tree, const Control_Net& net,
                               const Patch_Range& range, int depth)
{
    const Bounding_Sphere sphere = net_bounding_sphere(net);
    Bezier_Node node;
    node.center = sphere.center;
    node.radius_squared = sphere.radius_squared;
    const std::uint32_t index = append(tree.nodes, node, "bezier node");
    if (is_final_piece(patch, net, depth)) {
        Bezier_Vertices leaf;
        leaf.u_min = static_cast<float>(range.u_min);
        leaf.u_max = static_cast<float>(range.u_max);
        leaf.v_min = static_cast<float>(range.v_min);
        leaf.v_max = static_cast<float>(range.v_max);
        leaf.corners[0] = net[0][0];
        leaf.corners[1] = net[0][3];
        leaf.corners[2] = net[3][3];
        leaf.corners[3] = net[3][0];
        for (int k = 0; k < 4; k++) {
            leaf.stitch_begin[k] = static_cast<std::uint32_t>(tree.stitches.size());
            const auto keep = [&](const Patch_Vertex& vertex) {
                const Bezier_Stitch stitch{vertex.point, static_cast<float>(vertex.u),
                                           static_cast<float>(vertex.v)};
                append(tree.stitches, stitch, "bezier stitches");
            };
            emit_neighbour_vertices(patch, range, depth, k, keep);
        }
        leaf.stitch_begin[4] = static_cast<std::uint32_t>(tree.stitches.size());
        tree.nodes[index].node_data = append(tree.vertices, leaf, "bezier vertices");
        return index;
    }
    Control_Net nets[4];
    Patch_Range ranges[4];
    const int pieces = split_piece(patch, net, range, depth, nets, ranges);
    Bezier_Children children;
    for (int k = 0; k < pieces; k++)
        children.nodes[k] = build_patch_tree(patch, tree, nets[k], ranges[k], depth + 1);
    Bezier_Node& built = tree.nodes[index];
    built.node_type = BEZIER_INTERIOR_NODE;
    built.child_count = pieces;
    built.node_data = append(tree.children, children, "bezier children");
    return index;
}

}  // namespace

double determine_subpatch_flatness(const Control_Net& net)
{
    const Vector& a = net[0][0];
    Vector b = net[0][3];
    Vector c;
    if (close_points(a, b)) {
        b = net[3][3];
        if (close_points(a, b)) return -1.0;
        c = net[3][0];
        if (close_points(a, c)) return -1.0;
    } else {
        c = net[3][0];
        if (close_points(a, c)) {
            c = net[3][3];
            if (close_points(a, c)) return -1.0;
        }
    }
    if (close_points(b, c)) return -1.0;

    Vector n = cross(a - b, c - b);
    const double n_length = length(n);
    if (!(n_length >= DEGENERATE_TOLERANCE)) {
        if (Options.Option_Flags & OPT_DEBUG) {
            console_printf("Subpatch normal failed in determine_subpatch_flatness\n");
            std::fflush(stdout);
        }
        return -1.0;
    }
    n = n / n_length;
    const double d = -dot(n, a);
    double measure = 0.0;
    for (const auto& row : net) {
        for (const Vector& point : row) {
            const double distance = std::fabs(dot(n, point) + d);
            if (distance > measure) measure = distance;
        }
    }
    return measure;
}

Vector patch_normal_at(const Control_Net& net, double u, double v)
{
    double bu[4], bv[4], du[4], dv[4];
    bernstein_weights(u, bu);
    bernstein_weights(v, bv);
    bernstein_derivatives(u, du);
    bernstein_derivatives(v, dv);
    Vector su, sv;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            su = su + net[i][j] * (du[i] * bv[j]);
            sv = sv + net[i][j] * (bu[i] * dv[j]);
        }
    }
    const Vector n = cross(su, sv);
    const double n_squared = dot(n, n);
    if (!(n_squared > DEGENERATE_TOLERANCE)) return NO_NORMAL;
    return n / std::sqrt(n_squared);
}

Bicubic_Patch::Bicubic_Patch() : Object(PATCH_FLAG | BOTH_SIDES_LIT_FLAG) {}

std::unique_ptr<Bicubic_Patch> make_bicubic_patch(int patch_type, int u_steps, int v_steps, double flatness,
                                                  const Control_Net& net)
{
    auto patch = std::make_unique<Bicubic_Patch>();
    patch->patch_type = patch_type;
    patch->u_steps = u_steps;
    patch->v_steps = v_steps;
    patch->flatness = flatness;
    patch->control_points = net;
    patch->prepare_patch();
    return patch;
}

namespace {

// The padding of a patch's box on each side: a flat patch keeps some thickness, and the
// corners of the pieces it is cut into may round just outside its points' box.
constexpr double PATCH_EXTENT_PADDING = 1e-5;
constexpr double PATCH_EXTENT_RELATIVE_PADDING = 1e-9;

// The box of the sixteen points, padded: the patch lies in their convex hull.
void set_patch_extent(Bicubic_Patch& patch)
{
    Vector low = patch.control_points[0][0];
    Vector high = low;
    for (const auto& row : patch.control_points)
        for (const Vector& point : row) {
            low = {std::fmin(low.x, point.x), std::fmin(low.y, point.y), std::fmin(low.z, point.z)};
            high = {std::fmax(high.x, point.x), std::fmax(high.y, point.y), std::fmax(high.z, point.z)};
        }
    const double largest = std::fmax(std::fmax(std::fmax(std::fabs(low.x), std::fabs(low.y)),
                                               std::fmax(std::fabs(low.z), std::fabs(high.x))),
                                     std::fmax(std::fabs(high.y), std::fabs(high.z)));
    const double pad = PATCH_EXTENT_PADDING + PATCH_EXTENT_RELATIVE_PADDING * largest;
    patch.extent_low = low - Vector{pad, pad, pad};
    patch.extent_size = high - low + Vector{2 * pad, 2 * pad, 2 * pad};
}

}  // namespace

void Bicubic_Patch::prepare_patch()
{
    set_patch_extent(*this);
    node_tree.reset();
    if (patch_type != 1) return;
    auto tree = std::make_shared<Bezier_Tree>();
    build_patch_tree(*this, *tree, control_points, {0.0, 1.0, 0.0, 1.0}, 0);
    node_tree = std::move(tree);
}

int Bicubic_Patch::all_intersections(const Ray& ray, Istack& stack) const
{
    Statistics.Bezier_Tests++;
    const int count = node_tree != nullptr ? walk_patch_tree(*this, *node_tree, ray, 0, stack)
                                           : subdivide_and_intersect(*this, ray, control_points,
                                                                     {0.0, 1.0, 0.0, 1.0}, 0, stack);
    if (count == 0) return 0;
    Statistics.Bezier_Tests_Succeeded++;
    return 1;
}

int Bicubic_Patch::inside(const Vector&) const
{
    return 0;
}

void Bicubic_Patch::normal(Vector& result, const Vector&) const
{
    result = NO_NORMAL;
}

std::unique_ptr<Object> Bicubic_Patch::copy() const
{
    auto result = std::make_unique<Bicubic_Patch>();
    result->patch_type = patch_type;
    result->u_steps = u_steps;
    result->v_steps = v_steps;
    result->control_points = control_points;
    result->flatness = flatness;
    result->node_tree = node_tree;
    return result;
}

void Bicubic_Patch::translate(const Vector& offset)
{
    for (auto& row : control_points)
        for (Vector& point : row) point = point + offset;
    prepare_patch();
}

void Bicubic_Patch::scale(const Vector& factors)
{
    for (auto& row : control_points)
        for (Vector& point : row) point = multiply(point, factors);
    prepare_patch();
}

void Bicubic_Patch::transform(const Transform& t)
{
    for (auto& row : control_points)
        for (Vector& point : row) transform_point(point, point, t);
    prepare_patch();
}

void Bicubic_Patch::invert() {}

}  // namespace zorvex
