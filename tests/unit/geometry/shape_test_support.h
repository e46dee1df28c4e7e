// What the shape, object-model and light tests share: a ray as the tracer makes one,
// and a fixture that starts each test with zero counters and an empty stack pool.
#pragma once

#include <gtest/gtest.h>

#include "base/statistics.h"
#include "geometry/istack.h"
#include "base/vectors.h"

namespace zorvex {

// A ray from `initial` along `direction`, normalised as every traced ray is.
inline Ray make_ray(const Vector& initial, const Vector& direction)
{
    Ray ray;
    ray.initial = initial;
    ray.direction = normalize(direction);
    return ray;
}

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
