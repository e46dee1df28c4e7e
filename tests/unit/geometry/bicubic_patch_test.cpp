#include "geometry/bicubic_patch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "geometry/sphere.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

class BicubicPatchTest : public Shape_Test {};

// The net of z = h(u, v) over the unit square, x = u and y = v, with heights h[i][j]
// at the control points (the Bezier points of x = u are i / 3).
Control_Net height_net(const double h[4][4])
{
    Control_Net net;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) net[i][j] = {i / 3.0, j / 3.0, h[i][j]};
    return net;
}

// z = u v: its Bezier heights are (i / 3) (j / 3).
Control_Net saddle_net()
{
    double h[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) h[i][j] = i * j / 9.0;
    return height_net(h);
}

// A dome with a dent, curved in both directions, tilted out of every coordinate plane.
Control_Net curved_net()
{
    const double h[4][4] = {
        {0, 0.4, 0.3, 0.1}, {0.2, 1.1, 0.9, 0.2}, {0.1, 0.7, -0.4, 0.5}, {0.3, 0.2, 0.6, 0.9}};
    Control_Net net = height_net(h);
    for (auto& row : net)
        for (Vector& p : row) p = {p.x + 0.3 * p.z, p.y - 0.2 * p.x, p.z + 0.1 * p.y};
    return net;
}

// S(u, v) from the Bernstein weights written out.
Vector surface_point(const Control_Net& net, double u, double v)
{
    auto weight = [](int k, double t) {
        const double binomial[4] = {1, 3, 3, 1};
        return binomial[k] * std::pow(t, k) * std::pow(1 - t, 3 - k);
    };
    Vector sum;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) sum = sum + net[i][j] * (weight(i, u) * weight(j, v));
    return sum;
}

void expect_vector_near(const Vector& actual, const Vector& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Every hit the patch pushes for the ray, in push order.
std::vector<Intersection> pushed_hits(const Object& patch, const Ray& ray)
{
    Istack& stack = open_istack();
    const int answer = patch.all_intersections(ray, stack);
    std::vector<Intersection> hits(stack.entries.begin(), stack.entries.begin() + stack.top);
    close_istack(stack);
    EXPECT_EQ(answer != 0, !hits.empty());
    return hits;
}

TEST_F(BicubicPatchTest, TheTreeHasALeafPerPieceWhoseCornersLieOnTheSurface)
{
    struct Case {
        int u_steps, v_steps;
        std::size_t leaves;
        double u_width, v_width;
        int root_children;
    };
    // 3 x 3: 64 leaves, so 128 triangles. 3 x 1: the first level splits both ways, the
    // next two in u only.
    const Case cases[] = {{3, 3, 64, 0.125, 0.125, 4}, {3, 1, 16, 0.125, 0.5, 4}, {0, 2, 4, 1, 0.25, 2}};
    const Control_Net net = curved_net();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u_steps << " x " << c.v_steps);
        const auto patch = make_bicubic_patch(1, c.u_steps, c.v_steps, 0.0, net);
        ASSERT_NE(patch->node_tree, nullptr);
        const Bezier_Tree& tree = *patch->node_tree;
        ASSERT_EQ(tree.vertices.size(), c.leaves);
        EXPECT_EQ(tree.nodes[0].child_count, c.root_children);
        std::set<std::pair<float, float>> starts;
        for (const Bezier_Vertices& leaf : tree.vertices) {
            EXPECT_EQ(leaf.u_max - leaf.u_min, c.u_width);
            EXPECT_EQ(leaf.v_max - leaf.v_min, c.v_width);
            starts.insert({leaf.u_min, leaf.v_min});
            expect_vector_near(leaf.corners[0], surface_point(net, leaf.u_min, leaf.v_min), 1e-12);
            expect_vector_near(leaf.corners[1], surface_point(net, leaf.u_min, leaf.v_max), 1e-12);
            expect_vector_near(leaf.corners[2], surface_point(net, leaf.u_max, leaf.v_max), 1e-12);
            expect_vector_near(leaf.corners[3], surface_point(net, leaf.u_max, leaf.v_min), 1e-12);
        }
        EXPECT_EQ(starts.size(), c.leaves);  // the leaves tile the unit square
    }
    // A type 0 patch keeps no tree.
    EXPECT_EQ(make_bicubic_patch(0, 3, 3, 0.0, net)->node_tree, nullptr);
}

TEST_F(BicubicPatchTest, FlatnessIsTheGreatestDistanceFromTheCornerPlane)
{
    double flat[4][4] = {};
    double lifted[4][4] = {};
    lifted[1][2] = 0.25;
    lifted[2][1] = -0.125;
    // Corners P[0][0] = P[0][3]: the plane goes through P[3][3] instead.
    Control_Net fan = height_net(flat);
    for (int j = 0; j < 4; j++) fan[0][j] = {0, 0, 0};
    fan[2][1].z = 0.5;
    Control_Net collapsed = height_net(flat);
    collapsed[0][3] = collapsed[0][0];
    collapsed[3][3] = collapsed[0][0];
    struct Case {
        const char* name;
        Control_Net net;
        double measure;
    };
    const Case cases[] = {
        {"planar", height_net(flat), 0.0},
        {"lifted inner points", height_net(lifted), 0.25},
        {"first edge collapsed", fan, 0.5},
        {"three corners in one point", collapsed, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(determine_subpatch_flatness(c.net), c.measure, 1e-15);
    }

    // A planar net below the flatness is one piece, however many steps are allowed.
    EXPECT_EQ(make_bicubic_patch(1, 3, 3, 0.01, height_net(flat))->node_tree->vertices.size(), 1u);
}

TEST_F(BicubicPatchTest, AHitCarriesTheNormalsOfItsTriangleCornersBlended)
{
    // z = u v as one piece. Its normal (-z_u, -z_v, 1) = (-v, -u, 1) is (0, 0, 1) at
    // (u, v) = (0, 0), (-1, 0, 1) / sqrt 2 at (0, 1) and (-1, -1, 1) / sqrt 3 at (1, 1).
    const auto patch = make_bicubic_patch(0, 0, 0, 0.0, saddle_net());
    // Straight down at (0.25, 0.75): in the first triangle, (0, 0, 0), (0, 1, 0),
    // (1, 1, 1), at weights 0.25, 0.5, 0.25, where the triangle's z is 0.25.
    const std::vector<Intersection> hits = pushed_hits(*patch, make_ray({0.25, 0.75, 5}, {0, 0, -1}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].depth, 4.75, 1e-12);
    expect_vector_near(hits[0].point, {0.25, 0.75, 0.25}, 1e-12);
    EXPECT_EQ(hits[0].normal_valid, 1);
    EXPECT_EQ(hits[0].object, patch.get());
    const double r2 = std::sqrt(2.0);
    const double r3 = std::sqrt(3.0);
    const Vector blend{-0.5 / r2 - 0.25 / r3, -0.25 / r3, 0.25 + 0.5 / r2 + 0.25 / r3};
    expect_vector_near(hits[0].normal, blend / length(blend), 1e-12);
    EXPECT_EQ(Statistics.Bezier_Tests, 1);
    EXPECT_EQ(Statistics.Bezier_Tests_Succeeded, 1);

    // Beside the patch, and too near (the ray starts 1e-6 above the surface).
    EXPECT_TRUE(pushed_hits(*patch, make_ray({1.5, 0.5, 5}, {0, 0, -1})).empty());
    EXPECT_TRUE(pushed_hits(*patch, make_ray({0.25, 0.75, 0.25 + 1e-6}, {0, 0, -1})).empty());
    EXPECT_EQ(Statistics.Bezier_Tests, 3);
    EXPECT_EQ(Statistics.Bezier_Tests_Succeeded, 1);

    // Through the middle of the edge the two triangles share: both report the hit.
    const std::vector<Intersection> on_edge = pushed_hits(*patch, make_ray({0.5, 0.5, 5}, {0, 0, -1}));
    ASSERT_EQ(on_edge.size(), 2u);
    EXPECT_NEAR(on_edge[0].depth, 4.5, 1e-12);
    EXPECT_NEAR(on_edge[1].depth, 4.5, 1e-12);
}

TEST_F(BicubicPatchTest, TypesZeroAndOneGiveTheSameHits)
{
    struct Case {
        int u_steps, v_steps;
        double flatness;
    };
    const Case cases[] = {{3, 3, 0.0}, {3, 1, 0.0}, {0, 2, 0.0}, {4, 4, 0.02}};
    const Vector origins[] = {{0.4, 0.3, 5}, {-3, 2, -2}, {2, -4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u_steps << " x " << c.v_steps << ", flatness " << c.flatness);
        const auto per_ray = make_bicubic_patch(0, c.u_steps, c.v_steps, c.flatness, curved_net());
        const auto tree = make_bicubic_patch(1, c.u_steps, c.v_steps, c.flatness, curved_net());
        int hits_found = 0;
        for (const Vector& origin : origins) {
            for (int k = 0; k < 400; k++) {
                const Vector target{-0.2 + 0.07 * (k % 20), -0.2 + 0.07 * (k / 20), 0.3};
                const Ray ray = make_ray(origin, target - origin);
                const std::vector<Intersection> a = pushed_hits(*per_ray, ray);
                const std::vector<Intersection> b = pushed_hits(*tree, ray);
                ASSERT_EQ(a.size(), b.size()) << "ray " << k;
                for (std::size_t h = 0; h < a.size(); h++) {
                    EXPECT_EQ(a[h].depth, b[h].depth);
                    EXPECT_EQ(a[h].normal.x, b[h].normal.x);
                    EXPECT_EQ(a[h].normal.y, b[h].normal.y);
                    EXPECT_EQ(a[h].normal.z, b[h].normal.z);
                    // A unit normal, whatever the blend.
                    EXPECT_NEAR(length(a[h].normal), 1.0, 1e-12);
                }
                hits_found += static_cast<int>(a.size());
            }
        }
        EXPECT_GT(hits_found, 300);
    }
}

TEST_F(BicubicPatchTest, ItsClippedByListDoesNotCutIt)
{
    auto patch = make_bicubic_patch(0, 0, 0, 0.0, saddle_net());
    patch->own_lists().clipped_by = std::make_shared<Object_List>();
    patch->own_lists().clipped_by->push_back(make_sphere({50, 50, 50}, 1));  // holds no point of the patch
    EXPECT_EQ(pushed_hits(*patch, make_ray({0.25, 0.75, 5}, {0, 0, -1})).size(), 1u);
    EXPECT_EQ(Statistics.Clips_Tests, 0);
}

TEST_F(BicubicPatchTest, CopiesShareTheTreeUntilMoved)
{
    const auto patch = make_bicubic_patch(1, 2, 2, 0.0, curved_net());
    std::unique_ptr<Object> copy = patch->copy();
    auto& copied = dynamic_cast<Bicubic_Patch&>(*copy);
    EXPECT_EQ(copied.node_tree, patch->node_tree);
    EXPECT_EQ(copied.type_flags, PATCH_FLAG | BOTH_SIDES_LIT_FLAG);

    copied.translate({0, 0, 10});
    EXPECT_NE(copied.node_tree, patch->node_tree);
    EXPECT_EQ(copied.node_tree->vertices.size(), 16u);
    // The original is where it was; the copy moved with its own tree.
    const Ray ray = make_ray({0.43, 0.61, 20}, {0, 0, -1});
    const std::vector<Intersection> moved = pushed_hits(copied, ray);
    const std::vector<Intersection> original = pushed_hits(*patch, ray);
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(original.size(), 1u);
    EXPECT_NEAR(original[0].depth - moved[0].depth, 10.0, 1e-9);
    // The extent moved with the points.
    EXPECT_NEAR(copied.extent_low.z - patch->extent_low.z, 10.0, 1e-7);
    EXPECT_NEAR(copied.extent_size.z, patch->extent_size.z, 1e-7);
}

TEST_F(BicubicPatchTest, ExtentIsThePaddedBoxOfTheSixteenPoints)
{
    // The patch lies in the convex hull of its points, so their box bounds it; the
    // padding keeps a flat patch's box some thickness.
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type);
        const Control_Net net = curved_net();
        const auto patch = make_bicubic_patch(type, 2, 2, 0.0, net);
        Vector low = net[0][0], high = net[0][0];
        for (const auto& row : net)
            for (const Vector& p : row) {
                low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
                high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
            }
        const Vector below = low - patch->extent_low;
        const Vector above = patch->extent_low + patch->extent_size - high;
        for (const double pad : {below.x, below.y, below.z, above.x, above.y, above.z})
            EXPECT_NEAR(pad, 1e-5, 1e-8);
    }
}

}  // namespace
}  // namespace zorvex
