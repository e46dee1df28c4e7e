// Numbers that several rooms share, each defined once.
#pragma once

namespace zorvex {

// The depth range in which the sphere and the plane accept a hit: nearer than
// DEPTH_TOLERANCE is the surface the ray starts on, farther than MAX_DISTANCE is lost.
// DEPTH_TOLERANCE is also their test for a ray parallel to the plane, a grazing sphere
// ray and a point on the surface.
constexpr double DEPTH_TOLERANCE = 1e-8;
constexpr double MAX_DISTANCE = 1e7;

// The depth of "no hit yet" when looking for the nearest hit; every real hit lies nearer.
constexpr double NO_HIT_DEPTH = 1e30;

}  // namespace zorvex
