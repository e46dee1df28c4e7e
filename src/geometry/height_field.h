// The height field: a terrain made from a picture. Each pixel gives the height (0..65535)
// of one vertex of a regular grid, every square cell of the grid holds two triangles, and
// the grid is scaled into the unit cube. The grid is divided into square blocks whose
// lowest and highest heights are kept, so that a ray skips the blocks it passes above or
// below. Heights, blocks and the optional smooth vertex normals are built once and shared
// by every copy; the last copy releases them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/object_model.h"
#include "imagefile/picture.h"

namespace zorvex {

// The lowest and highest height among the vertices of one block, those on its far edges
// included.
struct Height_Range {
    std::uint16_t min = 65535;
    std::uint16_t max = 0;
};

// The (W + 1) x (H + 1) vertex heights of a W x H grid. Vertex (x, z) lies at
// (x, height(x, z), z) in grid space. The extra row z = H repeats row H - 1 and the extra
// column x = W repeats column W - 1.
struct Height_Grid {
    int grid_width = 0;                  // W: cells along x
    int grid_height = 0;                 // H: cells along z
    std::vector<std::uint16_t> heights;  // row z first: index z * (W + 1) + x

    std::uint16_t height(int x, int z) const
    {
        return heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(grid_width + 1) +
                       static_cast<std::size_t>(x)];
    }
};

// NX x NZ block ranges; block (bx, bz) covers the vertices bx*B <= x <= bx*B + B and
// bz*B <= z <= bz*B + B, clipped to the grid.
struct Height_Blocks {
    int block_columns = 0;             // NX
    int block_rows = 0;                // NZ
    std::vector<Height_Range> ranges;  // index bx * NZ + bz

    const Height_Range& range(int bx, int bz) const
    {
        return ranges[static_cast<std::size_t>(bx) * static_cast<std::size_t>(block_rows) +
                      static_cast<std::size_t>(bz)];
    }
};

// Unit vertex normals x 32767 (truncated), three per vertex in the heights' order.
using Height_Normals = std::vector<std::int16_t>;

// Scaling of a height field's grid coordinates that fits the grid into the unit cube.
constexpr double HEIGHT_FIELD_Y_SCALE = 1.0 / 65536.0;

class Height_Field final : public Object {
   public:
    // WATER_LEVEL_OK_FLAG | SMOOTH_OK_FLAG, the default extent, an identity trans, a box
    // between (-1, -1, -1) and (1, 1, 1), block size 1 and no grid.
    Height_Field();

    // Walks the grid along the ray inside bounding_box and pushes the hits with the
    // world-space depth and point. On its own a height field stops after the first cell
    // with a hit (at most two pushes, the cell's two triangles); inside a CSG object it
    // pushes every hit along the ray. Answers 1 when a hit was pushed.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // Below the surface (or below the water level) and within the grid's box, in grid
    // space; inversion swaps the answer.
    int inside(const Vector& point) const override;
    // The unit world-space normal: the blend of the vertex normals with `smooth`, else
    // the flat normal of the triangle under the point.
    void normal(Vector& result, const Vector& point) const override;
    // Copies trans and bounding_box; shares heights, blocks and normals.
    std::unique_ptr<Object> copy() const override;
    // Composes into trans (translate, rotate and scale come here through Object's
    // defaults); the extent and bounding_box (in grid space) stay.
    void transform(const Transform& t) override;
    void invert() override;

    // Sets `smooth` and BOTH_SIDES_LIT_FLAG; a height field whose grid is built already
    // (a copy of a declared one) gets its vertex normals now.
    void set_smooth();

    std::unique_ptr<Transform> trans;  // grid space to world space; never null
    // In grid space: (1, water level, 1) to (W - 2, 65536, H - 2). Set without sorting:
    // a picture narrower or lower than 4 pixels leaves it empty or inverted, and such a
    // height field is never hit.
    std::unique_ptr<Box> bounding_box;
    double block_size = 1.0;          // cells per block side
    double inverse_block_size = 1.0;  // 1 / block_size
    std::shared_ptr<const Height_Blocks> blocks;
    std::shared_ptr<const Height_Grid> heights;
    std::int16_t inverted = 0;
    std::int16_t smooth = 0;
    // Set by finish_object for a height field inside a CSG object: every hit along the
    // ray is pushed (height_field_all_hits), not only the nearest cell's.
    bool in_csg = false;
    std::shared_ptr<const Height_Normals> norm;  // only with smooth

   private:
    int height_field_all_intersections(const Ray& ray, Istack& stack) const;
    int height_field_all_hits(const Ray& ray, Istack& stack) const;
};

// The grid's cell count along x for the picture: pixel_width, halved for a pot picture.
int height_field_grid_width(const Picture& picture);

// Sets the box corners and trans from the picture, as the statement does before its
// modifiers. The grid must have at least one cell each way.
void place_height_field(Height_Field& field, const Picture& picture);

// Fills block_size, inverse_block_size, blocks, heights and, with smooth, norm from the
// picture (whose grid must have at least one cell each way), releasing every picture row
// once it is converted. Running out of memory prints its message on the error stream
// and ends the run with status 1.
void build_height_field(Height_Field& field, Picture& picture);

// The vertex normals of the grid: for each vertex the mean of the unit normals of the
// up to four triangles around it. Prints "." on the error stream every block_size rows.
// Ends the run when memory runs out.
std::shared_ptr<const Height_Normals> compute_smooth_normals(const Height_Grid& grid, int block_size);

// The vector divided by its length, or (0, 1, 0) when the length is at most 1e-5.
Vector normalize_or_up(const Vector& v);
// 2t^2 for t <= 0.5, else 1 - 2(1 - t)^2.
double ease_weight(double t);

}  // namespace zorvex
