/*
 * Applies each camera operation to a fresh camera and checks which of its vectors change and how.
 * The eye position takes part in moves, turns and scaling, the view vectors only in turns and
 * scaling, and the sky vector in none of them. A second test covers the defaults and copying.
 */
#include "render/camera.h"

#include <gtest/gtest.h>

namespace zorvex {
namespace {

void expect_near(const Vector& actual, const Vector& expected, const char* field)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << field;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << field;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << field;
}

// `apply` is a plain function pointer, so the lambdas in the table cannot capture anything and
// receive the camera as an argument.
struct Camera_Case {
    const char* what;
    void (*apply)(Camera&);
    Vector location, direction, up, right;
};

TEST(Camera, OperationsMoveTheRightFields)
{
    const Camera_Case cases[] = {
        {"translate moves the eye only",
         [](Camera& c) {
             camera_translate(c, {1, 2, 3});
         },
         {2, 3, 4},
         {0, 0, 1},
         {0, 1, 0},
         {1.33, 0, 0}},
        {"scale",
         [](Camera& c) {
             camera_scale(c, {2, 3, 4});
         },
         {2, 3, 4},
         {0, 0, 4},
         {0, 3, 0},
         {2.66, 0, 0}},
        {"quarter turn about x",
         [](Camera& c) {
             camera_rotate(c, {90, 0, 0});
         },
         {1, -1, 1},
         {0, -1, 0},
         {0, 0, 1},
         {1.33, 0, 0}},
        {"a general transform moves the eye but only turns the view vectors",
         [](Camera& c) {
             // The turn takes (x, y, z) to (z, y, -x), so the eye goes from (1, 1, 1) to (1, 1,
             // -1), and the move that follows brings it to (1, 1, 9). The direction (0, 0, 1)
             // becomes (1, 0, 0) with no 10 added.
             Transform t;
             compute_rotation_transform(t, {0, 90, 0});
             Transform move;
             compute_translation_transform(move, {0, 0, 10});
             compose_transforms(t, move);
             camera_transform(c, t);
         },
         {1, 1, 9},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, -1.33}},
    };
    for (const Camera_Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Camera> camera = new_camera();
        camera->Location = {1, 1, 1};
        // A sky different from the default (0, 1, 0) would expose an operation that reset it as
        // well as one that turned it.
        camera->Sky = {0, 0, 5};
        c.apply(*camera);
        expect_near(camera->Location, c.location, "location");
        expect_near(camera->Direction, c.direction, "direction");
        expect_near(camera->Up, c.up, "up");
        expect_near(camera->Right, c.right, "right");
        expect_near(camera->Sky, {0, 0, 5}, "sky");
    }
}

TEST(Camera, NewAndDuplicate)
{
    std::unique_ptr<Camera> camera = new_camera();
    expect_near(camera->Right, {1.33, 0, 0}, "right");
    expect_near(camera->Sky, {0, 1, 0}, "sky");
    camera->Location = {4, 5, 6};
    std::unique_ptr<Camera> copy = duplicate_camera(camera.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), camera.get());
    expect_near(copy->Location, {4, 5, 6}, "location");
    // Duplicating a null camera gives null back, so a caller need not test for it first.
    EXPECT_EQ(duplicate_camera(nullptr), nullptr);
}

}  // namespace
}  // namespace zorvex
