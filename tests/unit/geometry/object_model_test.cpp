/*
 * Checks what the shapes have in common: finding the nearest hit, the pooled hit stacks behind it,
 * bounds, clips, camera terms, copies, moves and extents. A ray given to intersect_object meets
 * the bounds first; the shape then delivers its hits, those outside the clips are dropped and the
 * nearest one left is returned. Plain shapes without lists can answer without a stack, and one
 * test holds both paths to identical results. Statistics and Istacks are globals: counts add up
 * from call to call, so loops that check them reset Statistics, and a stack limit must be set
 * before the stack is opened.
 */
#include "geometry/object_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/statistics.h"
#include "geometry/direct_hits.h"
#include "geometry/istack.h"
#include "geometry/plane.h"
#include "geometry/sphere.h"
#include "geometry/triangle.h"
#include "texture/textures.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

// A kind that pushes a fixed list of depths, each tagged with its order of pushing.
class Fixed_Hits final : public Object {
   public:
    // In the initialiser the parameter hides the field of the same name, so the argument is moved
    // into the field.
    explicit Fixed_Hits(std::vector<double> depths) : Object(0), depths(std::move(depths)) {}
    int all_intersections(const Ray& ray, Istack& stack) const override
    {
        for (std::size_t i = 0; i < depths.size(); i++) {
            // The entry at top is filled in place and counts as a hit once push_intersection has
            // advanced top. The reference has to be taken anew in each round because top has moved
            // on.
            Intersection& entry = stack.entries[stack.top];
            entry.depth = depths[i];
            entry.point = ray.initial + ray.direction * depths[i];
            entry.normal_valid = static_cast<int>(i);  // the tag
            entry.object = this;
            push_intersection(stack);
        }
        // The result only says whether there was a hit; how many were pushed has to be read from
        // stack.top.
        return !depths.empty();
    }
    // The members from here on are the least that Object demands. The tests only send rays at this
    // kind, so the moves can do nothing.
    int inside(const Vector&) const override { return 0; }
    void normal(Vector& result, const Vector&) const override { result = {0, 1, 0}; }
    std::unique_ptr<Object> copy() const override { return std::make_unique<Fixed_Hits>(depths); }
    void translate(const Vector&) override {}
    void rotate(const Vector&) override {}
    void scale(const Vector&) override {}
    void transform(const Transform&) override {}
    void invert() override {}
    std::vector<double> depths;
};

class ObjectModel : public Shape_Test {};

// Takes over the object and returns a list that can be shared, so that a test can install the same
// list as both bounded_by and clipped_by.
std::shared_ptr<Object_List> list_of(std::unique_ptr<Object> object)
{
    auto list = std::make_shared<Object_List>();
    list->push_back(std::move(object));
    return list;
}

// The tag in normal_valid tells hits of equal depth apart, which the depth alone could not do.
TEST_F(ObjectModel, NearestHitWinsAndEqualDepthsGoToTheLastPushed)
{
    struct Case {
        std::vector<double> depths;
        double depth;
        int push_order;
    };
    // In {7, 1, 1, 1} the pushes numbered 1, 2 and 3 tie at depth 1, and number 3 must win. A
    // search that kept the first of equal hits would return 1 instead.
    const Case cases[] = {
        {{5, 3, 4}, 3, 1},
        {{2, 2}, 2, 1},
        {{7, 1, 1, 1}, 1, 3},
    };
    for (const Case& c : cases) {
        Fixed_Hits object(c.depths);
        Intersection hit;
        ASSERT_EQ(intersect_object(hit, &object, make_ray({0, 0, 0}, {0, 0, 1})), 1);
        EXPECT_EQ(hit.depth, c.depth);
        EXPECT_EQ(hit.normal_valid, c.push_order);  // the test kind's tag
        EXPECT_EQ(hit.object, &object);
    }
    Intersection hit;
    Fixed_Hits none({});
    EXPECT_EQ(intersect_object(hit, &none, make_ray({0, 0, 0}, {0, 0, 1})), 0);
    // A null object counts as a miss, so a caller need not check for it.
    EXPECT_EQ(intersect_object(hit, nullptr, make_ray({0, 0, 0}, {0, 0, 1})), 0);
    // Every stack went back to the pool.
    EXPECT_EQ(Istacks->Open_Count, 0u);
}

TEST_F(ObjectModel, UnboundedShapesGiveTheNearestHitWithoutAStack)
{
    // Spheres, planes and triangles without lists answer directly; the hit is the one the
    // stack would give: depth, point, object, normal not known, one test counted.
    struct Case {
        const char* name;
        std::unique_ptr<Object> object;
        double depth;  // of the ray from the origin along +z
    };
    // A plane holds the points where normal . p + distance = 0, so the normal (0, 0, -1) with
    // distance 3 gives z = 3. The sphere's near side is at 5 - 1 = 4.
    Case cases[3] = {
        {"sphere ahead: the near side", make_sphere({0, 0, 5}, 1), 4},
        {"plane z = 3", make_plane({0, 0, -1}, 3), 3},
        {"triangle across z = 2", make_triangle({-1, -1, 2}, {1, -1, 2}, {0, 1, 2}), 2},
    };
    const Ray ray = make_ray({0, 0, 0}, {0, 0, 1});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statistics = Statistics_Record{};
        Intersection hit;
        ASSERT_EQ(intersect_object(hit, c.object.get(), ray), 1);
        EXPECT_DOUBLE_EQ(hit.depth, c.depth);
        EXPECT_DOUBLE_EQ(hit.point.z, c.depth);
        EXPECT_EQ(hit.object, c.object.get());
        EXPECT_EQ(hit.normal_valid, 0);
        // Each case is one shape of one kind, so the sum of the three counters must be 1 whichever
        // kind it is.
        EXPECT_EQ(Statistics.Sphere_Tests + Statistics.Plane_Tests + Statistics.Triangle_Tests, 1);
        // Closed stacks stay in the pool, so a size of 0 shows that none was opened at all, not
        // merely that none is open now.
        EXPECT_EQ(Istacks->Stacks.size(), 0u);  // no stack was made
    }
}

TEST_F(ObjectModel, DirectHitsAreTheStacksHitsInTheOrderTheyComeOff)
{
    // For random rays (camera rays among them, and origins inside the sphere), the direct
    // path gives bit for bit the depths the stack gives, last pushed first, with the same
    // counters; and a search's best hit gets the very point the stack holds.
    const Vector corners[3] = {{-1, -1, 2}, {1, -1, 2.5}, {0, 1, 1.5}};
    const Vector normals[3] = {normalize({0, 0.2, -1}), normalize({0.3, 0, -1}), normalize({0, 0, -1})};
    std::unique_ptr<Object> shapes[] = {make_sphere({0.3, -0.2, 2}, 1.5), make_sphere({0, 0, 1}, -0.8),
                                        make_plane(normalize({0.2, 1, -0.3}), 0.5),
                                        make_triangle(corners[0], corners[1], corners[2]),
                                        make_smooth_triangle(corners, normals)};
    const Vector camera{0.1, 0.2, -3};
    // Camera rays work from these cached terms, so they must be in place before the first ray
    // marked primary, and such a ray must start at this very point.
    for (auto& shape : shapes) shape->cache_camera_terms(camera);
    // The fixed seed repeats the same rays in each run, so a failure can be reproduced.
    std::mt19937 generator(17);
    std::uniform_real_distribution<double> coordinate(-3, 3);
    for (auto& shape : shapes) {
        for (int i = 0; i < 400; i++) {
            // Even rounds are camera rays, which gives 200 of the 400 rays per shape to each kind.
            const bool primary = i % 2 == 0;
            const Vector origin =
                primary ? camera
                        : Vector{coordinate(generator), coordinate(generator), coordinate(generator)};
            Ray ray = make_ray(origin, {coordinate(generator), coordinate(generator), coordinate(generator)});
            ray.primary = primary;
            Statistics = Statistics_Record{};
            Istack& stack = open_istack();
            shape->all_intersections(ray, stack);
            const unsigned pushed = stack.top;
            // Copies the pushed entries in reverse, skipping the unused tail. With 10 entries and
            // 2 pushed, rbegin + 8 is entry 1, followed by entry 0, so popped[0] is the last one
            // pushed. The copy is made before closing because a closed stack can be handed out
            // again.
            std::vector<Intersection> popped(stack.entries.rbegin() + (stack.entries.size() - pushed),
                                             stack.entries.rend());
            close_istack(stack);
            const Statistics_Record through_stack = Statistics;

            // The second path starts from zero as well; otherwise its counts would be added to
            // those of the first.
            Statistics = Statistics_Record{};
            double depths[MAX_DIRECT_HITS];
            const int count = object_direct_hits(*shape, ray, depths);
            // This has to stop the test on a mismatch, since the loop below indexes popped up to
            // count.
            ASSERT_EQ(count, static_cast<int>(pushed));
            // Comparing the whole record also catches a counter that just one path touches,
            // without naming the counters here.
            EXPECT_EQ(std::memcmp(&Statistics, &through_stack, sizeof Statistics), 0);
            for (int k = 0; k < count; k++) EXPECT_EQ(depths[k], popped[k].depth);

            Intersection best;
            // The starting depth lies far beyond the scene, so any hit found here is nearer and is
            // accepted by the search.
            best.depth = 1e30;
            Nearest_Search search(ray, best);
            ASSERT_EQ(search.test(shape.get()), count > 0 ? 1 : 0);
            // After a miss there is no hit to keep, and best has no point or object to compare.
            if (count == 0) continue;
            search.keep();
            search.finish();
            // A sphere pushes its far side before its near side, so the last one pushed is the
            // nearest when it has two hits.
            EXPECT_EQ(best.depth, popped[0].depth);
            EXPECT_EQ(std::memcmp(&best.point, &popped[0].point, sizeof best.point), 0);
            EXPECT_EQ(best.object, shape.get());
        }
    }
}

TEST_F(ObjectModel, TwoEntryStacksKeepTheSpheresFarHit)
{
    // A stack of two entries holds one hit: the sphere's near hit overwrites nothing and
    // is dropped, so the far side at 6 is the nearest, with one overflow.
    reset_istack_pool(2);
    // The sphere has no lists, so intersect_object could answer without a stack. The limit must
    // still show in the result: 5 + 1 = 6 is pushed first and fills the one usable entry, then 5 -
    // 1 = 4 is dropped.
    const auto sphere = make_sphere({0, 0, 5}, 1);
    Intersection hit;
    ASSERT_EQ(intersect_object(hit, sphere.get(), make_ray({0, 0, 0}, {0, 0, 1})), 1);
    EXPECT_DOUBLE_EQ(hit.depth, 6);
    EXPECT_EQ(Statistics.Istack_Overflows, 1);
}

TEST_F(ObjectModel, FullStackKeepsTheFirstHitsAndCountsEveryDroppedOne)
{
    // The limit is read when a stack is made, so it is set before open_istack.
    Istacks->Max_Intersections = 4;
    // Three spheres along the ray push six hits, far before near for each sphere.
    Object_List spheres;
    for (double z : {10.0, 20.0, 30.0}) spheres.push_back(make_sphere({0, 0, z}, 1));
    const Ray ray = make_ray({0, 0, 0}, {0, 0, 1});
    Istack& stack = open_istack();
    ASSERT_EQ(stack.entries.size(), 4u);
    for (const auto& sphere : spheres) sphere->all_intersections(ray, stack);
    // One entry of the four is kept free as the place where the next hit is written, whether or
    // not it can be kept.
    EXPECT_EQ(stack.top, 3u);
    EXPECT_EQ(Statistics.Istack_Overflows, 3);
    // The pushes come as 11, 9, 21, 19, 31, 29. The first three stay and the last three are the
    // overflows, even though 19 is nearer than the 21 that was kept.
    const double kept[] = {11, 9, 21};
    for (unsigned i = 0; i < 3; i++) EXPECT_NEAR(stack.entries[i].depth, kept[i], 1e-12);
    close_istack(stack);
}

TEST_F(ObjectModel, StacksAreReusedAndNestedOnesAreDistinct)
{
    // This reference is used again after a second stack has been opened, so the pool must not move
    // a stack when it grows.
    Istack& first = open_istack();
    Istack& nested = open_istack();
    EXPECT_NE(&first, &nested);
    close_istack(nested);
    close_istack(first);
    Istack& again = open_istack();
    // With both closed, the next one opened is the first again: the pool hands its stacks out from
    // the beginning, and nested ones are closed in reverse order.
    EXPECT_EQ(&again, &first);
    close_istack(again);
    // Three opens made only two stacks, the greatest number open at one time.
    EXPECT_EQ(Istacks->Stacks.size(), 2u);
    // The parser raises the limit to 2; a stack never has fewer entries than that.
    reset_istack_pool(0);
    Istack& small = open_istack();
    // Two is the least that works: one entry for a hit and one free entry to write the next into.
    EXPECT_EQ(small.entries.size(), 2u);
    close_istack(small);
}

TEST_F(ObjectModel, CameraTermsReachBoundsClipsAndSharedLists)
{
    struct Case {
        const char* name;
        bool shared_list;  // clipped_by is the very bounded_by list
    };
    for (const Case c : {Case{"separate lists", false}, Case{"one list bounds and clips", true}}) {
        SCOPED_TRACE(c.name);
        auto sphere = make_sphere({0, 0, 5}, 1);
        sphere->own_lists().bounded_by = list_of(make_sphere({0, 0, 5}, 2));
        // The bounds must be assigned first, since the shared case takes the same pointer from
        // them.
        sphere->own_lists().clipped_by =
            c.shared_list ? sphere->lists->bounded_by : list_of(make_plane({0, 0, 1}, -5));
        prepare_camera_terms(sphere.get(), {0, 0, -1});
        EXPECT_EQ(sphere->camera_cached, 1);
        // The offset runs from the camera to the centre: 5 - (-1) = 6.
        EXPECT_DOUBLE_EQ(sphere->camera_offset.z, 6.0);
        EXPECT_EQ(static_cast<Sphere&>(*sphere->bounded_by()->front()).camera_cached, 1);
        // With a shared list the front clip is a sphere, so the cast to Plane below would be
        // invalid.
        if (!c.shared_list) {
            // z = 5 seen from z = -1: -(1 x -1 - 5)
            EXPECT_DOUBLE_EQ(static_cast<Plane&>(*sphere->clipped_by()->front()).camera_numerator, 6.0);
        }
    }
    // There is nothing to compare here; the call passes by returning normally for a null object.
    prepare_camera_terms(nullptr, {0, 0, 0});
}

TEST_F(ObjectModel, BoundsRejectOnlyWhenMissedAndTheOriginIsOutside)
{
    struct Case {
        const char* name;
        // A function makes the bound, so the table can stay const while each case hands over an
        // object of its own.
        std::unique_ptr<Object> (*make_bound)();
        int hit;
        long bounds_succeeded;
    };
    const Case cases[] = {
        {"bound crossed by the ray",
         []() -> std::unique_ptr<Object> {
             return make_sphere({0, 0, 5}, 3);
         },
         1, 1},
        {"bound missed, origin outside",
         []() -> std::unique_ptr<Object> {
             return make_sphere({0, 50, 5}, 3);
         },
         0, 0},
        // The half space z >= -20 lies behind the ray's origin, so the ray never meets
        // its surface, but the origin is inside it.
        {"bound missed, origin inside",
         []() -> std::unique_ptr<Object> {
             return make_plane({0, 0, -1}, -20);
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statistics = Statistics_Record{};
        auto sphere = make_sphere({0, 0, 5}, 1);
        sphere->own_lists().bounded_by = list_of(c.make_bound());
        Intersection hit;
        EXPECT_EQ(intersect_object(hit, sphere.get(), make_ray({0, 0, -10}, {0, 0, 1})), c.hit);
        EXPECT_EQ(Statistics.Bounds_Tests, 1);
        EXPECT_EQ(Statistics.Bounds_Tests_Succeeded, c.bounds_succeeded);
        if (c.hit) {
            // The near side at z = 4 seen from z = -10 gives 14. A bound decides whether the
            // sphere is tested but leaves the depth alone.
            EXPECT_NEAR(hit.depth, 14, 1e-12);
        }
    }
}

TEST_F(ObjectModel, FailedBoundStopsBeforeLaterBounds)
{
    auto sphere = make_sphere({0, 0, 5}, 1);
    auto bounds = std::make_shared<Object_List>();
    // The missed bound has to come first. In the other order both bounds would be tested, and
    // Bounds_Tests and Sphere_Tests would each be 2.
    bounds->push_back(make_sphere({0, 50, 5}, 1));
    bounds->push_back(make_sphere({0, 0, 5}, 2));
    sphere->own_lists().bounded_by = bounds;
    Intersection hit;
    EXPECT_EQ(intersect_object(hit, sphere.get(), make_ray({0, 0, -10}, {0, 0, 1})), 0);
    EXPECT_EQ(Statistics.Bounds_Tests, 1);
    EXPECT_EQ(Statistics.Sphere_Tests, 1);  // the failed bound only
}

TEST_F(ObjectModel, ClipsKeepTheHitsInsideEveryClipAndItsOwnClips)
{
    // A unit sphere clipped by the half space z <= 0 keeps its hits at z <= 0; the clip
    // itself clipped by y <= 0 narrows it further.
    auto sphere = make_sphere({0, 0, 0}, 1);
    sphere->own_lists().clipped_by = list_of(make_plane({0, 0, 1}, 0));
    Intersection hit;
    ASSERT_EQ(intersect_object(hit, sphere.get(), make_ray({0, 0, -5}, {0, 0, 1})), 1);
    EXPECT_NEAR(hit.depth, 4, 1e-12);
    // Both hits, at z = -1 and z = 1, are tested against the clip, and only z = -1 passes. The
    // counts are checked before the next ray adds to them.
    EXPECT_EQ(Statistics.Clips_Tests, 2);
    EXPECT_EQ(Statistics.Clips_Tests_Succeeded, 1);
    // From above, the near side is clipped away and the far side is kept.
    ASSERT_EQ(intersect_object(hit, sphere.get(), make_ray({0, 0, 5}, {0, 0, -1})), 1);
    EXPECT_NEAR(hit.depth, 6, 1e-12);

    (*sphere->clipped_by())[0]->own_lists().clipped_by = list_of(make_plane({0, 1, 0}, 0));
    // Both points are about 0.71 from the centre, inside the unit sphere and below z = 0. They
    // differ only in the sign of y, so only the clip's own clip can separate them.
    const Vector below_both{0, -0.5, -0.5};
    const Vector above_second{0, 0.5, -0.5};
    EXPECT_EQ(inside_object(below_both, *sphere), 1);
    EXPECT_EQ(inside_object(above_second, *sphere), 0);
    EXPECT_EQ(point_in_clips(above_second, sphere->clipped_by()), 0);
    EXPECT_EQ(point_in_clips(below_both, sphere->clipped_by()), 1);
    // A null list means no clips, so every point passes.
    EXPECT_EQ(point_in_clips(below_both, nullptr), 1);
}

TEST_F(ObjectModel, LinkedBoundAndClipListIsCopiedMovedAndReleasedOnce)
{
    auto sphere = make_sphere({0, 0, 0}, 1);
    auto shared = list_of(make_sphere({0, 0, 0}, 2));
    sphere->own_lists().bounded_by = shared;
    sphere->own_lists().clipped_by = shared;
    sphere->texture = create_plain_texture();

    std::unique_ptr<Object> copy = copy_object(sphere.get());
    ASSERT_NE(copy->bounded_by(), nullptr);
    // The copy must keep the link between its two lists while having a list of its own. Two
    // separate copies would break the rule that a linked list is moved once.
    EXPECT_EQ(copy->bounded_by(), copy->clipped_by());
    EXPECT_NE(copy->bounded_by(), shared.get());
    ASSERT_NE(copy->texture, nullptr);
    EXPECT_NE(copy->texture, sphere->texture);

    translate_object(copy.get(), Vector{1, 2, 3});
    const auto& copied_bound = static_cast<const Sphere&>(*(*copy->bounded_by())[0]);
    // A list moved once as bound and again as clip would have its centre at (2, 4, 6).
    EXPECT_EQ(copied_bound.center.x, 1.0);
    EXPECT_EQ(copied_bound.center.y, 2.0);
    EXPECT_EQ(copied_bound.center.z, 3.0);
    EXPECT_EQ(static_cast<const Sphere&>(*(*shared)[0]).center.x, 0.0);  // the source is untouched

    // A weak pointer watches without owning. It expires only if the copy held the last references,
    // both as bound and as clip.
    std::weak_ptr<Object_List> watch = copy->lists->bounded_by;
    copy.reset();
    EXPECT_TRUE(watch.expired());
}

// Where a sphere's centre lies in world space, plain or transformed.
Vector placed_centre(const Sphere& sphere)
{
    // A sphere without trans has its centre in world space already; with one, the centre is in
    // object space and must be carried over. The point is both source and result of
    // transform_point.
    Vector centre = sphere.center;
    if (sphere.trans) transform_point(centre, centre, *sphere.trans);
    return centre;
}

enum class Move { TRANSLATE, ROTATE, SCALE, TRANSFORM };

struct Move_Case {
    const char* name;
    Move move;
    // Read according to the move: a shift, angles in degrees or scale factors.
    Vector v;
};

// The transform a move stands for; the general one is the rotation by v, then a shift.
Transform transform_of(const Move_Case& c)
{
    Transform t;
    switch (c.move) {
        case Move::TRANSLATE:
            compute_translation_transform(t, c.v);
            break;
        case Move::SCALE:
            compute_scaling_transform(t, c.v);
            break;
        case Move::ROTATE:
        case Move::TRANSFORM:
            compute_rotation_transform(t, c.v);
            break;
    }
    // The order matters. For the point (1, 2, 3) and 90 degrees about x, the rotation gives (1,
    // -3, 2) and the shift then (1, 2, 2); shifting first would end at (1, -3, 7).
    if (c.move == Move::TRANSFORM) {
        Transform shift;
        compute_translation_transform(shift, Vector{0, 5, 0});
        compose_transforms(t, shift);
    }
    return t;
}

void apply_move(Object* object, const Move_Case& c)
{
    switch (c.move) {
        case Move::TRANSLATE:
            translate_object(object, c.v);
            break;
        case Move::ROTATE:
            rotate_object(object, c.v);
            break;
        case Move::SCALE:
            scale_object(object, c.v);
            break;
        case Move::TRANSFORM:
            // The object gets the same matrix from which the test computes the expected point.
            transform_object(object, transform_of(c));
            break;
    }
}

TEST_F(ObjectModel, EveryMoveReachesBoundsClipsAndTextureOnce)
{
    const Move_Case cases[] = {
        {"translate", Move::TRANSLATE, {1, 2, 3}},
        {"rotate", Move::ROTATE, {0, 0, 90}},
        {"scale", Move::SCALE, {2, 3, 4}},
        {"transform", Move::TRANSFORM, {90, 0, 0}},
    };
    // The point lies off the origin with three different coordinates; at the origin, rotation and
    // scaling would change nothing and a missed move could go unseen.
    const Vector start{1, 2, 3};
    for (const Move_Case& c : cases) {
        for (bool linked : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (linked ? ", linked lists" : ", separate lists"));
            auto sphere = make_sphere(start, 1);
            sphere->own_lists().bounded_by = list_of(make_sphere(start, 2));
            sphere->own_lists().clipped_by =
                linked ? sphere->lists->bounded_by : list_of(make_sphere(start, 3));
            sphere->texture = create_plain_texture();
            sphere->texture->pigment = create_pigment();
            apply_move(sphere.get(), c);

            Vector expected;
            transform_point(expected, start, transform_of(c));
            Vector pigment_point;
            // The pigment has no position of its own, so its transform shows whether the move
            // arrived. It must exist before it is dereferenced below.
            ASSERT_NE(sphere->texture->pigment->transform, nullptr);
            transform_point(pigment_point, start, *sphere->texture->pigment->transform);
            // Four places must agree with one expected point. If the linked list were translated
            // twice, its sphere would be at (3, 6, 9) instead of (2, 4, 6).
            for (const Vector& got :
                 {placed_centre(*sphere),
                  placed_centre(static_cast<const Sphere&>(*sphere->bounded_by()->front())),
                  placed_centre(static_cast<const Sphere&>(*sphere->clipped_by()->front())), pigment_point}) {
                EXPECT_NEAR(got.x, expected.x, 1e-12);
                EXPECT_NEAR(got.y, expected.y, 1e-12);
                EXPECT_NEAR(got.z, expected.z, 1e-12);
            }
        }
    }
}

TEST_F(ObjectModel, CopyCompletesTheHeader)
{
    auto sphere = make_sphere({1, 2, 3}, 4);
    sphere->type_flags = TEXTURED_FLAG;
    sphere->no_shadow = 1;
    // Deliberately not the sphere's own box, whose low x would be 1 - 4 = -3. Finding 9 in the
    // copy shows that the extent was copied and not computed afresh.
    sphere->extent_low = {9, 9, 9};
    const auto copy = copy_object(sphere.get());
    EXPECT_EQ(copy->type_flags, TEXTURED_FLAG);
    EXPECT_EQ(copy->no_shadow, 1);
    EXPECT_EQ(copy->extent_low.x, 9.0);
    EXPECT_EQ(copy->bounded_by(), nullptr);
    EXPECT_EQ(copy->clipped_by(), nullptr);
    EXPECT_EQ(copy->texture, nullptr);
    EXPECT_EQ(copy_object(nullptr), nullptr);
}

TEST_F(ObjectModel, TransformExtentBoxesTheTransformedCorners)
{
    struct Case {
        Vector angles;
        Vector offset;
        Vector low, size;
    };
    const double half_diagonal = std::sqrt(2.0);
    // The box runs from -1 to 1 on each axis. Turned by 45 degrees about z, its corners reach the
    // square root of 2 along x and y while z stays as it was; a quarter turn about x maps the cube
    // onto itself.
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {0, 1, 2}, {2, 2, 2}},
        {{0, 0, 45},
         {0, 0, 0},
         {-half_diagonal, -half_diagonal, -1},
         {2 * half_diagonal, 2 * half_diagonal, 2}},
        {{90, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        Transform t;
        compute_rotation_transform(t, c.angles);
        Transform move;
        compute_translation_transform(move, c.offset);
        compose_transforms(t, move);
        // transform_extent overwrites both arguments, so each case starts from a new box. The
        // second is the size, not the high corner.
        Vector low{-1, -1, -1};
        Vector size{2, 2, 2};
        transform_extent(low, size, t);
        EXPECT_NEAR(low.x, c.low.x, 1e-12);
        EXPECT_NEAR(low.y, c.low.y, 1e-12);
        EXPECT_NEAR(low.z, c.low.z, 1e-12);
        EXPECT_NEAR(size.x, c.size.x, 1e-12);
        EXPECT_NEAR(size.y, c.size.y, 1e-12);
        EXPECT_NEAR(size.z, c.size.z, 1e-12);
    }
}

}  // namespace
}  // namespace zorvex
