#include "geometry/height_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "geometry/height_field_walk.h"

namespace zorvex {

namespace {

// Prints the message on the error stream and ends the run: a height field cannot be built
// without its memory.
[[noreturn]] void height_field_memory_error(const char* message)
{
    std::fputs(message, Streams.Error);
    end_run(EXIT_STATUS_ERROR);
}

// The height of pixel (x, p) of the picture, p counted from the top row. A 16-bit grey
// picture gives its samples; pot pictures hold the high bytes in the left half and the
// low bytes in the right half; palette pictures give index x 256; true-colour pictures
// red x 256 + green.
std::uint16_t picture_height(const Picture& picture, int x, int p, int grid_width)
{
    const auto row = static_cast<std::size_t>(p);
    const auto column = static_cast<std::size_t>(x);
    if (!picture.sample_rows.empty()) return picture.sample_rows[row][column];
    if (picture.file_type == POT_FILE)
        return static_cast<std::uint16_t>(picture.rows[row][column] * 256 +
                                          picture.rows[row][column + static_cast<std::size_t>(grid_width)]);
    if (picture.file_type == GIF_FILE || !picture.palette.empty())
        return static_cast<std::uint16_t>(picture.rows[row][column] * 256);
    return static_cast<std::uint16_t>(picture.rows[3 * row][column] * 256 +
                                      picture.rows[3 * row + 1][column]);
}

void release_row(std::vector<std::vector<std::uint8_t>>& rows, std::size_t row)
{
    if (row < rows.size()) std::vector<std::uint8_t>().swap(rows[row]);
}

// Frees the memory of picture row p (its one row or its three colour rows, its samples
// and its filter values): the grid has converted it.
void release_picture_row(Picture& picture, int p)
{
    const auto row = static_cast<std::size_t>(p);
    if (!picture.sample_rows.empty()) std::vector<std::uint16_t>().swap(picture.sample_rows[row]);
    const bool true_colour = picture.rows.size() == 3 * static_cast<std::size_t>(picture.pixel_height);
    if (true_colour && picture.pixel_height > 0) {
        for (std::size_t plane = 0; plane < 3; plane++) release_row(picture.rows, 3 * row + plane);
    } else {
        release_row(picture.rows, row);
    }
    release_row(picture.transmit_rows, row);
}

// The height of vertex (x, z): from the picture inside the grid, else repeated from the
// last row or column (already stored, since rows and columns are filled in order).
std::uint16_t vertex_height(const Picture& picture, const Height_Grid& grid, int x, int z)
{
    const int w = grid.grid_width;
    const int h = grid.grid_height;
    if (x < w && z < h) return picture_height(picture, x, h - 1 - z, w);
    if (z == h) z = h - 1;
    if (x == w) x = w - 1;
    return grid.height(x, z);
}

std::uint16_t& stored_height(Height_Grid& grid, int x, int z)
{
    return grid.heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(grid.grid_width + 1) +
                        static_cast<std::size_t>(x)];
}

// Fills the heights block row by block row, widening each block's range with its
// vertices, and releases each picture row once its grid row is done.
void fill_heights(Height_Grid& grid, Height_Blocks& blocks, Picture& picture, int b)
{
    const int w = grid.grid_width;
    const int h = grid.grid_height;
    for (int bz = 0; bz < blocks.block_rows; bz++) {
        for (int dz = 0; dz <= b && bz * b + dz <= h; dz++) {
            const int z = bz * b + dz;
            for (int bx = 0; bx < blocks.block_columns; bx++) {
                Height_Range& range =
                    blocks.ranges[static_cast<std::size_t>(bx) * static_cast<std::size_t>(blocks.block_rows) +
                                  static_cast<std::size_t>(bz)];
                for (int dx = 0; dx <= b && bx * b + dx <= w; dx++) {
                    const int x = bx * b + dx;
                    const std::uint16_t value = vertex_height(picture, grid, x, z);
                    stored_height(grid, x, z) = value;
                    range.min = std::min(range.min, value);
                    range.max = std::max(range.max, value);
                }
            }
            // Row z comes again as the first row of the next block row when dz = b.
            if (z < h && dz != b) release_picture_row(picture, h - 1 - z);
        }
    }
}

// The unit normal of a triangle fanned out from a vertex to two of its neighbours one
// step along x and along z. With P1 the vertex, the cross product (P3 - P1) x (P2 - P1)
// of the four triangles around it has y = 1 and the height differences to the
// neighbours (exactly, as the other terms are products with 0 and 1) as x and z, so it
// always points up.
Vector fan_normal(double x, double z)
{
    const Vector v{x, 1.0, z};
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

// The mean direction of the triangles around vertex (j, i) that lie on the grid: with
// the differences e, n, w, s of the heights east (j + 1), north (i + 1), west and south
// of the vertex, the triangles towards (east, north), (north, west), (west, south) and
// (south, east) have the normals (-e, 1, -n), (w, 1, -n), (w, 1, s) and (-e, 1, s).
Vector vertex_normal(const Height_Grid& grid, int j, int i)
{
    const int w = grid.grid_width;
    const int h = grid.grid_height;
    const double centre = grid.height(j, i);
    const bool has_east = j < w;
    const bool has_north = i < h;
    const bool has_west = j > 0;
    const bool has_south = i > 0;
    const double east = has_east ? grid.height(j + 1, i) - centre : 0.0;
    const double north = has_north ? grid.height(j, i + 1) - centre : 0.0;
    const double west = has_west ? grid.height(j - 1, i) - centre : 0.0;
    const double south = has_south ? grid.height(j, i - 1) - centre : 0.0;
    Vector sum;
    int found = 0;
    auto add = [&](bool inside, double x, double z) {
        if (!inside) return;
        sum = sum + fan_normal(x, z);
        found++;
    };
    add(has_east && has_north, -east, -north);
    add(has_north && has_west, west, -north);
    add(has_west && has_south, west, south);
    add(has_south && has_east, -east, south);
    if (found == 0) {
        std::fprintf(Streams.Error, "Failed to find any normals at: (%d, %d)\n", i, j);
        end_run(EXIT_STATUS_ERROR);
    }
    return normalize_or_up(sum);
}

// The normal of the lower (u + v <= 1) or upper triangle of cell (x0, z0), not of unit
// length, pointing up.
Vector cell_normal(const Height_Grid& grid, int x0, int z0, bool upper)
{
    const double h00 = grid.height(x0, z0);
    const double h10 = grid.height(x0 + 1, z0);
    const double h01 = grid.height(x0, z0 + 1);
    if (!upper) return {h00 - h10, 1.0, h00 - h01};
    const double h11 = grid.height(x0 + 1, z0 + 1);
    return {h01 - h11, 1.0, h10 - h11};
}

Vector stored_normal(const Height_Normals& norm, const Height_Grid& grid, int x, int z)
{
    const std::size_t index =
        3 * (static_cast<std::size_t>(z) * static_cast<std::size_t>(grid.grid_width + 1) +
             static_cast<std::size_t>(x));
    return {static_cast<double>(norm[index]), static_cast<double>(norm[index + 1]),
            static_cast<double>(norm[index + 2])};
}

}  // namespace

Height_Field::Height_Field()
    : Object(WATER_LEVEL_OK_FLAG | SMOOTH_OK_FLAG),
      trans(create_transform()),
      bounding_box(std::make_unique<Box>())
{
}

Vector normalize_or_up(const Vector& v)
{
    const double len = length(v);
    if (len <= 1e-5) return {0.0, 1.0, 0.0};
    return v / len;
}

double ease_weight(double t)
{
    if (t <= 0.5) return 2.0 * t * t;
    return 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
}

int height_field_grid_width(const Picture& picture)
{
    return picture.file_type == POT_FILE ? picture.pixel_width / 2 : picture.pixel_width;
}

void place_height_field(Height_Field& field, const Picture& picture)
{
    const bool pot = picture.file_type == POT_FILE;
    const double width = pot ? picture.width / 2.0 : picture.width;
    field.bounding_box->corner1 = {1.0, 0.0, 1.0};
    field.bounding_box->corner2 = {width - 2.0, 65536.0, picture.pixel_height - 2.0};
    const double x_scale = pot ? 2.0 / picture.width : 1.0 / picture.width;
    *field.trans = scaling({x_scale, HEIGHT_FIELD_Y_SCALE, 1.0 / picture.height});
}

void build_height_field(Height_Field& field, Picture& picture)
{
    const int w = height_field_grid_width(picture);
    const int h = picture.pixel_height;
    field.block_size = std::ceil(std::sqrt(static_cast<double>(std::max(w, h) + 1)));
    field.inverse_block_size = 1.0 / field.block_size;
    const int b = static_cast<int>(field.block_size);

    auto grid = std::make_shared<Height_Grid>();
    grid->grid_width = w;
    grid->grid_height = h;
    try {
        grid->heights.resize(static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1));
    } catch (const std::bad_alloc&) {
        height_field_memory_error("Cannot allocate memory for height field\n");
    }
    auto blocks = std::make_shared<Height_Blocks>();
    blocks->block_columns = static_cast<int>(std::ceil((w + 1) * field.inverse_block_size));
    blocks->block_rows = static_cast<int>(std::ceil((h + 1) * field.inverse_block_size));
    try {
        blocks->ranges.resize(static_cast<std::size_t>(blocks->block_columns) *
                              static_cast<std::size_t>(blocks->block_rows));
    } catch (const std::bad_alloc&) {
        height_field_memory_error("Cannot allocate memory for height field buffer\n");
    }
    fill_heights(*grid, *blocks, picture, b);
    field.heights = std::move(grid);
    field.blocks = std::move(blocks);
    if (field.smooth) field.norm = compute_smooth_normals(*field.heights, b);
}

std::shared_ptr<const Height_Normals> compute_smooth_normals(const Height_Grid& grid, int block_size)
{
    const int w = grid.grid_width;
    const int h = grid.grid_height;
    auto norm = std::make_shared<Height_Normals>();
    try {
        norm->resize(3 * static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1));
    } catch (const std::bad_alloc&) {
        height_field_memory_error("Failed to allocate hf->norm\n");
    }
    std::size_t index = 0;
    for (int i = 0; i <= h; i++) {
        if (i % block_size == 0) std::fputs(".", Streams.Error);
        for (int j = 0; j <= w; j++) {
            const Vector n = vertex_normal(grid, j, i);
            (*norm)[index++] = static_cast<std::int16_t>(n.x * 32767);
            (*norm)[index++] = static_cast<std::int16_t>(n.y * 32767);
            (*norm)[index++] = static_cast<std::int16_t>(n.z * 32767);
        }
    }
    return norm;
}

void Height_Field::set_smooth()
{
    smooth = 1;
    type_flags |= BOTH_SIDES_LIT_FLAG;
    if (heights != nullptr && norm == nullptr)
        norm = compute_smooth_normals(*heights, static_cast<int>(block_size));
}

int Height_Field::inside(const Vector& point) const
{
    Vector q;
    inverse_transform_point(q, point, *trans);
    const Vector& low = bounding_box->corner1;
    const Vector& high = bounding_box->corner2;
    if (q.x < 0.0 || q.x >= high.x || q.z < 0.0 || q.z >= high.z || q.y >= high.y) return inverted;
    if (q.y < low.y) return 1 - inverted;

    const int x0 = static_cast<int>(q.x);
    const int z0 = static_cast<int>(q.z);
    const double u = q.x - x0;
    const double v = q.z - z0;
    auto raised = [&](int x, int z) { return std::max(static_cast<double>(heights->height(x, z)), low.y); };
    Vector n;
    Vector reference;
    if (u + v >= 1.0) {
        const int x1 = static_cast<int>(std::ceil(q.x));
        const int z1 = static_cast<int>(std::ceil(q.z));
        const double h11 = raised(x1, z1);
        n = {raised(x1 - 1, z1) - h11, 1.0, raised(x1, z1 - 1) - h11};
        reference = {static_cast<double>(x1), h11, static_cast<double>(z1)};
    } else {
        const double h00 = raised(x0, z0);
        n = {h00 - raised(x0 + 1, z0), 1.0, h00 - raised(x0, z0 + 1)};
        reference = {static_cast<double>(x0), h00, static_cast<double>(z0)};
    }
    return dot(n, q) >= dot(n, reference) ? inverted : 1 - inverted;
}

void Height_Field::normal(Vector& result, const Vector& point) const
{
    Vector q;
    inverse_transform_point(q, point, *trans);
    // A hit lies in a cell of the grid; the clamp keeps a point given from elsewhere on it.
    const int x0 = std::clamp(static_cast<int>(q.x), 0, heights->grid_width - 1);
    const int z0 = std::clamp(static_cast<int>(q.z), 0, heights->grid_height - 1);
    const double u = q.x - x0;
    const double v = q.z - z0;
    Vector n;
    if (smooth && norm != nullptr) {
        const double su = ease_weight(u);
        const double sv = ease_weight(v);
        n = stored_normal(*norm, *heights, x0, z0) * ((1 - su) * (1 - sv)) +
            stored_normal(*norm, *heights, x0 + 1, z0) * (su * (1 - sv)) +
            stored_normal(*norm, *heights, x0, z0 + 1) * ((1 - su) * sv) +
            stored_normal(*norm, *heights, x0 + 1, z0 + 1) * (su * sv);
    } else {
        n = cell_normal(*heights, x0, z0, u + v > 1.0);
    }
    transform_normal(n, n, *trans);
    // Under an extreme scale the moved normal's length overflows: it is scaled down first.
    result = unit_or(n, {0.0, 1.0, 0.0}, std::numeric_limits<double>::min());
}

std::unique_ptr<Object> Height_Field::copy() const
{
    auto result = std::make_unique<Height_Field>();
    *result->trans = *trans;
    result->bounding_box->corner1 = bounding_box->corner1;
    result->bounding_box->corner2 = bounding_box->corner2;
    result->block_size = block_size;
    result->inverse_block_size = inverse_block_size;
    result->blocks = blocks;
    result->heights = heights;
    result->inverted = inverted;
    result->smooth = smooth;
    result->in_csg = in_csg;
    result->norm = norm;
    return result;
}

void Height_Field::transform(const Transform& t)
{
    compose_transforms(*trans, t);
}

void Height_Field::invert()
{
    inverted = 1 - inverted;
}

int Height_Field::all_intersections(const Ray& ray, Istack& stack) const
{
    return in_csg ? height_field_all_hits(ray, stack) : height_field_all_intersections(ray, stack);
}

int Height_Field::height_field_all_intersections(const Ray& ray, Istack& stack) const
{
    Statistics.Height_Field_Tests++;
    return walk_height_field(*this, ray, stack, true);
}

int Height_Field::height_field_all_hits(const Ray& ray, Istack& stack) const
{
    Statistics.Height_Field_Tests++;
    return walk_height_field(*this, ray, stack, false);
}

}  // namespace zorvex
