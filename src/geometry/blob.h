// The blob: an implicit surface made of spherical components. Each component adds a
// field that falls from its strength at the centre to zero at its radius,
//   strength * (1 - d^2 / radius^2)^2  for a squared distance d^2 below radius^2,
// and the surface is where the summed field (the density) equals the threshold; inside
// is where the density exceeds it. A ray is split where it enters and leaves each
// component's sphere: between two such events the same components are active, so the
// field along the ray is one quartic, solved with the root solvers. The blob is kept in
// object space with trans.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/object_model.h"

namespace zorvex {

// Components whose strength or radius lies below this draw the degenerate-element
// warning.
constexpr double BLOB_DEGENERATE_LIMIT = 1e-5;
// Events nearer than this along the object-space ray are moved to depth 0.
constexpr double BLOB_MIN_EVENT_DEPTH = 0.01;
// Roots at or nearer than this are the surface the ray starts on.
constexpr double BLOB_MIN_ROOT_DEPTH = 0.001;
// A point whose density lies this far below the threshold or farther is outside.
constexpr double BLOB_INSIDE_TOLERANCE = 1e-6;

// One component as the scene gives it.
struct Blob_Component_Values {
    double strength = 0.0;
    double radius = 0.0;
    Vector center;
};

// One component as the blob keeps it: its field at squared distance d^2 from the centre
// is d4_term d^4 + d2_term d^2 + strength inside radius_squared, 0 beyond.
struct Blob_Component {
    Vector center;
    double radius_squared = 0.0;
    double d4_term = 0.0;  // strength / radius^4
    double d2_term = 0.0;  // -2 strength / radius^2
    double strength = 0.0;
    // Radius 0, or terms that are not finite numbers (radius^4 underflows to 0, or the
    // values overflow): the component adds nothing anywhere. The intervals, the density
    // and the normal skip it, so no infinity meets a zero.
    bool inert = false;
};

// The ray enters (is_exit 0) or leaves (is_exit 1) the sphere of component `component`
// (an index into Blob::components) at `depth` along the object-space ray.
struct Blob_Interval {
    std::int32_t is_exit = 0;
    std::int32_t component = 0;
    double depth = 0.0;
};

// Render-time scratch of the blob intersection, one record per tracing thread: the
// events of the ray being intersected, two per component. Sized before the first row
// for the largest blob of the frame (Blob::cache_camera_terms, called on the main thread
// by init_render_buffers) and copied into every tracing thread when it starts; a blob the
// sizing did not reach (a light's looks_like object) grows it once, on its first ray.
// Written by Blob::all_intersections on the thread that traces.
struct Blob_Scratch_Record {
    std::vector<Blob_Interval> intervals;
};

extern thread_local Blob_Scratch_Record Blob_Scratch;

// Makes room in the calling thread's scratch for the events of a blob of component_count
// components.
void reserve_blob_scratch(std::size_t component_count);

class Blob final : public Object {
   public:
    Blob();  // STURM_OK_FLAG, no components, threshold 0, untransformed, default extent

    // Pushes every root of the quartic of each stretch of the ray between two events
    // that lies in that stretch, beyond BLOB_MIN_ROOT_DEPTH along the object-space ray,
    // and passes the clipped_by list, at its world-space distance. Answers 1 when one
    // was pushed. Counts the blob tests.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // The density exceeds threshold - BLOB_INSIDE_TOLERANCE (inversion exchanges it).
    int inside(const Vector& point) const override;
    // The unit negative gradient of the density, (1, 0, 0) where it vanishes or the
    // components' gradients nearly cancel (below 1e-5 of their summed squares).
    void normal(Vector& result, const Vector& point) const override;
    // A copy of the components, the threshold, the flags and trans.
    std::unique_ptr<Object> copy() const override;
    // Composes the change onto trans and transforms the extent with it (translate,
    // rotate and scale come here through Object's defaults).
    void transform(const Transform& t) override;
    void invert() override;
    // A blob has no camera terms: this sizes the calling thread's interval scratch for
    // the blob's components.
    void cache_camera_terms(const Vector& camera_location) override;
    // The sturm modifier: every stretch is solved with the Sturm-sequence solver.
    void set_sturm() override;

    // The summed field at an object-space point.
    double density(const Vector& point) const;
    // Fills intervals (room for two events per component) with the events of the
    // object-space ray from origin along the unit direction, sorted by depth; events
    // nearer than min_depth are moved to 0. Answers the number of events.
    int find_intervals(const Vector& origin, const Vector& direction, double min_depth,
                       Blob_Interval* intervals) const;

    std::int32_t sturm = 0;  // solve with sturm_solve_between instead of solve_quartic
    // Set from the first transformation on (object space to world space).
    std::unique_ptr<Transform> trans;
    std::int16_t inverted = 0;
    double threshold = 0.0;
    // In the order of the scene's list, which puts each component in front: the last
    // component of the scene text comes first.
    std::vector<Blob_Component> components;

   private:
    // Solves the accumulated quartic of one stretch (highest power first) into roots;
    // answers their number. The Sturm solver looks only in (low, high), the stretch along
    // the quartic's unknown; the closed forms give every root.
    int solve_stretch(const double* quartic, double low, double high, double* roots) const;
};

// A blob of the given components (in list order: the last of the scene text first) and
// threshold. Each component whose |strength| or radius lies below BLOB_DEGENERATE_LIMIT,
// or whose terms are not finite numbers, draws "Degenerate blob element\n" on the error
// stream and stays in the blob (inert when its terms are not usable). A negative radius
// acts as its size. The extent is the box around every component that is not inert.
std::unique_ptr<Blob> make_blob(double threshold, const std::vector<Blob_Component_Values>& values,
                                std::int32_t sturm);

}  // namespace zorvex
