/*
 * Checks how each normal pattern type bends a surface normal, by comparing perturbed normals with
 * hand-worked vectors and debug output with exact text. Each test builds a pattern with
 * pattern_of, adjusts its fields and passes it to perturbed, which post-processes the pattern
 * before perturbing a copy of the normal. The fixture fills the global noise tables first, because
 * the expected numbers of the noise and wave patterns rest on them. The bump map test replaces the
 * default picture with ones whose heights are easy to follow. Normals of length 2 show whether a
 * type renormalises its result.
 */
#include "texture/normal_pattern.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "texture/noise.h"
#include "unit/texture/console_capture.h"
#include "unit/texture/test_pictures.h"

namespace zorvex {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

class NormalPatternTest : public testing::Test {
   protected:
    void SetUp() override { init_noise(); }

    // With a picture of uneven greys, which only the bump map reads.
    static std::unique_ptr<Normal_Pattern> pattern_of(int type, double amount)
    {
        // Fields not set here keep the values create_normal_pattern gives them, and the expected
        // numbers of the tests rest on those too.
        auto pattern = create_normal_pattern();
        pattern->pattern_type = type;
        pattern->amount = amount;
        pattern->picture = true_colour_picture(3, 2, [](int column, int row) {
            // The largest grey is 40 x 2 + 100 = 180, so the cast to 8 bits loses nothing, and all
            // six pixels differ.
            const auto grey = static_cast<std::uint8_t>(40 * column + 100 * row);
            return Test_Rgb{grey, grey, grey};
        });
        return pattern;
    }

    // The normal is taken by value because perturb_normal changes it in place. The post-processing
    // report is dropped, so a type it rejects still reaches perturb_normal. A caller that loops
    // over points post-processes the same pattern once for each of them.
    static Vector perturbed(Normal_Pattern& pattern, const Vector& point, Vector normal = {0, 1, 0})
    {
        post_process_normal_pattern(&pattern);
        perturb_normal(normal, pattern, point);
        return normal;
    }
};

// Worked out from the formulas: the noise patterns at the origin, a lattice point, and
// the wave patterns (which read only the wave sources and the sine table) anywhere.
TEST_F(NormalPatternTest, PerturbationsOfTheUpNormal)
{
    struct Case {
        const char* name;
        int type;
        double amount, frequency, phase, turbulence;
        Vector point;
        Vector expected;
    };
    // The bumps row adds 0.5 x dnoise(0, 0, 0) to the normal, giving (-0.19428, 0.99408,
    // -0.24549), and divides by the length 1.04222. Dents scales the same vector by noise cubed as
    // well: 0.5 x 0.11144 cubed x -0.38856 = -0.00026886 in x, so the normal hardly moves.
    const Case cases[] = {
        {"bumps",
         BUMPS_NORMAL,
         0.5,
         1,
         0,
         0,
         {0, 0, 0},
         {-0.18641222574079025, 0.95381757924889132, -0.2355472513321894}},
        {"dents",
         DENTS_NORMAL,
         0.5,
         1,
         0,
         0,
         {0, 0, 0},
         {-0.00026885576878298343, 0.99999990615294121, -0.00033972148065917904}},
        {"wrinkles",
         WRINKLES_NORMAL,
         0.5,
         1,
         0,
         0,
         {0, 0, 0},
         {0.32632449353822057, 0.85058199425012959, 0.41233796329527583}},
        {"ripples",
         RIPPLES_NORMAL,
         0.5,
         1,
         0,
         0,
         {0.3, 0.2, 0.1},
         {0.12423282834378467, 0.99225301548525036, -0.00039701653751200559}},
        {"ripples with frequency and phase",
         RIPPLES_NORMAL,
         0.5,
         2,
         0.3,
         0,
         {0.3, 0.2, 0.1},
         {-0.028139884867068754, 0.99956492038162992, -0.0088383721427576483}},
        // On the first wave source: that source adds nothing, the other nine their share.
        {"ripples on a source",
         RIPPLES_NORMAL,
         0.5,
         1,
         0,
         0,
         {-0.62046386367836814, -0.018895706818613169, -0.78400736357073608},
         {-0.035499674614907967, 0.99817804712544744, 0.048788926397941676}},
        {"waves",
         WAVES_NORMAL,
         0.5,
         1,
         0,
         0,
         {0.3, 0.2, 0.1},
         {0.48526284072516457, 0.83443218630804261, 0.26123342409524059}},
        {"bumps with turbulence",
         BUMPS_NORMAL,
         0.5,
         1,
         0,
         0.5,
         {0, 0, 0},
         {-0.13419688460428975, 0.97731952707147063, -0.16382227616322562}},
    };
    for (const Case& c : cases) {
        auto pattern = pattern_of(c.type, c.amount);
        pattern->frequency = c.frequency;
        pattern->phase = c.phase;
        // The vector and the flag are set together. The other turbulence settings, such as the
        // octaves, stay at their defaults, so changing those defaults would change this row's
        // expected normal.
        if (c.turbulence != 0.0) {
            pattern->turbulence = {c.turbulence, c.turbulence, c.turbulence};
            pattern->pattern_flags |= TURBULENCE_FLAG;
        }
        const Vector n = perturbed(*pattern, c.point);
        EXPECT_NEAR(n.x, c.expected.x, 1e-12) << c.name;
        EXPECT_NEAR(n.y, c.expected.y, 1e-12) << c.name;
        EXPECT_NEAR(n.z, c.expected.z, 1e-12) << c.name;
    }
}

TEST_F(NormalPatternTest, TheTransformMovesOnlyThePoint)
{
    auto pattern = pattern_of(BUMPS_NORMAL, 0.5);
    Transform shift;
    // Moving the pattern by (1, 2, 3) and asking at (1, 2, 3) reads the pattern at its own origin,
    // so the expected normal is that of the bumps row above.
    compute_translation_transform(shift, {1, 2, 3});
    transform_normal_pattern(pattern.get(), shift);
    const Vector n = perturbed(*pattern, {1, 2, 3});
    EXPECT_NEAR(n.x, -0.18641222574079025, 1e-12);
    EXPECT_NEAR(n.y, 0.95381757924889132, 1e-12);
    EXPECT_NEAR(n.z, -0.2355472513321894, 1e-12);
}

// A normal of length 2 shows whether it was renormalised.
TEST_F(NormalPatternTest, TypesThatLeaveTheNormalAlone)
{
    struct Case {
        const char* name;
        int type;
        double amount;
        Vector expected;
    };
    // The noise types return early enough at amount 0 to keep the length of 2, and the bumpy and
    // unknown types keep it at any amount tried here. Ripples and waves add nothing at amount 0
    // but still divide by the length, which turns 2 into 1.
    const Case cases[] = {
        {"bumps 0", BUMPS_NORMAL, 0, {0, 2, 0}},
        {"dents 0", DENTS_NORMAL, 0, {0, 2, 0}},
        {"wrinkles 0", WRINKLES_NORMAL, 0, {0, 2, 0}},
        {"bumpy1", BUMPY1_NORMAL, 0.5, {0, 2, 0}},
        {"bumpy2", BUMPY2_NORMAL, 0.5, {0, 2, 0}},
        {"bumpy3", BUMPY3_NORMAL, 0.5, {0, 2, 0}},
        {"unknown type", 10, 0.5, {0, 2, 0}},
        {"ripples 0 still renormalise", RIPPLES_NORMAL, 0, {0, 1, 0}},
        {"waves 0 still renormalise", WAVES_NORMAL, 0, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        auto pattern = pattern_of(c.type, c.amount);
        const Vector n = perturbed(*pattern, {0.3, 0.2, 0.1}, {0, 2, 0});
        // Compared exactly: an untouched normal keeps its bits, and 2 / 2 is exactly 1, so a
        // tolerance would only hide a needless change.
        EXPECT_EQ(n.x, c.expected.x) << c.name;
        EXPECT_EQ(n.y, c.expected.y) << c.name;
        EXPECT_EQ(n.z, c.expected.z) << c.name;
    }
}

// Every type with wild amounts, turbulence and octaves, at points far out and not
// numbers: always a finite unit normal (the original one where the sum has no length).
TEST_F(NormalPatternTest, EveryTypeGivesAUnitNormalEverywhere)
{
    const double amounts[] = {0.5, -1e300, INF, NaN};
    const double turbulences[] = {0, 0.5, 1e300, NaN};
    const Vector points[] = {{1e300, 0.3, -1e300}, {INF, -INF, 0.5}, {NaN, 0, NaN}, {-20000.3, -10000, 0.5}};
    // The range runs past the named types on purpose: 10 is the unknown type of the test above.
    for (int type = 0; type <= 10; type++) {
        for (double amount : amounts) {
            for (double turbulence : turbulences) {
                auto pattern = pattern_of(type, amount);
                pattern->turbulence = {turbulence, turbulence, turbulence};
                // NaN differs from 0, so the flag is set for it too, and the turbulence code does
                // meet a vector that is not a number.
                if (turbulence != 0.0) pattern->pattern_flags |= TURBULENCE_FLAG;
                // The test can only finish because octaves past MAX_TURBULENCE_OCTAVES are not
                // computed; summing this many for each point would take far too long.
                pattern->octaves = INT_MAX;
                pattern->frequency = 1e300;
                pattern->phase = -INF;
                for (const Vector& p : points) {
                    const Vector n = perturbed(*pattern, p);
                    // A length that is not a number or is infinite fails this comparison as well,
                    // so it also checks that the components are finite.
                    EXPECT_NEAR(length(n), 1.0, 1e-12) << "type " << type << " amount " << amount
                                                       << " turbulence " << turbulence << " at " << p.x;
                }
            }
        }
    }
}

// A 4 x 4 picture dark in columns 0 and 1 and bright in 2 and 3. At (0.375, 0.625) the
// samples (u, v), (u - 1, v + 1) and (u + 1, v + 1) fall in columns 1, 0 and 2, so the
// heights are 0, 0 and the bump size: m = (h1 - h2, 1, h0 - h1) = (-1, 1, 0) / sqrt 2
// for a bump size of 1, laid on the frame T = N x y, N, B = T x N.
TEST_F(NormalPatternTest, BumpMapTiltsTheNormalTowardsTheDarkSide)
{
    const double s = std::sqrt(0.5);
    auto bright_right = [](int column, int) { return column >= 2 ? 1 : 0; };
    auto grey = true_colour_picture(4, 4, [&](int column, int row) {
        const auto value = static_cast<std::uint8_t>(255 * bright_right(column, row));
        // Bright pixels are full white, so their height is exactly the bump size and dark ones
        // have height 0.
        return Test_Rgb{value, value, value};
    });
    // palette entry 1 is (1, 2, 3), whose brightness is 1.815 / 255
    auto indexed = palette_picture(4, 4, 2, bright_right);
    // The brightness weights are 0.299, 0.587 and 0.114: 0.299 + 2 x 0.587 + 3 x 0.114 = 1.815.
    // The step in height is then k instead of 1, and the normal tilts by k before it is
    // normalised.
    const double k = 1.815 / 255.0;
    struct Case {
        const char* name;
        std::shared_ptr<Picture> picture;
        int use_colour;
        double amount;
        Vector normal;
        Vector expected;
    };
    // For N = -z the frame gives -s x T + s x N = (-s, 0, -s). For N along y, up or down, the
    // product N x y is zero and gives no direction, so T has to fall back to x, and B = T x N
    // follows as z or -z.
    const Case cases[] = {
        {"facing -z: T = x, B = y", grey, 1, 1.0, {0, 0, -1}, {-s, 0, -s}},
        {"up: T = x, B = z", grey, 1, 1.0, {0, 1, 0}, {-s, s, 0}},
        {"down: T = x, B = -z", grey, 1, 1.0, {0, -1, 0}, {-s, -s, 0}},
        {"bump size 0 keeps the normal", grey, 1, 0.0, {0, 0, -1}, {0, 0, -1}},
        {"use_index: heights are palette indices", indexed, 0, 1.0, {0, 0, -1}, {-s, 0, -s}},
        {"use_color on a palette: brightness of the entries",
         indexed,
         1,
         1.0,
         {0, 0, -1},
         Vector{-k, 0, -1} / std::sqrt(1 + k * k)},
    };
    for (const Case& c : cases) {
        auto pattern = pattern_of(BUMP_MAP_NORMAL, c.amount);
        pattern->picture = c.picture;
        // The rows share two pictures, and use_colour belongs to the picture, not the pattern.
        // Each row therefore sets it afresh, or it would inherit the choice of an earlier row.
        pattern->picture->use_colour = static_cast<std::int16_t>(c.use_colour);
        const Vector n = perturbed(*pattern, {0.375, 0.625, 0}, c.normal);
        EXPECT_NEAR(n.x, c.expected.x, 1e-12) << c.name;
        EXPECT_NEAR(n.y, c.expected.y, 1e-12) << c.name;
        EXPECT_NEAR(n.z, c.expected.z, 1e-12) << c.name;
    }

    // Off a once picture the normal is left exactly as it is.
    auto off = pattern_of(BUMP_MAP_NORMAL, 1.0);
    off->picture = grey;
    grey->once = 1;
    // Without once, x = 1.375 would repeat as 0.375 and tilt the normal. The length of 2 shows
    // that it is not even renormalised.
    const Vector n = perturbed(*off, {1.375, 0.625, 0}, {0, 2, 0});
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 2.0);
    EXPECT_EQ(n.z, 0.0);
    // The flag sits in the shared picture, so it is put back before the next pattern uses it.
    grey->once = 0;

    auto debugged = pattern_of(BUMP_MAP_NORMAL, 1.0);
    debugged->picture = grey;
    // The point is mapped once and sampled three times, at (1.501, 1.499), (0.501, 2.499) and
    // (2.501, 2.499), which gives one map line and three sample lines. The closing line therefore
    // shows the position of the last sample, not the mapped one.
    EXPECT_EQ(debug_console_text([&] {
                  perturbed(*debugged, {0.375, 0.625, 0}, {0, 0, -1});
              }),
              "\nmap 0.375 0.625 0 xcoor 1.501 ycoor 1.499 ih 4 iw 4\n"
              "\n no_interpolation index -1 xc 1 yc 1 \n"
              "\n no_interpolation index -1 xc 0 yc 2 \n"
              "\n no_interpolation index -1 xc 2 yc 2 \n"
              "Bump Map 0.375 0.625 0 xcoor 2.501 ycoor 2.499\n");
}

TEST_F(NormalPatternTest, PostProcessing)
{
    // A missing pattern is accepted and reported without an error, so a caller need not test for
    // one first.
    EXPECT_EQ(post_process_normal_pattern(nullptr).error, nullptr);
    auto untyped = create_normal_pattern();
    EXPECT_STREQ(post_process_normal_pattern(untyped.get()).error, "No normal type given");
    auto bumps = pattern_of(BUMPS_NORMAL, 0.4);
    const Post_Process_Report report = post_process_normal_pattern(bumps.get());
    EXPECT_EQ(report.error, nullptr);
    EXPECT_EQ(report.untyped_pigments, 0);
    EXPECT_TRUE(bumps->pattern_flags & POST_PROCESSED_FLAG);
}

TEST_F(NormalPatternTest, DebugLines)
{
    struct Case {
        int type;
        Vector point;
        std::string expected;
    };
    // Dents is asked at the origin because the noise there is known: 0.11144 cubed x 2 =
    // 0.00276767. Types that do no work, such as bumpy1, must write nothing.
    const Case cases[] = {
        {WAVES_NORMAL, {1, 2.5, -3}, "waves 1 2.5 -3\n"},
        {BUMPS_NORMAL, {1, 2.5, -3}, "bumps 1 2.5 -3\n"},
        {WRINKLES_NORMAL, {1, 2.5, -3}, "wrinkles 1 2.5 -3\n"},
        {DENTS_NORMAL, {0, 0, 0}, "dents 0 0 0 noise 0.00276767\n"},  // noise cubed times the amount 2
        {BUMPY1_NORMAL, {1, 2.5, -3}, ""},
    };
    for (const Case& c : cases) {
        auto pattern = pattern_of(c.type, 2.0);
        EXPECT_EQ(debug_console_text([&] { perturbed(*pattern, c.point); }), c.expected) << c.type;
    }
    // Ripples: the point without a line end, then one line for each of the ten sources.
    auto ripples = pattern_of(RIPPLES_NORMAL, 2.0);
    const std::string text = debug_console_text([&] { perturbed(*ripples, {1, 2.5, -3}); });
    // Searching backwards from position 0 can match at the start of the text and nowhere else, so
    // this tests the prefix. The index values after it are left unchecked.
    EXPECT_EQ(text.rfind("ripples 1 2.5 -3 index ", 0), 0u) << text;
    int lines = 0;
    for (char ch : text) lines += ch == '\n';
    // Since the point's text has no line end of its own, it shares a line with the first source,
    // and the line ends add up to the number of waves without one extra.
    EXPECT_EQ(lines, NUMBER_OF_WAVES) << text;
}

}  // namespace
}  // namespace zorvex
