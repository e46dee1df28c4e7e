#include "geometry/height_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/statistics.h"
#include "geometry/box.h"
#include "geometry/csg.h"
#include "geometry/istack.h"
#include "scene/object_statements.h"
#include "unit/geometry/shape_test_support.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

class HeightFieldTest : public Shape_Test {};

using Height_Function = std::function<int(int x, int z)>;

// A picture of the kind and size with no pixels yet.
Picture sized_picture(int file_type, int width, int height)
{
    Picture picture;
    picture.file_type = file_type;
    picture.pixel_width = width;
    picture.pixel_height = height;
    picture.width = width;
    picture.height = height;
    return picture;
}

// A true-colour Targa picture of width x height pixels whose green channel gives the
// height h(x, z) (red 0) of grid vertex (x, z); grid row z is picture row height - 1 - z.
Picture targa_picture(int width, int height, const Height_Function& h)
{
    Picture picture = sized_picture(TGA_FILE, width, height);
    picture.rows.assign(3 * static_cast<std::size_t>(height), std::vector<std::uint8_t>(width, 0));
    for (int p = 0; p < height; p++)
        for (int x = 0; x < width; x++)
            picture.rows[3 * p + 1][x] = static_cast<std::uint8_t>(h(x, height - 1 - p));
    return picture;
}

// A palette picture (GIF or pot) of width x height pixels with the index i(x, p) at
// column x of picture row p.
Picture palette_picture(int file_type, int width, int height, const std::function<int(int x, int p)>& index)
{
    Picture picture = sized_picture(file_type, width, height);
    picture.colour_count = 256;
    picture.palette.resize(256);
    picture.rows.assign(height, std::vector<std::uint8_t>(width, 0));
    for (int p = 0; p < height; p++)
        for (int x = 0; x < width; x++) picture.rows[p][x] = static_cast<std::uint8_t>(index(x, p));
    return picture;
}

// A height field built from the picture and left in grid space (trans the identity), so
// world rays are grid rays.
std::unique_ptr<Height_Field> grid_space_field(Picture picture, bool smooth = false)
{
    auto field = std::make_unique<Height_Field>();
    place_height_field(*field, picture);
    *field->trans = Transform{};
    matrix_identity(field->trans->matrix);
    matrix_identity(field->trans->inverse);
    if (smooth) field->set_smooth();
    build_height_field(*field, picture);
    return field;
}

TEST_F(HeightFieldTest, A256GifGivesBlocksOf17AndHeightsFromItsIndices)
{
    Picture picture = palette_picture(GIF_FILE, 256, 256, [](int x, int) { return x; });
    Height_Field field;
    place_height_field(field, picture);
    build_height_field(field, picture);
    EXPECT_EQ(field.block_size, 17.0);  // ceil(sqrt(257))
    ASSERT_EQ(field.blocks->block_columns, 16);
    ASSERT_EQ(field.blocks->block_rows, 16);
    EXPECT_EQ(field.heights->grid_width, 256);
    EXPECT_EQ(field.heights->height(100, 7), 100 * 256);
    EXPECT_EQ(field.heights->height(256, 256), 255 * 256);  // extra column and row repeat
    // Block (1, 3) covers vertices x = 17..34; block (15, 0) only x = 255..256.
    EXPECT_EQ(field.blocks->range(1, 3).min, 17 * 256);
    EXPECT_EQ(field.blocks->range(1, 3).max, 34 * 256);
    EXPECT_EQ(field.blocks->range(15, 0).min, 255 * 256);
    EXPECT_EQ(field.blocks->range(15, 0).max, 255 * 256);
    // The box and the scaling into the unit cube.
    EXPECT_EQ(field.bounding_box->corner1.x, 1.0);
    EXPECT_EQ(field.bounding_box->corner2.x, 254.0);
    EXPECT_EQ(field.bounding_box->corner2.y, 65536.0);
    Vector corner;
    transform_point(corner, {256, 65536, 256}, *field.trans);
    EXPECT_DOUBLE_EQ(corner.x, 1.0);
    EXPECT_DOUBLE_EQ(corner.y, 1.0);
    EXPECT_DOUBLE_EQ(corner.z, 1.0);
    // Every converted picture row is released.
    for (const auto& row : picture.rows) EXPECT_EQ(row.capacity(), 0u);
}

TEST_F(HeightFieldTest, APotPictureCombinesItsHalvesWithGridRow0AtTheBottom)
{
    // Left half: the picture row number (high byte); right half: the column (low byte).
    Picture picture = palette_picture(POT_FILE, 512, 256, [](int x, int p) { return x < 256 ? p : x - 256; });
    Height_Field field;
    place_height_field(field, picture);
    build_height_field(field, picture);
    ASSERT_EQ(field.heights->grid_width, 256);
    ASSERT_EQ(field.heights->grid_height, 256);
    EXPECT_EQ(field.heights->height(0, 0), 255 * 256);  // bottom picture row p = 255
    EXPECT_EQ(field.heights->height(10, 255), 10);      // top picture row p = 0
    EXPECT_EQ(field.heights->height(256, 3), 252 * 256 + 255);
    EXPECT_EQ(field.heights->height(7, 256), 7);
    EXPECT_EQ(field.bounding_box->corner2.x, 254.0);
    Vector corner;
    transform_point(corner, {256, 0, 256}, *field.trans);
    EXPECT_DOUBLE_EQ(corner.x, 1.0);
    EXPECT_DOUBLE_EQ(corner.z, 1.0);
}

TEST_F(HeightFieldTest, PngPicturesGiveSamplesOrTheirColours)
{
    Picture grey = sized_picture(PNG_FILE, 2, 2);
    grey.sample_rows = {{1, 2}, {65535, 40000}};
    Height_Field grey_field;
    place_height_field(grey_field, grey);
    build_height_field(grey_field, grey);
    EXPECT_EQ(grey_field.heights->height(0, 0), 65535);
    EXPECT_EQ(grey_field.heights->height(1, 1), 2);

    Picture rgb = targa_picture(2, 2, [](int x, int z) { return 10 * x + z; });
    rgb.file_type = PNG_FILE;
    rgb.rows[0][1] = 3;  // red of pixel (1, picture row 0): grid vertex (1, 1)
    Height_Field rgb_field;
    place_height_field(rgb_field, rgb);
    build_height_field(rgb_field, rgb);
    EXPECT_EQ(rgb_field.heights->height(1, 1), 3 * 256 + 11);
    EXPECT_EQ(rgb_field.heights->height(1, 0), 10);
}

TEST_F(HeightFieldTest, WaterLevelHalfRaisesTheBoxFloorTo32768)
{
    struct Case {
        const char* text;
        double version;
        int status;
        double floor;
    };
    const Case cases[] = {
        {"water_level 0.5 }", 2.0, 0, 32768.0},
        {"water_level 128 }", 1.0, 0, 32768.0},  // older scenes give 0..256
        {"water_level 1.5 }", 2.0, 1, 0.0},
        {"water_level -0.1 }", 2.0, 1, 0.0},
    };
    for (const Case& c : cases) {
        Height_Field field;
        const Parse_Result result = run_on_text(
            c.text, [&] { read_object_modifiers(field); }, [&] { Options.Language_Version = c.version; });
        EXPECT_EQ(result.status, c.status) << c.text;
        if (c.status) {
            EXPECT_EQ(result.err, error_header(1) + "Water level out of range") << c.text;
        } else {
            EXPECT_EQ(field.bounding_box->corner1.y, c.floor) << c.text;
        }
    }
}

// h = x z: around cell (2, 2) the heights are H00 = 4, H10 = 6, H01 = 6, H11 = 9.
int saddle(int x, int z)
{
    return x * z;
}

TEST_F(HeightFieldTest, EachTriangleOfACellHasItsOwnFlatNormal)
{
    auto field = grid_space_field(targa_picture(8, 8, saddle));
    // Lower triangle: (H00 - H10, 1, H00 - H01) = (-2, 1, -2); upper (H01 - H11, 1,
    // H10 - H11) = (-3, 1, -3).
    Vector n;
    field->normal(n, {2.25, 5.0, 2.25});
    EXPECT_NEAR(n.x, -2.0 / 3.0, 1e-12);
    EXPECT_NEAR(n.y, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(n.z, -2.0 / 3.0, 1e-12);
    field->normal(n, {2.75, 7.0, 2.75});
    EXPECT_NEAR(n.x, -3.0 / std::sqrt(19.0), 1e-12);
    EXPECT_NEAR(n.y, 1.0 / std::sqrt(19.0), 1e-12);
    EXPECT_NEAR(n.z, -3.0 / std::sqrt(19.0), 1e-12);

    // Under the real scaling the normal leans by the grid's scale factors.
    Picture picture = targa_picture(8, 8, saddle);
    Height_Field scaled;
    place_height_field(scaled, picture);
    build_height_field(scaled, picture);
    scaled.normal(n, {2.25 / 8, 5.0 / 65536, 2.25 / 8});
    const Vector expected = normalize({-2.0 * 8, 65536.0, -2.0 * 8});
    EXPECT_NEAR(n.x, expected.x, 1e-12);
    EXPECT_NEAR(n.y, expected.y, 1e-12);
}

TEST_F(HeightFieldTest, SmoothNormalsAverageTheFourTrianglesAroundAVertex)
{
    // h = x^2 at vertex (2, 2): the triangles towards +x have normal (-5, 1, 0) (slope 5
    // from x = 2 to 3), those towards -x (-3, 1, 0) (slope 3 from x = 1 to 2).
    auto field = grid_space_field(targa_picture(8, 8, [](int x, int) { return x * x; }), true);
    ASSERT_NE(field->norm, nullptr);
    const double a = 1.0 / std::sqrt(26.0);
    const double b = 1.0 / std::sqrt(10.0);
    const Vector mean = normalize({-5 * a - 3 * b, a + b, 0.0});
    const std::size_t vertex = 3 * (2 * 9 + 2);
    EXPECT_EQ((*field->norm)[vertex], static_cast<std::int16_t>(mean.x * 32767));
    EXPECT_EQ((*field->norm)[vertex + 1], static_cast<std::int16_t>(mean.y * 32767));
    EXPECT_EQ((*field->norm)[vertex + 2], 0);
    EXPECT_NE(field->type_flags & BOTH_SIDES_LIT_FLAG, 0u);

    Vector n;
    field->normal(n, {2.0, 4.0, 2.0});
    EXPECT_NEAR(n.x, mean.x, 1e-4);
    EXPECT_NEAR(n.y, mean.y, 1e-4);
    // Half-way to vertex (3, 2) the ease weights give both vertices one half.
    field->normal(n, {2.5, 6.0, 2.0});
    const std::size_t next = vertex + 3;
    const Vector blend =
        normalize(Vector{double((*field->norm)[vertex]), double((*field->norm)[vertex + 1]), 0.0} +
                  Vector{double((*field->norm)[next]), double((*field->norm)[next + 1]), 0.0});
    EXPECT_NEAR(n.x, blend.x, 1e-12);
    EXPECT_NEAR(n.y, blend.y, 1e-12);
}

// Flattened by 1e-300, the moved normal's length overflows: the normal is still the unit
// vector along it (straight up the squashed axis), never NaN.
TEST_F(HeightFieldTest, AnExtremeScaleStillGivesAUnitNormal)
{
    auto field = grid_space_field(targa_picture(8, 8, [](int x, int) { return x * x; }), true);
    field->scale({1.0, 1e-300, 1.0});
    Vector n;
    field->normal(n, {2.5, 1e-300, 2.0});
    EXPECT_NEAR(n.x, 0.0, 1e-12);
    EXPECT_NEAR(n.y, 1.0, 1e-12);
    EXPECT_NEAR(n.z, 0.0, 1e-12);
}

// A plateau of height 4 from x = 5 on (h = 0 before x = 4; cell column 4 rises 4 per
// unit), or the same along z.
int plateau_x(int x, int)
{
    return x >= 5 ? 4 : 0;
}
int plateau_z(int, int z)
{
    return z >= 5 ? 4 : 0;
}
// A wall of height 4 on the vertex column x = 5: up across cell column 4, down across 5.
int wall_x(int x, int)
{
    return x == 5 ? 4 : 0;
}

TEST_F(HeightFieldTest, RaysWalkRowsColumnsDiagonalsAndStraightDown)
{
    struct Case {
        const char* name;
        Height_Function h;
        Vector origin, direction;
        bool in_csg;
        std::vector<double> depths;
    };
    const double root2 = std::sqrt(2.0);
    const Case cases[] = {
        // y = 2 is met half-way up cell column 4, at x = 4.5.
        {"along a row", plateau_x, {0.5, 2, 3.25}, {1, 0, 0}, false, {4.0}},
        {"along a row, backwards", plateau_x, {7.5, 2, 3.25}, {-1, 0, 0}, false, {3.0}},
        {"along a column", plateau_z, {3.25, 2, 0.5}, {0, 0, 1}, false, {4.0}},
        {"along a column, backwards", plateau_z, {3.25, 2, 7.5}, {0, 0, -1}, false, {3.0}},
        {"over the plateau", plateau_x, {0.5, 5, 3.25}, {1, 0, 0}, false, {}},
        // Through (4.5, 2, 4.25): cell (4, 4), lower triangle; the depth is 4 root 2.
        {"diagonally", plateau_x, {0.5, 2, 0.25}, {1, 0, 1}, false, {4 * root2}},
        // Direction (4, 0, 3): through (4.5, 2, 3.3) after 5 units.
        {"off the diagonal", plateau_x, {0.5, 2, 0.3}, {4, 0, 3}, false, {5.0}},
        {"descending", plateau_x, {0.5, 6, 3.25}, {1, -1, 0}, false, {4 * root2}},
        // Starting inside the box: y = 2 over x = 4.5 is 8 below.
        {"straight down", plateau_x, {4.5, 10, 3.25}, {0, -1, 0}, false, {8.0}},
        {"straight down from above the box", plateau_x, {4.5, 70000, 3.25}, {0, -1, 0}, false, {69998.0}},
        {"straight up from below", wall_x, {4.75, -5, 3.1}, {0, 1, 0}, false, {8.0}},
        // The wall is met going up (x = 4.5) and coming down (x = 5.5): alone only the
        // first; inside CSG both.
        {"first cell only", wall_x, {0.5, 2, 3.25}, {1, 0, 0}, false, {4.0}},
        {"every hit in CSG", wall_x, {0.5, 2, 3.25}, {1, 0, 0}, true, {4.0, 5.0}},
    };
    for (const Case& c : cases) {
        auto field = grid_space_field(targa_picture(8, 8, c.h));
        field->in_csg = c.in_csg;
        Statistics = Statistics_Record{};
        expect_depths(pushed_depths(*field, make_ray(c.origin, c.direction)), c.depths);
        EXPECT_EQ(Statistics.Height_Field_Tests, 1) << c.name;
        EXPECT_EQ(Statistics.Height_Field_Hits, static_cast<long>(c.depths.size())) << c.name;
        SCOPED_TRACE(c.name);
    }
}

TEST_F(HeightFieldTest, AClippedHitLetsTheWalkGoOnToTheNextCell)
{
    // The wall's near side (x = 4.5) is clipped away by the box x >= 5; its far side
    // (x = 5.5) is the first hit left.
    auto field = grid_space_field(targa_picture(8, 8, wall_x));
    field->own_lists().clipped_by = std::make_shared<Object_List>();
    field->own_lists().clipped_by->push_back(make_box({5, -1, 0}, {8, 10, 8}));
    expect_depths(pushed_depths(*field, make_ray({0.5, 2, 3.25}, {1, 0, 0})), {5.0});
    EXPECT_EQ(Statistics.Height_Field_Hits, 1);
}

TEST_F(HeightFieldTest, AHitOnACellDiagonalIsFoundByBothTriangles)
{
    auto field = grid_space_field(targa_picture(8, 8, plateau_x));
    // (4.5, 2, 3.5): u + v = 1 in cell (4, 3).
    expect_depths(pushed_depths(*field, make_ray({0.5, 2, 3.5}, {1, 0, 0})), {4.0, 4.0});
}

TEST_F(HeightFieldTest, AFlatFieldOnTheBoxFloorIsHitEverywhere)
{
    // Heights of 0, or all at the water level, lie on the floor of the grid's box, where
    // every ray from above ends; the rounding of that end point must not hide them. The
    // field fills the unit square and is seen from above and in front, as by a camera.
    for (int level : {0, 200}) {
        Picture picture = targa_picture(32, 32, [level](int, int) { return level; });
        Height_Field field;
        place_height_field(field, picture);
        field.bounding_box->corner1.y = level;  // the water level
        build_height_field(field, picture);
        const Vector eye{0.5, 4.0, -1.5};
        int misses = 0;
        for (int i = 0; i < 40; i++) {
            for (int j = 0; j < 40; j++) {
                const Vector target{0.1 + i * 0.02, level / 65536.0, 0.1 + j * 0.02};
                const std::vector<double> depths = pushed_depths(field, make_ray(eye, target - eye));
                if (depths.empty() || std::fabs(depths[0] - length(target - eye)) > 1e-9) misses++;
            }
        }
        EXPECT_EQ(misses, 0) << "level " << level;
    }
}

TEST_F(HeightFieldTest, SmallPicturesAreNeverHitAndNeverReadOutside)
{
    for (int size : {1, 2, 3}) {
        Picture picture = targa_picture(size, size, [](int, int) { return 200; });
        Height_Field field;
        place_height_field(field, picture);
        build_height_field(field, picture);
        for (const Vector& direction : {Vector{0, -1, 0}, Vector{1, -1, 1}, Vector{-1, -0.5, 0.2}}) {
            EXPECT_TRUE(pushed_depths(field, make_ray({0.5, 2, 0.5}, direction)).empty()) << size;
        }
        if (size < 3) {
            EXPECT_EQ(field.inside({0.5, 0.0001, 0.5}), 0) << size;
        }
    }
}

TEST_F(HeightFieldTest, InsideIsBelowTheSurfaceOrTheWaterWithinTheBox)
{
    auto field = grid_space_field(targa_picture(8, 8, plateau_x));
    EXPECT_EQ(field->inside({4.5, 1.9, 3.25}), 1);
    EXPECT_EQ(field->inside({4.5, 2.1, 3.25}), 0);
    EXPECT_EQ(field->inside({6.5, 1.0, 3.25}), 0);  // x at or beyond W - 2 is outside
    EXPECT_EQ(field->inside({-0.5, -1.0, 3.25}), 0);
    field->bounding_box->corner1.y = 3.0;           // water over the slope's lower part
    EXPECT_EQ(field->inside({4.5, 2.5, 3.25}), 1);  // under water
    field->invert();
    EXPECT_EQ(field->inside({4.5, 1.9, 3.25}), 0);
}

TEST_F(HeightFieldTest, CopiesShareTheGridAndOutliveTheSource)
{
    auto field = grid_space_field(targa_picture(8, 8, plateau_x), true);
    std::unique_ptr<Object> copy = copy_object(field.get());
    auto* copied = static_cast<Height_Field*>(copy.get());
    EXPECT_EQ(copied->heights, field->heights);
    EXPECT_EQ(copied->blocks, field->blocks);
    EXPECT_EQ(copied->norm, field->norm);
    EXPECT_NE(copied->trans.get(), field->trans.get());
    field.reset();
    copied->translate({0, 1, 0});
    expect_depths(pushed_depths(*copied, make_ray({0.5, 3, 3.25}, {1, 0, 0})), {4.0});
}

TEST_F(HeightFieldTest, InsideACsgIntersectionTheFieldIsCutByTheOtherChild)
{
    // The wall of height 4 cut by the box x <= 5: the wall's far side (x = 5.5) is gone,
    // and the box's face x = 5 closes the solid.
    auto csg = make_csg(Csg_Table::INTERSECTION_TABLE);
    auto field = grid_space_field(targa_picture(8, 8, wall_x));
    field->type_flags |= CHILD_FLAG;
    field->in_csg = true;
    csg->child_list.push_back(std::move(field));
    csg->child_list.push_back(make_box({0, -1, 0}, {5, 10, 8}));
    // At y = 2 along the row: into the wall at x = 4.5, out of the box at x = 5.
    std::vector<double> depths = pushed_depths(*csg, make_ray({0.5, 2, 3.25}, {1, 0, 0}));
    std::sort(depths.begin(), depths.end());
    expect_depths(depths, {4.0, 4.5});
}

}  // namespace
}  // namespace zorvex
