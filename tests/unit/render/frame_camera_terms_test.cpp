#include "render/frame_camera_terms.h"

#include <gtest/gtest.h>

#include <memory>

#include "geometry/blob.h"
#include "geometry/sphere.h"
#include "render/frame.h"

namespace zorvex {
namespace {

TEST(Frame_Camera_Terms, EveryRunOfALongListIsPreparedAndTheBlobScratchSizedHere)
{
    // Enough spheres for four runs, and a blob in the last run: its sizing must reach
    // this thread's scratch, not only the helper's that prepared it.
    Frame = Frame_Record{};
    Blob_Scratch.intervals.clear();
    const Vector camera{0.5, -1.0, -7.0};
    constexpr int SPHERES = 90000;
    for (int i = 0; i < SPHERES; ++i)
        Frame.Objects.push_back(make_sphere({i * 0.25, (i % 7) * 1.0, 3.0}, 0.1));
    auto blob = std::make_unique<Blob>();
    blob->components.resize(7);
    Frame.Objects.push_back(std::move(blob));

    prepare_frame_camera_terms(camera, 4);

    int wrong = 0;
    for (int i = 0; i < SPHERES; ++i) {
        const auto& sphere = static_cast<const Sphere&>(*Frame.Objects[static_cast<std::size_t>(i)]);
        const Vector expected = sphere.center - camera;
        if (!sphere.camera_cached || sphere.camera_offset.x != expected.x ||
            sphere.camera_offset.y != expected.y || sphere.camera_offset.z != expected.z ||
            sphere.camera_offset_squared != dot(expected, expected))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Blob_Scratch.intervals.size(), 14u);
    Frame = Frame_Record{};
    Blob_Scratch.intervals = {};
}

}  // namespace
}  // namespace zorvex
