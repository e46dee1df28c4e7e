// What the shape, object-model and light tests share: a ray as the tracer makes one,
// and a fixture that starts each test with zero counters and an empty stack pool.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "base/statistics.h"
#include "base/vectors.h"
#include "geometry/istack.h"
#include "geometry/object_model.h"

namespace zorvex {

// A ray from `initial` along `direction`, normalised as every traced ray is.
inline Ray make_ray(const Vector& initial, const Vector& direction)
{
    Ray ray;
    ray.initial = initial;
    ray.direction = normalize(direction);
    return ray;
}

// The depths a shape pushes for the ray, in push order; checks that the answer says
// whether anything was pushed.
inline std::vector<double> pushed_depths(const Object& shape, const Ray& ray)
{
    Istack& stack = open_istack();
    const int answer = shape.all_intersections(ray, stack);
    std::vector<double> depths;
    for (unsigned i = 0; i < stack.top; i++) depths.push_back(stack.entries[i].depth);
    close_istack(stack);
    EXPECT_EQ(answer != 0, !depths.empty());
    return depths;
}

inline void expect_depths(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); i++) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "hit " << i;
}

// The base of the tests' own kinds of object, which only meet rays: it has no inside,
// faces -z everywhere, cannot be copied and ignores moves and inversion.
class Test_Object : public Object {
   public:
    using Object::Object;
    int inside(const Vector&) const override { return 0; }
    void normal(Vector& result, const Vector&) const override { result = {0, 0, -1}; }
    std::unique_ptr<Object> copy() const override { return nullptr; }
    void translate(const Vector&) override {}
    void rotate(const Vector&) override {}
    void scale(const Vector&) override {}
    void transform(const Transform&) override {}
    void invert() override {}
};

class Shape_Test : public testing::Test {
   protected:
    void SetUp() override
    {
        Statistics = Statistics_Record{};
        reset_istack_pool();
    }
    void TearDown() override { reset_istack_pool(); }
};

}  // namespace zorvex
