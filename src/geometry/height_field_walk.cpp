#include "geometry/height_field_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/statistics.h"
#include "geometry/istack.h"

namespace zorvex {

namespace {

// A direction component this small gives way to a fixed factor in the ratios, and a
// triangle whose plane the ray meets this nearly edge-on is missed.
constexpr double HF_PARALLEL = 1e-5;
constexpr double HF_RATIO_FACTOR = 1e5;
// Hits nearer than this are the surface the ray starts on.
constexpr double HF_MIN_DEPTH = 0.001;
// How far outside a triangle a hit still counts, in cell units.
constexpr double HF_EDGE_TOLERANCE = 0.0001;
// How far (in height units, 1/65536 of the grid's box) the ray may pass above or below a
// block or a triangle and still have it tested. A ray from above ends on the box floor,
// just where it meets a field of height 0 or one lying at the water level; rounding can
// put that end point a hair above the floor, and without this margin such rays would see
// through the field. The culls only save work: testing a few more triangles adds no hit.
constexpr double HF_CULL_TOLERANCE = 1.0;

constexpr int X_AXIS = 0;
constexpr int Z_AXIS = 2;

double component(const Vector& v, int axis)
{
    return axis == X_AXIS ? v.x : axis == Z_AXIS ? v.z : v.y;
}

int sign_of(double value)
{
    return value > 0.0 ? 1 : value < 0.0 ? -1 : 0;
}

// a / b, or a x 1e5 when b is within HF_PARALLEL of 0.
double direction_ratio(double a, double b)
{
    return std::fabs(b) <= HF_PARALLEL ? a * HF_RATIO_FACTOR : a / b;
}

// The block holding coordinate c where a walk starts, and where it ends, for the sign
// of the direction along that axis.
int start_block(double c, double b, int sign)
{
    return static_cast<int>(sign < 0 ? std::ceil(c / b) - 1.0 : std::floor(c / b));
}

int end_block(double c, double b, int sign)
{
    return static_cast<int>(sign < 0 ? std::floor(c / b) : std::ceil(c / b) - 1.0);
}

// One ray's walk over one height field, on the caller's stack. The walk is written for
// a major axis (x when |D.z| <= |D.x|, else z), along which it steps one cell at a time,
// and a minor axis, whose cell boundaries an error term tracks.
class Height_Field_Walk {
   public:
    Height_Field_Walk(const Height_Field& field, const Ray& world_ray, Istack& stack, bool first_hit_only)
        : field_(field),
          grid_(*field.heights),
          blocks_(*field.blocks),
          world_ray_(world_ray),
          stack_(stack),
          first_hit_only_(first_hit_only)
    {
    }

    // Clips the ray to the grid's box and walks it; answers 1 when a hit was pushed.
    int run()
    {
        const Box& box = *field_.bounding_box;
        // A picture narrower or lower than 4 pixels leaves the box empty or inverted.
        if (!(box.corner1.x < box.corner2.x && box.corner1.y < box.corner2.y &&
              box.corner1.z < box.corner2.z))
            return 0;
        Ray grid_ray;
        inverse_transform_point(grid_ray.initial, world_ray_.initial, *field_.trans);
        inverse_transform_direction(grid_ray.direction, world_ray_.direction, *field_.trans);
        double t_in;
        double t_out;
        if (!box.intersect_box(grid_ray, t_in, t_out)) return 0;
        p_ = grid_ray.initial;
        d_ = grid_ray.direction;
        t_start_ = t_in == t_out ? HF_MIN_DEPTH : t_in;
        t_end_ = t_out;
        const Vector s = p_ + d_ * t_start_;
        const Vector e = p_ + d_ * t_end_;
        if (std::fabs(d_.x) <= HF_PARALLEL && std::fabs(d_.z) <= HF_PARALLEL) {
            // Straight up or down: only the cell under the start point can be met.
            return intersect_height_field_cell(static_cast<int>(std::floor(s.x)),
                                               static_cast<int>(std::floor(s.z)), std::min(s.y, e.y),
                                               std::max(s.y, e.y));
        }
        set_direction_terms();
        return walk_blocks(s, e);
    }

   private:
    void set_direction_terms()
    {
        const int sx = sign_of(d_.x);
        const int sz = sign_of(d_.z);
        const double ryx = direction_ratio(d_.y, d_.x);
        const double rzx = direction_ratio(d_.z, d_.x);
        const double ryz = direction_ratio(d_.y, d_.z);
        const double rxz = direction_ratio(d_.x, d_.z);
        if (std::fabs(d_.z) <= std::fabs(d_.x)) {
            major_ = X_AXIS;
            minor_ = Z_AXIS;
            s_major_ = sx;
            s_minor_ = sz;
            per_major_ = {1.0, ryx, rzx};
            major_per_minor_ = std::fabs(rxz);
            y_step_ = sx * ryx;
        } else {
            major_ = Z_AXIS;
            minor_ = X_AXIS;
            s_major_ = sz;
            s_minor_ = sx;
            per_major_ = {rxz, ryz, 1.0};
            major_per_minor_ = std::fabs(rzx);
            y_step_ = sz * ryz;
        }
        minor_per_major_ = std::fabs(component(per_major_, minor_));
    }

    // Whether a call's answer of 1 ends the walk.
    bool done(int found) const { return found && first_hit_only_; }

    // The distance along the axis from coordinate c to the next boundary of block n in
    // the direction of travel.
    double to_boundary(double c, int n, int sign) const
    {
        const double b = field_.block_size;
        return sign < 0 ? c - n * b : (n + 1) * b - c;
    }

    // Walks the blocks that the segment s to e crosses, from s; each segment point is
    // computed from s with one multiplication, not by accumulation.
    int walk_blocks(const Vector& s, const Vector& e) const
    {
        const double b = field_.block_size;
        const double s_major = component(s, major_);
        const double s_minor = component(s, minor_);
        int block_major = start_block(s_major, b, s_major_);
        int block_minor = start_block(s_minor, b, s_minor_);
        const int end_major = end_block(component(e, major_), b, s_major_);
        const int end_minor = end_block(component(e, minor_), b, s_minor_);
        const int steps = std::abs(end_major - block_major) + std::abs(end_minor - block_minor);

        double d_major = to_boundary(s_major, block_major, s_major_);
        double d_minor = to_boundary(s_minor, block_minor, s_minor_) * major_per_minor_;
        Vector c0 = s;
        int found = 0;
        for (int i = 0; i < steps; i++) {
            // Ties cross the major axis's boundary.
            const bool cross_major = d_minor >= d_major;
            const Vector c1 = s + per_major_ * (s_major_ * (cross_major ? d_major : d_minor));
            found |= walk_block(block_major, block_minor, c0, c1);
            if (done(found)) return 1;
            if (cross_major) {
                block_major += s_major_;
                d_major = to_boundary(s_major, block_major, s_major_);
            } else {
                block_minor += s_minor_;
                d_minor = to_boundary(s_minor, block_minor, s_minor_) * major_per_minor_;
            }
            c0 = c1;
        }
        return found | walk_block(end_major, end_minor, c0, e);
    }

    // The cells of block (major index, minor index) along c0 to c1; a block outside the
    // grid holds no cells.
    int walk_block(int block_major, int block_minor, const Vector& c0, const Vector& c1) const
    {
        const int bx = major_ == X_AXIS ? block_major : block_minor;
        const int bz = major_ == X_AXIS ? block_minor : block_major;
        if (bx < 0 || bx >= blocks_.block_columns || bz < 0 || bz >= blocks_.block_rows) return 0;
        return walk_block_cells(blocks_.range(bx, bz), c0, c1);
    }

    // Tests the cells that the part c0 to c1 of the segment crosses, one per major step
    // and one more where the minor coordinate crosses a cell boundary, unless the ray's
    // height there lies wholly above or below the block's range.
    int walk_block_cells(const Height_Range& range, const Vector& c0, const Vector& c1) const
    {
        if (std::min(c0.y, c1.y) > range.max + HF_CULL_TOLERANCE ||
            std::max(c0.y, c1.y) < range.min - HF_CULL_TOLERANCE)
            return 0;
        const double c0_major = component(c0, major_);
        const double c1_major = component(c1, major_);
        int cell_major;
        int last;
        double entry;
        if (s_major_ < 0) {
            cell_major = static_cast<int>(std::ceil(c0_major)) - 1;
            last = static_cast<int>(std::floor(c1_major));
            entry = std::ceil(c0_major);
        } else {
            cell_major = static_cast<int>(std::floor(c0_major));
            last = static_cast<int>(std::ceil(c1_major)) - 1;
            entry = std::floor(c0_major);
        }
        const int count = std::abs(last - cell_major);

        // The ray's height and minor coordinate on the entry edge.
        const double y0 = c0.y + (entry - c0_major) * per_major_.y;
        const double minor0 = component(c0, minor_) + (entry - c0_major) * component(per_major_, minor_);
        const double c0_minor = component(c0, minor_);
        int cell_minor;
        double err;
        if (s_minor_ < 0) {
            cell_minor = static_cast<int>(std::ceil(c0_minor)) - 1;
            err = cell_minor - minor0;
        } else {
            cell_minor = static_cast<int>(std::floor(c0_minor));
            err = minor0 - (cell_minor + 1);
        }

        double y_low = y0;
        double y_high = y0 + y_step_;
        if (y_step_ < 0.0) std::swap(y_low, y_high);
        int found = 0;
        for (int i = 0; i <= count; i++) {
            found |= test_cell(cell_major, cell_minor, y_low, y_high);
            if (done(found)) return 1;
            err += minor_per_major_;
            if (err > 0.0) {
                cell_minor += s_minor_;
                found |= test_cell(cell_major, cell_minor, y_low, y_high);
                if (done(found)) return 1;
                err -= 1.0;
            }
            cell_major += s_major_;
            y_low += y_step_;
            y_high += y_step_;
        }
        return found;
    }

    int test_cell(int cell_major, int cell_minor, double y_low, double y_high) const
    {
        if (major_ == X_AXIS) return intersect_height_field_cell(cell_major, cell_minor, y_low, y_high);
        return intersect_height_field_cell(cell_minor, cell_major, y_low, y_high);
    }

    // Tests the lower and then the upper triangle of cell (col, row) (both, even when the
    // lower one is hit) for the ray's heights y_low to y_high over the cell, widened by
    // the cull tolerance. Cells off the grid hold nothing.
    int intersect_height_field_cell(int col, int row, double ray_low, double ray_high) const
    {
        if (col < 0 || col >= grid_.grid_width || row < 0 || row >= grid_.grid_height) return 0;
        const double y_low = ray_low - HF_CULL_TOLERANCE;
        const double y_high = ray_high + HF_CULL_TOLERANCE;
        const double h00 = grid_.height(col, row);
        const double h10 = grid_.height(col + 1, row);
        const double h01 = grid_.height(col, row + 1);
        const double h11 = grid_.height(col + 1, row + 1);
        int found = 0;
        if (std::max({h00, h10, h01}) >= y_low && std::min({h00, h10, h01}) <= y_high)
            found |= intersect_triangle(col, row, {h00 - h10, 1.0, h00 - h01},
                                        {double(col), h00, double(row)}, false);
        if (std::max({h11, h01, h10}) >= y_low && std::min({h11, h01, h10}) <= y_high)
            found |= intersect_triangle(col, row, {h01 - h11, 1.0, h10 - h11},
                                        {double(col + 1), h11, double(row + 1)}, true);
        return found;
    }

    // The ray against the plane through vertex with normal n, accepted within the
    // segment's depths and within the triangle (with a small tolerance at its edges).
    int intersect_triangle(int col, int row, const Vector& n, const Vector& vertex, bool upper) const
    {
        const double den = dot(n, d_);
        if (den >= -HF_PARALLEL && den <= HF_PARALLEL) return 0;
        const double t = (dot(n, vertex) - dot(n, p_)) / den;
        if (t < t_start_ || t > t_end_) return 0;
        const double u = p_.x + t * d_.x - col;
        const double v = p_.z + t * d_.z - row;
        if (upper) {
            if (u > 1.0 + HF_EDGE_TOLERANCE || v > 1.0 + HF_EDGE_TOLERANCE ||
                u + v <= 1.0 - HF_EDGE_TOLERANCE)
                return 0;
        } else if (u < -HF_EDGE_TOLERANCE || v < -HF_EDGE_TOLERANCE || u + v > 1.0 + HF_EDGE_TOLERANCE) {
            return 0;
        }
        if (!push_clipped_hit(stack_, t, world_ray_.initial + world_ray_.direction * t, &field_)) return 0;
        Statistics.Height_Field_Hits++;
        return 1;
    }

    const Height_Field& field_;
    const Height_Grid& grid_;
    const Height_Blocks& blocks_;
    const Ray& world_ray_;
    Istack& stack_;
    const bool first_hit_only_;

    Vector p_;  // grid-space origin
    Vector d_;  // grid-space direction, not normalised: depths are world depths
    double t_start_ = 0.0;
    double t_end_ = 0.0;
    int major_ = X_AXIS;
    int minor_ = Z_AXIS;
    int s_major_ = 0;  // signs of the direction along the two axes
    int s_minor_ = 0;
    Vector per_major_;              // change of x, y and z per unit major step
    double minor_per_major_ = 0.0;  // |minor change| per unit major step
    double major_per_minor_ = 0.0;  // |major change| per unit minor step
    double y_step_ = 0.0;           // change of y per major step in the direction of travel
};

}  // namespace

int walk_height_field(const Height_Field& field, const Ray& ray, Istack& stack, bool first_hit_only)
{
    return Height_Field_Walk(field, ray, stack, first_hit_only).run();
}

}  // namespace zorvex
