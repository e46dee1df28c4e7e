/*
 * Runs the render loop on images a few pixels wide and checks the rows handed to a sink, the
 * progress text, the pixel and ray counters, and the directions of camera rays and supersamples.
 * The scene is a red backdrop, with a probe object added where directions or a pattern are needed.
 * A typical test fills in the settings, calls init_render_buffers and then render_image, whose
 * rows go to a sink that stores them or writes them to a file. A second fixture cuts Targa files
 * short, continues them and expects the bytes of an unbroken render. The global records are shared
 * by these calls, so the fixture rebuilds them around each test.
 */
#include "render/render_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "control/continue_trace.h"
#include "control/settings_resolution.h"
#include "geometry/istack.h"
#include "geometry/object_model.h"
#include "imagefile/dump_output.h"
#include "imagefile/png_output.h"
#include "imagefile/raw_output.h"
#include "imagefile/targa.h"
#include "render/frame.h"
#include "render/trace.h"
#include "texture/noise.h"

namespace zorvex {
namespace {

namespace fs = std::filesystem;

// Records the direction of every ray it is asked about; when `hits` is set it is hit
// (at depth 1) by the rays pointing into the upper left and lower right quarters of the
// screen, so an image of it differs from row to row and from column to column.
class Probe final : public Object {
   public:
    Probe() : Object(0) {}
    int all_intersections(const Ray& ray, Istack& stack) const override
    {
        // Recorded before the hit test, so rays that miss are kept too.
        directions.push_back(ray.direction);
        // The product is negative just when x and y have opposite signs: (-0.3, 0.2) is hit, (0.3,
        // 0.2) is not. A ray exactly on an axis gives zero and misses.
        if (!hits || ray.direction.x * ray.direction.y >= 0.0) return 0;
        push_hit(stack, 1.0, ray.initial + ray.direction, this);
        return 1;
    }
    int inside(const Vector&) const override { return 0; }
    void normal(Vector& result, const Vector&) const override { result = {0, 0, -1}; }
    // The copy starts with hits off and an empty record, whatever this probe holds.
    std::unique_ptr<Object> copy() const override { return std::make_unique<Probe>(); }
    void translate(const Vector&) override {}
    void rotate(const Vector&) override {}
    void scale(const Vector&) override {}
    void transform(const Transform&) override {}
    void invert() override {}

    bool hits = false;
    mutable std::vector<Vector> directions;
};

const Colour RED{1.0, 0.0, 0.0, 0.0};

class Render_Loop_Test : public ::testing::Test {
   protected:
    // The options and the frame go back to their defaults before the settings are resolved, so
    // nothing a former test left there can slip into them.
    void SetUp() override
    {
        Options = Options_Record{};
        Frame = Frame_Record{};
        Frame.Backdrop_Colour = RED;
        settings = resolve_render_settings();
        // One tracing thread: the probe's record of directions is not shared safely.
        settings.threads = 1;
        Statistics = Statistics_Record{};
        Render = Render_State_Record{};
        // Points at the fixture's own member, so a test can change a field of settings afterwards
        // and the tracer sees it without being told again.
        Render.Settings = &settings;  // as init_shading_state leaves it
        reset_istack_pool();
        init_noise();
        rows.clear();
        // The stream allocates and grows the buffer itself, and updates the text pointer and the
        // size on a flush or a close; until then both may be out of date.
        Streams.Error = open_memstream(&error_text, &error_size);
        Streams.Output = open_memstream(&output_text, &output_size);
    }
    void TearDown() override
    {
        // The streams are closed before their buffers are freed, because closing still writes to
        // them.
        std::fclose(Streams.Error);
        std::fclose(Streams.Output);
        // Drops the pointers to the closed streams, so later output cannot go to them.
        Streams = Report_Streams_Record{};
        std::free(error_text);
        std::free(output_text);
        Frame = Frame_Record{};
        Render = Render_State_Record{};
        Options = Options_Record{};
    }

    // A fresh state for the next case of a table.
    void reset()
    {
        // The test framework has already called SetUp once, so its streams and buffers must be
        // released first; setting up over them would lose the pointers and leak the memory.
        TearDown();
        SetUp();
    }
    // Chooses the whole image. The last row and column are exclusive ends: height 3 means rows 0,
    // 1 and 2.
    void set_image(int width, int height)
    {
        settings.image_width = width;
        settings.image_height = height;
        settings.last_row = height;
        settings.last_column = width;
    }
    // A sink that keeps every row handed to it, with the number of pixels traced at the
    // moment it arrived.
    Row_Sink recorder()
    {
        // The row is copied, as the pointer is the render loop's own. The width is read when a row
        // arrives, so the image size may be set after the sink is made.
        return [this](const Colour* row, int line) {
            rows.push_back(
                {line, Statistics.Pixels_Calculated, std::vector<Colour>(row, row + settings.image_width)});
        };
    }
    // The frame owns the probe. The reference stays good when more objects are added, because the
    // vector moves the owning pointers and not the objects, but it dies when the list is cleared
    // or the frame is reset.
    Probe& add_probe()
    {
        Frame.Objects.push_back(std::make_unique<Probe>());
        return static_cast<Probe&>(*Frame.Objects.back());
    }
    std::string errors()
    {
        // Without the flush, error_text and error_size could miss the latest output.
        std::fflush(Streams.Error);
        return std::string(error_text, error_size);
    }
    // The screen point a camera-ray direction passes through, for the default camera.
    Vector screen_point(const Vector& d) const
    {
        const double width = settings.image_width;
        const double height = settings.image_height;
        // Turns the camera's formula around. Dividing by z undoes the normalisation, and 1.33 is
        // the x extent of the default camera's screen. In a 40 x 30 image, a ray straight ahead
        // comes out at x = 20 and y = 29 - 15 = 14.
        double dx = d.x / d.z / 1.33;
        double dy = d.y / d.z;
        return {dx * width + width * 0.5, (height - 1) - height * 0.5 - dy * height, 0.0};
    }

    struct Row {
        int line;
        long pixels_traced;
        std::vector<Colour> colours;
    };
    // The settings of a run with the default options, on one thread; a test changes what
    // it needs.
    Render_Settings settings{};
    std::vector<Row> rows;
    char* error_text = nullptr;
    std::size_t error_size = 0;
    char* output_text = nullptr;
    std::size_t output_size = 0;
};

// With antialiasing a row is held back until the one below it has been traced. Two pixels per row
// make row 0 arrive after rows -1, 0 and 1, at 6 pixels; row 1 follows at 8, and the last row,
// with nothing below it, is also handed over at 8.
TEST_F(Render_Loop_Test, RowsAreWrittenWhenFinalAntialiasedOnesOneRowLate)
{
    struct Case {
        const char* what;
        bool antialias;
        int first_row, last_row;
        std::vector<int> lines;
        std::vector<long> pixels_traced;  // when each row arrived (2 pixels per row)
    };
    const Case cases[] = {
        {"whole image", false, 0, 3, {0, 1, 2}, {2, 4, 6}},
        {"antialiased: row -1 traced, never written", true, 0, 3, {0, 1, 2}, {6, 8, 8}},
        {"from row 1", false, 1, 3, {1, 2}, {2, 4}},
        {"single row", false, 2, 3, {2}, {2}},
        {"no rows", false, 2, 2, {}, {}},
        {"start after the end", false, 3, 1, {}, {}},
        {"antialiased, start after the end", true, 3, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        set_image(2, 3);
        settings.antialias = c.antialias;
        settings.first_row = c.first_row;
        settings.last_row = c.last_row;
        init_render_buffers();
        render_image(settings, recorder());
        std::vector<int> lines;
        std::vector<long> traced;
        for (const auto& row : rows) {
            lines.push_back(row.line);
            traced.push_back(row.pixels_traced);
            // The backdrop is the whole scene, so any pixel that is not fully red was left
            // untraced or overwritten.
            for (const Colour& colour : row.colours) EXPECT_EQ(colour.red, 1.0);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(traced, c.pixels_traced);
    }
}

TEST_F(Render_Loop_Test, WithoutARowSinkEveryPixelIsStillTraced)
{
    set_image(3, 2);
    init_render_buffers();
    // An empty sink must be skipped, since calling an empty std::function would throw.
    render_image(settings, Row_Sink());
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(Statistics.Pixels_Calculated, 6);
    EXPECT_EQ(Statistics.Rays_Calculated, 6);
}

TEST_F(Render_Loop_Test, VerboseProgressLines)
{
    struct Case {
        const char* what;
        bool antialias;
        bool track_pixels;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", false, false, "\rRes: 2 x 2. Calc line 1 of 2..\r\rRes: 2 x 2. Calc line 2 of 2..\r"},
        {"antialiased: the extra row is line 0", true, false,
         "\rRes: 2 x 2. Calc line 0 of 2.  supersampled 0 times. \r"
         "\rRes: 2 x 2. Calc line 1 of 2.  supersampled 0 times. \r"
         "\rRes: 2 x 2. Calc line 2 of 2.  supersampled 0 times. \r"},
        {"tracking pixels", false, true,
         "\rRes: 2 x 2. Calc line 1 of 2. Pixel:    0."
         "\rRes: 2 x 2. Calc line 1 of 2. Pixel:    1\rRes: 2 x 2. Calc line 1 of 2. Pixel:    2\r"
         "\rRes: 2 x 2. Calc line 2 of 2. Pixel:    0."
         "\rRes: 2 x 2. Calc line 2 of 2. Pixel:    1\rRes: 2 x 2. Calc line 2 of 2. Pixel:    2\r"},
    };
    for (const Case& c : cases) {
        reset();
        set_image(2, 2);
        settings.verbose = true;
        settings.antialias = c.antialias;
        settings.track_pixels = c.track_pixels;
        init_render_buffers();
        render_image(settings, recorder());
        EXPECT_EQ(errors(), c.expected) << c.what;
    }
}

// The scene is empty, so each ray ends in the backdrop, in full fog or at the level limit. A level
// is traced while it does not exceed the limit: 5 passes 5.9 and 6 does not. The limit 1e300 fits
// no integer type, so handling it must not depend on a plain conversion.
TEST_F(Render_Loop_Test, RayWithoutHitSeesFogOrBackground)
{
    struct Case {
        const char* what;
        double fog_distance;
        int trace_level;
        double max_trace_level;
        double expected_red;
    };
    const Case cases[] = {
        {"background", 0.0, 0, 5.0, 1.0},           {"fog", 10.0, 0, 5.0, 0.25},
        {"deepest traced level", 0.0, 5, 5.9, 1.0}, {"past the level limit: black", 0.0, 6, 5.9, 0.0},
        {"huge limit", 0.0, 6, 1e300, 1.0},
    };
    for (const Case& c : cases) {
        Frame.Fog_Distance = c.fog_distance;
        Frame.Fog_Colour = {0.25, 0.5, 0.75, 0.0};
        Render.Trace_Level = c.trace_level;
        settings.max_trace_level = c.max_trace_level;
        Statistics.Rays_Calculated = 0;
        // The nines stand out if trace_ray returns without setting the colour, above all in the
        // case that should be black.
        Colour colour{9, 9, 9, 9};
        Ray ray;
        ray.direction = {0, 0, 1};
        trace_ray(ray, colour);
        EXPECT_EQ(colour.red, c.expected_red) << c.what;
        // A ray past the level limit is counted as well, although it sees nothing.
        EXPECT_EQ(Statistics.Rays_Calculated, 1) << c.what;
    }
}

// Uses vectors of different lengths for up, right and direction, so mixing them up changes the
// result. For the point (4, -2), dx is 0.5 and dy is 1, which gives {2, 3, 2} before normalising;
// points outside the image follow the same formula.
TEST_F(Render_Loop_Test, CameraRayPassesThroughTheScreenPoint)
{
    set_image(4, 2);
    Frame.Camera = new_camera();
    Frame.Camera->Location = {1, 2, 3};
    Frame.Camera->Direction = {0, 0, 2};
    Frame.Camera->Up = {0, 3, 0};
    Frame.Camera->Right = {4, 0, 0};
    init_render_buffers();
    struct Case {
        double x, y;
        Vector unnormalised;  // Up * dy + Right * dx + Direction
    };
    // dx = (x - 2) / 4, dy = (1 - y - 1) / 2
    const Case cases[] = {{2, 0, {0, 0, 2}}, {0, 0, {-2, 0, 2}}, {4, -2, {2, 3, 2}}, {3, 1, {1, -1.5, 2}}};
    for (const Case& c : cases) {
        Ray& ray = Render.Camera_Ray;
        // A leftover stack index, as if the ray had last been inside glass; making a new camera
        // ray must put it back to -1.
        ray.containing_index = 3;
        create_camera_ray(ray, 4, 2, c.x, c.y);
        Vector expected = normalize(c.unnormalised);
        EXPECT_NEAR(ray.direction.x, expected.x, 1e-12);
        EXPECT_NEAR(ray.direction.y, expected.y, 1e-12);
        EXPECT_NEAR(ray.direction.z, expected.z, 1e-12);
        EXPECT_EQ(ray.initial.x, 1.0);
        EXPECT_EQ(ray.initial.z, 3.0);
        EXPECT_EQ(ray.containing_index, -1);
    }
}

// Calls supersample_pixel directly, without a render, and turns the recorded directions back into
// screen points.
TEST_F(Render_Loop_Test, SupersamplesFormAnEvenGridAroundThePixel)
{
    set_image(40, 30);
    settings.jitter = false;
    init_render_buffers();
    Probe& probe = add_probe();
    struct Case {
        long depth;
        std::vector<double> offsets;  // in x (outer) and in y (inner)
    };
    // The offsets are the centres of n equal cells across one pixel, (k + 0.5) / n - 0.5. For n =
    // 4 and k = 0 that is 0.125 - 0.5 = -0.375.
    const Case cases[] = {
        {1, {0.0}},
        {2, {-0.25, 0.25}},
        {3, {-1.0 / 3, 0.0, 1.0 / 3}},
        {4, {-0.375, -0.125, 0.125, 0.375}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        settings.supersample_depth = c.depth;
        probe.directions.clear();
        Statistics.Pixels_Supersampled = 0;
        Colour colour;
        supersample_pixel(colour, 10, 20);
        EXPECT_EQ(Statistics.Pixels_Supersampled, 1);
        EXPECT_DOUBLE_EQ(colour.red, 1.0);  // the average of n x n background samples
        // One ray per grid point, 16 at depth 4. The size must hold, because the loops below walk
        // through the record without checking it.
        ASSERT_EQ(probe.directions.size(), c.offsets.size() * c.offsets.size());
        std::size_t sample = 0;
        for (double i : c.offsets) {
            for (double j : c.offsets) {
                Vector point = screen_point(probe.directions[sample++]);
                EXPECT_NEAR(point.x, 10 + i, 1e-9);
                EXPECT_NEAR(point.y, 20 + j, 1e-9);
            }
        }
    }
}

// At depth 3 a cell is a third of a pixel wide, so a sample may move by 1/6 at most before it
// enters its neighbour's cell. Row -1 is used because antialiasing traces it too, so jitter has to
// cope with a negative row.
TEST_F(Render_Loop_Test, JitterIsFixedPerPixelAndStaysInsideItsCell)
{
    set_image(40, 30);
    settings.supersample_depth = 3;
    init_render_buffers();
    Probe& probe = add_probe();
    const double grid[] = {-1.0 / 3, 0.0, 1.0 / 3};
    // The offsets from the grid of every sample of a pixel, x and y in turn.
    auto jitter_of = [&](int x, int y, double amount) {
        settings.jitter_amount = amount;
        probe.directions.clear();
        Colour colour;
        supersample_pixel(colour, x, y);
        std::vector<double> offsets;
        // The samples come in the order x outer, y inner, so the loops must run the same way to
        // pair each one with its own grid point.
        std::size_t sample = 0;
        for (double i : grid) {
            for (double j : grid) {
                Vector point = screen_point(probe.directions[sample++]);
                offsets.push_back(point.x - (x + i));
                offsets.push_back(point.y - (y + j));
            }
        }
        return offsets;
    };
    std::vector<double> first = jitter_of(7, -1, 1.0);
    double smallest = first[0], largest = first[0];
    for (double offset : first) {
        EXPECT_LE(std::fabs(offset), 1.0 / 6 + 1e-9);  // at most half a cell
        smallest = std::min(smallest, offset);
        largest = std::max(largest, offset);
    }
    // The bound above would also hold if nothing moved; this asks for a real spread, out of a
    // possible 1/3.
    EXPECT_GT(largest - smallest, 0.05);  // the offsets really vary

    // Repeating the pixel must give the same offsets, so they may not depend on how many samples
    // were taken before. Halving the amount scales the same offsets instead of drawing new ones,
    // and a neighbouring pixel has to differ in at least one.
    std::vector<double> again = jitter_of(7, -1, 1.0);
    std::vector<double> halved = jitter_of(7, -1, 0.5);
    std::vector<double> other = jitter_of(8, -1, 1.0);
    ASSERT_EQ(again.size(), first.size());
    bool other_differs = false;
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_NEAR(again[k], first[k], 1e-12);
        EXPECT_NEAR(halved[k], first[k] * 0.5, 1e-9);
        other_differs = other_differs || std::fabs(other[k] - first[k]) > 1e-6;
    }
    EXPECT_TRUE(other_differs);
}

// With threshold 0 even equal neighbours trigger supersampling. At 0.3 and starting from column 1,
// the untraced column 0 is black beside red, and both pixels of the pair are redone in each of the
// 4 rows, giving 8.
TEST_F(Render_Loop_Test, SupersampledPixelsAtThresholds)
{
    struct Case {
        const char* what;
        double threshold;
        int first_column;
        long expected;
    };
    // 4 x 3 image, antialiased: rows -1 to 2 are traced.
    const Case cases[] = {
        {"threshold 0: every traced pixel once", 0.0, 0, 16},
        {"threshold 0 from column 1: also column 0, in every row", 0.0, 1, 16},
        {"uniform background below the threshold", 0.3, 0, 0},
        {"from column 1 the black left neighbour differs", 0.3, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        set_image(4, 3);
        settings.antialias = true;
        settings.first_column = c.first_column;
        settings.threshold = c.threshold;
        init_render_buffers();
        render_image(settings, recorder());
        EXPECT_EQ(Statistics.Pixels_Supersampled, c.expected);
        // Supersampling does not add to this counter: starting from column 1, it is 4 rows x 3
        // columns = 12, even when 16 pixels are supersampled.
        EXPECT_EQ(Statistics.Pixels_Calculated, 4 * (4 - c.first_column));
    }
}

TEST_F(Render_Loop_Test, DepthOneAntialiasingKeepsTheImage)
{
    auto render_rows = [&](bool antialias) {
        reset();
        set_image(6, 4);
        // The reset has destroyed the former probe along with the frame, so each render adds its
        // own.
        add_probe().hits = true;
        settings.antialias = antialias;
        settings.supersample_depth = 1;
        init_render_buffers();
        render_image(settings, recorder());
        std::vector<std::vector<double>> reds;
        for (const auto& row : rows) {
            reds.emplace_back();
            for (const Colour& colour : row.colours) reds.back().push_back(colour.red);
        }
        return std::make_pair(reds, Statistics.Pixels_Supersampled);
    };
    auto plain = render_rows(false);
    auto antialiased = render_rows(true);
    EXPECT_EQ(antialiased.first, plain.first);
    // Without this the comparison would also pass if no pixel had been supersampled.
    EXPECT_GT(antialiased.second, 0);
    ASSERT_EQ(plain.first.size(), 4u);
    // Row 0 looks upwards and is hit left of the centre, in columns 0 to 2; row 3 looks downwards
    // and is hit in columns 4 and 5. Equal rows would mean the pattern is missing and the test
    // proves little.
    EXPECT_NE(plain.first[0], plain.first[3]);  // the probe's quarters show
}

// Continue trace on real Targa files: a render stopped part way and continued must give
// the very file an uninterrupted render gives. Continue trace is control's: it reads and
// writes the options, and the render takes the settings resolved from them afterwards.
class Continue_Trace_Test : public Render_Loop_Test {
   protected:
    void SetUp() override
    {
        Render_Loop_Test::SetUp();
        std::string pattern = (fs::temp_directory_path() / "zorvex-continue-XXXXXX").string();
        // Replaces the X characters in place, which is why it gets the string's own buffer and why
        // the directory's name is read from pattern afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        name = (fs::path(dir) / "partial.tga").string();
    }
    void TearDown() override
    {
        targa->close();
        // A test may have removed the directory already; remove_all then simply has nothing to do.
        fs::remove_all(dir);
        Render_Loop_Test::TearDown();
    }
    // Prepares a run through the options, as continuing a trace reads and changes those. The old
    // probe is cleared first so that repeated calls do not pile up objects.
    void start_frame(int first_row)
    {
        Frame.Objects.clear();
        Options.Image_Width = 7;
        Options.Image_Height = 6;
        add_probe().hits = true;
        Options.First_Row = first_row;
        Options.Last_Row = 6;
        Options.Last_Column = 7;
        resolve_settings();
    }
    void resolve_settings()
    {
        // The settings are a snapshot of the options, so this has to run again after the options
        // change. Assigning to the same member keeps the pointer in Render valid, but it also
        // overwrites the thread count, which is set back to one.
        settings = resolve_render_settings();
        settings.threads = 1;
    }
    std::string bytes() const
    {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A sink that writes every row to the Targa file.
    Row_Sink writer()
    {
        // A failed assertion here leaves just this call, so the render goes on with the next row
        // and the test is marked as failed.
        return [this](const Colour* row, int line) { ASSERT_EQ(targa->write_line(row, line), 1); };
    }

    std::string dir;
    std::string name;
    std::unique_ptr<Output_File_Handle> targa = new_targa_handle();
};

// Each case renders a complete file, keeps its first bytes, and continues from there. A partly
// written row is thrown away and rendered again: with 18 + 3 x 21 + 5 = 86 bytes, three rows are
// whole and the run resumes at row 3. When the start row is 2, the rows found count from there, so
// one whole row also resumes at 3.
TEST_F(Continue_Trace_Test, ContinuedFileEqualsUninterruptedRender)
{
    struct Case {
        const char* what;
        int first_row;           // the option's start row, of both renders
        std::size_t kept_bytes;  // of the uninterrupted file
        int resumed_row;
        bool cut_short;
    };
    // Bytes in one row: 7 pixels of 3 bytes, 21.
    const std::size_t row = 7 * 3;
    const Case cases[] = {
        {"stopped between rows", 0, 18 + 2 * row, 2, false},
        {"killed inside a row", 0, 18 + 3 * row + 5, 3, true},
        {"killed inside the first row", 0, 18 + 4, 0, true},
        {"nothing but the header", 0, 18, 0, false},
        {"started at row 2, killed inside its second row", 2, 18 + row + 10, 3, true},
        {"started at row 2, every row done", 2, 18 + 4 * row, 6, false},
        {"started at row 2, killed inside its first row", 2, 18 + 10, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_frame(c.first_row);
        // Set before the file is opened for writing, so that the start row gets into the header,
        // where the continued run finds it.
        targa->Y_Origin = c.first_row;
        ASSERT_EQ(targa->open(name, Options.Image_Width, Options.Image_Height, 0, OUTPUT_MODE_WRITE), 1);
        init_render_buffers();
        render_image(settings, writer());
        ASSERT_EQ(targa->close(), 1);
        const std::string complete = bytes();
        ASSERT_EQ(complete.size(), 18 + (6 - c.first_row) * row);
        {
            // The inner block closes the stream, so the shortened file is on disk before it is
            // opened for reading.
            std::ofstream out(name, std::ios::binary | std::ios::trunc);
            out << complete.substr(0, c.kept_bytes);
        }

        // The continued run does not repeat the start row: the file's header gives it.
        start_frame(0);
        // Deliberately wrong values: the asserts after the open show that it replaces them with
        // the file's 7 x 6.
        Options.Image_Width = 100;  // the file's header decides the size
        Options.Image_Height = 100;
        ASSERT_EQ(targa->open(name, Options.Image_Width, Options.Image_Height, 0, OUTPUT_MODE_READ), 1);
        ASSERT_EQ(Options.Image_Width, 7);
        ASSERT_EQ(Options.Image_Height, 6);
        Options.Last_Row = 6;
        Options.Last_Column = 7;
        // Brings error_size up to date, so that the check further down sees just the text added
        // from here on.
        std::fflush(Streams.Error);
        const std::size_t errors_before = error_size;
        init_render_buffers();
        const std::vector<int> line_numbers = read_back_rows(*targa);
        // Works out the next row from the rows read back and stores it in Options.First_Row,
        // leaving the file ready for more rows.
        continue_after_rows(*targa, line_numbers, line_numbers.size());
        EXPECT_EQ(Options.First_Row, c.resumed_row);
        EXPECT_EQ(errors().substr(errors_before), c.cut_short ? "Error reading aborted data file\n" : "");
        // The resumed row is so far known to the options alone; without resolving again the render
        // would start over from row 0.
        resolve_settings();
        render_image(settings, writer());
        ASSERT_EQ(targa->close(), 1);
        EXPECT_EQ(bytes(), complete);
    }
}

// A file that cannot be cut back or reopened for appending ends the run, in every format.
TEST_F(Continue_Trace_Test, FailedReopenEndsTheRunInEveryFormat)
{
    using Maker = std::unique_ptr<Output_File_Handle> (*)();
    for (Maker make : {&new_targa_handle, &new_dump_handle, &new_raw_handle, &new_png_handle}) {
        std::unique_ptr<Output_File_Handle> handle = make();
        SCOPED_TRACE(handle->default_name());
        // The round before removed the directory. In the first round it still exists, which
        // create_directory accepts without an error.
        fs::create_directory(dir);
        start_frame(0);
        // Opened and closed without writing a row, so there are no rows to read back and what
        // follows depends on the reopening.
        ASSERT_EQ(handle->open(name, Options.Image_Width, Options.Image_Height, 0, OUTPUT_MODE_WRITE), 1);
        ASSERT_EQ(handle->close(), 1);
        ASSERT_EQ(handle->open(name, Options.Image_Width, Options.Image_Height, 0, OUTPUT_MODE_READ), 1);
        init_render_buffers();
        // An open file stays readable on a POSIX system after its name is gone, so the reading
        // goes on as usual and the failure comes when the file is opened again by name.
        fs::remove_all(dir);
        std::fflush(Streams.Error);
        const std::size_t errors_before = error_size;
        try {
            const std::vector<int> line_numbers = read_back_rows(*handle);
            continue_after_rows(*handle, line_numbers, line_numbers.size());
            // Reached only if no exit was thrown; the handler below would otherwise be skipped
            // without anyone noticing.
            ADD_FAILURE() << "the run went on";
        } catch (const Program_Exit& exit) {
            EXPECT_EQ(exit.status, 1);
        }
        EXPECT_EQ(errors().substr(errors_before),
                  "Error opening output file " + name + ": No such file or directory\n");
    }
}

}  // namespace
}  // namespace zorvex
