/*
 * Checks how a pigment turns a point in space into a colour, from the colour map lookup up to the
 * finished patterns. Two plain tests call the map functions directly. The fixture's tests mostly
 * build a pigment with pigment_of, set its fields, and read it through colour_at, which
 * post-processes the pigment before calling pigment_colour. That order matters, because
 * post-processing fills in missing maps and the checker's derived numbers from the fields as they
 * stand. Most tests are tables of cases run in a loop, with the case name printed on failure.
 */
#include "texture/pigment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "texture/noise.h"
#include "texture/pigment_colour.h"
#include "unit/texture/console_capture.h"
#include "unit/texture/test_pictures.h"

namespace zorvex {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double PI = std::numbers::pi;

// The components stand in the order red, green, blue, filter, so these all have filter 0.
const Colour BLACK{0, 0, 0, 0};
const Colour WHITE{1, 1, 1, 0};
const Colour RED{1, 0, 0, 0};
const Colour GREEN{0, 1, 0, 0};
const Colour BLUE{0, 0, 1, 0};

// Compares the four components one by one, so a failure shows which of them is off. A tolerance of
// 0.0 demands equal values, and a component that is not a number fails at any tolerance.
void expect_colour(const Colour& got, const Colour& want, double tolerance, const std::string& what)
{
    EXPECT_NEAR(got.red, want.red, tolerance) << what;
    EXPECT_NEAR(got.green, want.green, tolerance) << what;
    EXPECT_NEAR(got.blue, want.blue, tolerance) << what;
    EXPECT_NEAR(got.filter, want.filter, tolerance) << what;
}

std::string point_text(const Vector& p)
{
    // std::to_string writes six decimals, so 0.0005 shows as 0.000500, while 1e300 is written out
    // with all its digits.
    return "at " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
}

// Noise tables are built once per run, as the program does before rendering.
class PigmentTest : public testing::Test {
   protected:
    // googletest calls this before each TEST_F, so init_noise runs many times in one process and
    // has to bear that. The plain TESTs of the colour maps go without it.
    void SetUp() override { init_noise(); }

    // A post-processed pigment of the type; the black-white map makes the red component
    // of a value pattern's colour its value.
    static std::unique_ptr<Pigment> pigment_of(
        int type, std::shared_ptr<const Colour_Map> map = Default_Colour_Maps.Black_White)
    {
        // Post-processing is left to colour_at, so a test can still set frequency, phase, flags
        // and the rest on the result. Passing nullptr as the map leaves the choice of a built-in
        // map to post_process_pigment.
        auto pigment = create_pigment();
        pigment->pattern_type = type;
        pigment->colour_map = std::move(map);
        return pigment;
    }

    static Colour colour_at(Pigment& pigment, const Vector& point, Colour start = BLACK)
    {
        // Done on every call, since the checker's period and the whole phase are derived from
        // fields a test may have changed since the last one. Without it the lookup would work with
        // old numbers.
        post_process_pigment(&pigment);
        // The lookup starts from the caller's colour, which lets a test tell patterns that add to
        // it from those that replace it.
        Surface_Colour colour{start};
        pigment_colour(colour, pigment, point);
        return colour;
    }
};

// Calls colour_from_map on pigments that were never post-processed: the map, frequency and phase
// set below are all the lookup needs here.
TEST(ColourFromMap, InterpolatesBetweenEntriesAndHoldsTheEndsOutside)
{
    // The entries leave gaps at both ends, so 0.2 and 0.8 lie outside the map and must give the
    // nearest end colour, not an extrapolated one.
    const auto two = create_colour_map({{0.4, RED}, {0.6, BLUE}});
    const auto one = create_colour_map({{0.5, RED}});
    const auto filter = create_colour_map({{0.0, BLACK}, {1.0, {0, 0, 0, 1}}});
    // Out of order: the lookup keeps within the map all the same.
    const auto backwards = create_colour_map({{0.8, RED}, {0.2, BLUE}});
    const auto& grey = Default_Colour_Maps.Black_White;
    const auto& bozo = Default_Colour_Maps.Bozo;
    struct Case {
        const char* name;
        std::shared_ptr<const Colour_Map> map;
        double frequency, phase, value;
        Colour expected;
    };
    // The value is multiplied by the frequency, the phase is added, and the sum is wrapped with
    // the divisor 1.00001, not 1. So 1.25 becomes 0.24999, as does 0.75 with phase 0.5, while
    // 1.000005 is not wrapped and takes the last entry. A negative sum has 1 added: -0.25 becomes
    // 0.75. On a sharp edge the later colour wins: in the bozo map 0.39 is still plain white and
    // 0.4 is already green.
    const Case cases[] = {
        {"at the first entry", grey, 1, 0, 0.0, BLACK},
        {"between", grey, 1, 0, 0.25, {0.25, 0.25, 0.25, 0}},
        {"exactly 1 selects the last", grey, 1, 0, 1.0, WHITE},
        {"just past 1", grey, 1, 0, 1.000005, WHITE},
        {"past the divisor wraps", grey, 1, 0, 1.25, {0.24999, 0.24999, 0.24999, 0}},
        {"negative wraps upwards", grey, 1, 0, -0.25, {0.75, 0.75, 0.75, 0}},
        {"phase", grey, 1, 0.5, 0.75, {0.24999, 0.24999, 0.24999, 0}},
        {"frequency", grey, 2, 0, 0.375, {0.75, 0.75, 0.75, 0}},
        {"not a number: the last entry", grey, 1, 0, NaN, WHITE},
        {"infinite: the last entry", grey, 1, 0, INF, WHITE},
        {"infinite phase", grey, 1, INF, 0.5, WHITE},
        {"below the first entry", two, 1, 0, 0.2, RED},
        {"halfway", two, 1, 0, 0.5, {0.5, 0, 0.5, 0}},
        {"above the last entry", two, 1, 0, 0.8, BLUE},
        {"filter is interpolated", filter, 1, 0, 0.5, {0, 0, 0, 0.5}},
        {"one entry, below", one, 1, 0, 0.2, RED},
        {"one entry, above", one, 1, 0, 0.7, RED},
        {"one entry, not a number", one, 1, 0, NaN, RED},
        {"sharp edge: just below", bozo, 1, 0, 0.39, WHITE},
        {"sharp edge: on it", bozo, 1, 0, 0.4, GREEN},
        {"between equal colours", bozo, 1, 0, 0.5, GREEN},
        {"at the last value", bozo, 1, 0, 0.8, RED},
        {"backwards map, past its last value", backwards, 1, 0, 0.5, BLUE},
        {"backwards map, below both", backwards, 1, 0, 0.1, RED},
    };
    for (const Case& c : cases) {
        Pigment pigment;
        pigment.colour_map = c.map;
        pigment.frequency = c.frequency;
        pigment.phase = c.phase;
        // No case expects a 9, so a component left unwritten shows up. It also proves that the
        // lookup overwrites the colour and does not add to it.
        Colour colour{9, 9, 9, 9};
        colour_from_map(colour, pigment, c.value);
        expect_colour(colour, c.expected, 1e-12, c.name);
    }
    // A pigment without a map gives exact black, again overwriting what was there.
    Pigment without_map;
    Colour colour{9, 9, 9, 9};
    colour_from_map(colour, without_map, 0.5);
    expect_colour(colour, BLACK, 0.0, "no map");
}

TEST(DefaultColourMaps, HoldTheirColoursAndAreNeverOwned)
{
    struct Case {
        const char* name;
        // A reference, so that the use count read below is that of the default map's own pointer
        // and not of a copy held by the table.
        const std::shared_ptr<const Colour_Map>& map;
        double value;
        Colour expected;
    };
    const Case cases[] = {
        {"bozo", Default_Colour_Maps.Bozo, 0.7, BLUE},
        {"marble", Default_Colour_Maps.Marble, 0.45, {0.9, 0.44, 0.44, 0}},
        {"marble past its edge", Default_Colour_Maps.Marble, 0.95, BLACK},
        {"wood below", Default_Colour_Maps.Wood, 0.3, {0.666, 0.312, 0.2, 0}},
        {"wood above", Default_Colour_Maps.Wood, 0.7, {0.4, 0.1333, 0.066, 0}},
        {"agate", Default_Colour_Maps.Agate, 0.55, {0.9, 0.7, 0.45, 0}},
        {"agate's last", Default_Colour_Maps.Agate, 1.0, {0.6, 0.3, 0.0, 0}},
        {"mandel", Default_Colour_Maps.Mandel, 0.0135, {1, 0.5, 0.5, 0}},
        {"mandel below its edge", Default_Colour_Maps.Mandel, 0.0005, BLACK},
        {"radial", Default_Colour_Maps.Radial, 0.1665, {0.5, 1, 0.5, 0}},
    };
    for (const Case& c : cases) {
        // This function gets just the map and a value, so no frequency, phase or wrapping comes
        // into these results.
        expect_colour(interpolated_colour(*c.map, c.value), c.expected, 1e-12, c.name);
        // A count of 0 on a pointer that was just dereferenced means it points at a map without a
        // control block. Pigments can share such a map without any of them ever deleting it.
        EXPECT_EQ(c.map.use_count(), 0) << c.name;
    }
}

TEST_F(PigmentTest, ValuePatternsWithoutNoise)
{
    // The gradient matters to the gradient pattern and the iterations to mandel; the other rows
    // leave them at zero.
    struct Case {
        const char* name;
        int type;
        Vector point;
        double expected;
        Vector gradient;
        int iterations;
    };
    // Gradient adds the absolute coordinates of the chosen axes and wraps by exactly 1: 0.75 + 0.5
    // gives 0.25, but a sum of exactly 1 stays 1. Radial grows by a quarter per quarter turn;
    // towards -z it reaches 1.25, which the map lookup wraps to 0.24999. Leopard squares the mean
    // of the three sines, so a single sine of 1 gives 1/9. Marble and wood give twice the distance
    // from x, or from the radius about z, to the nearest whole number: 0.1 gives 0.2.
    const Case cases[] = {
        {"gradient x", GRADIENT_PATTERN, {0.25, 7, 7}, 0.25, {1, 0, 0}, 0},
        {"gradient x mirrored at 0", GRADIENT_PATTERN, {-0.25, 7, 7}, 0.25, {1, 0, 0}, 0},
        {"gradient: only zero or not counts", GRADIENT_PATTERN, {0.25, 7, 7}, 0.25, {-3, 0, 0}, 0},
        {"gradient x and y", GRADIENT_PATTERN, {0.25, 0.5, 9}, 0.75, {1, 1, 0}, 0},
        {"gradient sum past 1", GRADIENT_PATTERN, {0.75, 0.5, 0}, 0.25, {1, 1, 0}, 0},
        {"gradient sum of exactly 1", GRADIENT_PATTERN, {0.5, 0.5, 0}, 1.0, {1, 1, 1}, 0},
        {"gradient z", GRADIENT_PATTERN, {5, 5, -2.75}, 0.75, {0, 0, 1}, 0},
        {"gradient of zero length", GRADIENT_PATTERN, {0.3, 0.6, 0.9}, 0.0, {0, 0, 0}, 0},
        {"onion", ONION_PATTERN, {0, 0, 2.5}, 0.5, {}, 0},
        {"onion on a whole radius", ONION_PATTERN, {1, 2, 2}, 0.0, {}, 0},
        {"onion", ONION_PATTERN, {0, 0, -1.25}, 0.25, {}, 0},
        {"radial on the y axis", RADIAL_PATTERN, {0, 5, 0}, 0.25, {}, 0},
        {"radial near the y axis", RADIAL_PATTERN, {0.0005, 3, -0.0005}, 0.25, {}, 0},
        {"radial towards +z", RADIAL_PATTERN, {0, 0, 1}, 0.75, {}, 0},
        {"radial towards -x", RADIAL_PATTERN, {-1, 0, 0}, 0.5, {}, 0},
        {"radial towards +x", RADIAL_PATTERN, {1, 0, 0}, 1.0, {}, 0},
        {"radial towards -z wraps", RADIAL_PATTERN, {0, 0, -1}, 0.24999, {}, 0},
        {"leopard at the origin", LEOPARD_PATTERN, {0, 0, 0}, 0.0, {}, 0},
        {"leopard at its peak", LEOPARD_PATTERN, {PI / 2, PI / 2, PI / 2}, 1.0, {}, 0},
        {"leopard", LEOPARD_PATTERN, {PI / 2, 0, 0}, 1.0 / 9.0, {}, 0},
        {"leopard", LEOPARD_PATTERN, {-PI / 2, PI / 2, 0}, 0.0, {}, 0},
        {"mandel never escapes", MANDEL_PATTERN, {0, 0, 0}, 1.0, {}, 10},
        {"mandel cycles", MANDEL_PATTERN, {-1, 0, 5}, 1.0, {}, 10},
        {"mandel escapes at once", MANDEL_PATTERN, {3, 0, 0}, 0.0, {}, 10},
        {"mandel: 4 is not outside", MANDEL_PATTERN, {1, 0, 0}, 0.1, {}, 10},
        {"mandel", MANDEL_PATTERN, {0.5, 0, 0}, 0.3, {}, 10},
        {"mandel without iterations", MANDEL_PATTERN, {0, 0, 0}, 0.0, {}, 0},
        {"mandel with negative iterations", MANDEL_PATTERN, {0, 0, 0}, 0.0, {}, -3},
        {"marble without turbulence", MARBLE_PATTERN, {0.25, 9, 9}, 0.5, {}, 0},
        {"marble", MARBLE_PATTERN, {0.1, 0, 0}, 0.2, {}, 0},
        {"marble", MARBLE_PATTERN, {-0.25, 0, 0}, 0.5, {}, 0},
        {"marble on a whole number", MARBLE_PATTERN, {1, 0, 0}, 0.0, {}, 0},
        {"wood rings about z", WOOD_PATTERN, {0.25, 0, 0}, 0.5, {}, 0},
        {"wood", WOOD_PATTERN, {0, -0.125, 3}, 0.25, {}, 0},
        {"wood half way out", WOOD_PATTERN, {0.3, 0.4, 7}, 1.0, {}, 0},
    };
    // Mandel's expected value is the number of steps survived over the iterations. From 0.5 the
    // steps 0.75, 1.0625 and about 1.63 stay inside and about 3.15 escapes, so 3 of 10 gives 0.3.
    // From 1 the first step is 2, whose square 4 still counts as inside, and the next is 5, so
    // 0.1.
    for (const Case& c : cases) {
        auto pigment = pigment_of(c.type);
        pigment->gradient = c.gradient;
        pigment->iterations = c.iterations;
        const Colour colour = colour_at(*pigment, c.point);
        EXPECT_NEAR(colour.red, c.expected, 1e-12) << c.name << " " << point_text(c.point);
        // Both components come from the same grey, so they must be equal to the last bit; a
        // difference would mean that some other map was used.
        EXPECT_EQ(colour.red, colour.blue) << c.name;
    }
}

// Values worked out from the noise formulas at lattice points, where only the low corner
// of the cell counts, and at the turbulated points these lead to.
TEST_F(PigmentTest, NoisePatterns)
{
    struct Case {
        const char* name;
        int type;
        Vector point;
        double turbulence;
        double expected;
    };
    // Bozo and spotted agree at the origin because pigment_of gives both the black-white map;
    // their built-in maps differ. The marble and wood rows with turbulence would give 0 and 0.5
    // without it.
    const Case cases[] = {
        {"bozo", BOZO_PATTERN, {0, 0, 0}, 0, 0.11143663691157396},
        {"spotted", SPOTTED_PATTERN, {0, 0, 0}, 0, 0.11143663691157396},
        {"granite", GRANITE_PATTERN, {0, 0, 0}, 0, 0.76498412108033886},
        {"agate", AGATE_PATTERN, {0, 0, 0}, 0, 0.99071504972444535},
        {"agate", AGATE_PATTERN, {0, 0, 1}, 0, 0.26849993441225428},
        // Below -10000 lattice coordinates are truncated, not floored.
        {"bozo below -10000", BOZO_PATTERN, {-20000.25, 0.5, 0.5}, 0, 0.74622553788052182},
        {"bozo above -10000", BOZO_PATTERN, {-9999.75, 0.5, 0.5}, 0, 0.39314726863508054},
        {"bozo with turbulence", BOZO_PATTERN, {0, 0, 0}, 0.5, 0.26329182261928441},
        {"marble with turbulence", MARBLE_PATTERN, {0, 0, 0}, 0.5, 0.21939087891966122},
        {"wood with turbulence", WOOD_PATTERN, {0.25, 0, 0}, 0.5, 0.21805959691813093},
    };
    for (const Case& c : cases) {
        auto pigment = pigment_of(c.type);
        // The strength per axis and the flag are set together; rows with 0 leave both as
        // create_pigment made them.
        if (c.turbulence != 0.0) {
            pigment->turbulence = {c.turbulence, c.turbulence, c.turbulence};
            pigment->pattern_flags |= TURBULENCE_FLAG;
        }
        EXPECT_NEAR(colour_at(*pigment, c.point).red, c.expected, 1e-12)
            << c.name << " " << point_text(c.point);
    }
}

TEST_F(PigmentTest, CheckerCountsCellsThroughItsColourList)
{
    // The entry values are whole numbers counting the colours, not fractions from 0 to 1 as in the
    // other maps.
    const auto two = create_colour_map({{0, BLUE}, {1, GREEN}});
    const auto three = create_colour_map({{0, RED}, {1, GREEN}, {2, BLUE}});
    struct Case {
        const char* name;
        std::shared_ptr<const Colour_Map> map;
        double frequency, phase;
        Vector point;
        Colour expected;
    };
    // The colour follows the sum of the three cell numbers and the whole phase, modulo the number
    // of colours. With three colours, (1.5, 1.5, 0.5) gives 1 + 1 + 0 = 2, blue, and (1.5, 1.5,
    // 1.5) gives 3, red again. Points are shifted slightly upwards first, so -0.0005 still belongs
    // to cell 0 and rounding on a face at 0 does not flip the colour. A phase beyond int is held
    // at the int limits: 2147483647 is odd and gives green, -2147483648 is even and gives blue.
    const Case cases[] = {
        {"the cell at the origin", two, 1, 0, {0.5, 0.5, 0.5}, BLUE},
        {"next along x", two, 1, 0, {1.5, 0.5, 0.5}, GREEN},
        {"behind the origin", two, 1, 0, {-0.5, 0.5, 0.5}, GREEN},
        {"diagonal", two, 1, 0, {1.5, 1.5, 0.5}, BLUE},
        {"shifted into the cell", two, 1, 0, {-0.0005, 0.5, 0.5}, BLUE},
        {"far away", two, 1, 0, {1e300, 0.5, 0.5}, BLUE},
        {"phase", two, 1, 1, {0.5, 0.5, 0.5}, GREEN},
        {"phase beyond int: the largest int", two, 1, 1e300, {0.5, 0.5, 0.5}, GREEN},
        {"phase beyond -int: the smallest", two, 1, -1e300, {0.5, 0.5, 0.5}, BLUE},
        {"phase not a number: 0", two, 1, NaN, {0.5, 0.5, 0.5}, BLUE},
        {"three colours", three, 1, 0, {2.5, 0.5, 0.5}, BLUE},
        {"three colours repeat", three, 1, 0, {3.5, 0.5, 0.5}, RED},
        {"three colours", three, 1, 0, {1.5, 1.5, 0.5}, BLUE},
        {"three colours", three, 1, 0, {1.5, 1.5, 1.5}, RED},
        // Where count / frequency gives no whole number of at least 1, n is 1.
        {"frequency 0", two, 0, 0, {1.5, 0.5, 0.5}, BLUE},
        {"frequency above the count", two, 3, 0, {1.5, 0.5, 0.5}, BLUE},
        {"n = 1 with frequency 3", two, 3, 0, {0.9985, 0.5, 0.5}, GREEN},
        {"negative frequency", two, -1, 0, {0.9985, 0.5, 0.5}, BLUE},  // signed_floor(-1) = -2
        {"frequency too small for int", two, 1e-300, 0, {0.9985, 0.5, 0.5}, BLUE},
        {"frequency not a number: the last entry", two, NaN, 0, {0.5, 0.5, 0.5}, GREEN},
        {"infinite frequency: the last entry", two, INF, 0, {0.5, 0.5, 0.5}, GREEN},
    };
    for (const Case& c : cases) {
        auto pigment = pigment_of(CHECKER_PATTERN, c.map);
        pigment->frequency = c.frequency;
        pigment->phase = c.phase;
        // The colours are picked from the list and not blended, hence the tolerance of 0.
        expect_colour(colour_at(*pigment, c.point), c.expected, 0.0, c.name);
    }
    // The colour is added to what the caller passed.
    auto pigment = pigment_of(CHECKER_PATTERN, two);
    expect_colour(colour_at(*pigment, {1.5, 0.5, 0.5}, {0.25, 0, 0, 0.5}), {0.25, 1, 0, 0.5}, 0.0, "added");
}

TEST_F(PigmentTest, HexagonTilesTheXZPlane)
{
    const auto colours = create_colour_map({{0, BLUE}, {1, GREEN}, {2, RED}});
    struct Case {
        const char* name;
        Vector point;
        double phase;
        Colour expected;
    };
    // Columns are half a unit wide in x and repeat after six, so x = 0.75 is column 1 and 2.75 is
    // column 5. The row is the whole part of zs. Columns 1 and 4 hold the slanted sides, so there
    // the place within the cell decides too: in row 0, z = 0.2 is blue and z = 0.8 is red. Height
    // does not count. A negative phase leaves the origin blue and does not step back to red.
    const Case cases[] = {
        {"origin", {0, 0, 0}, 0, BLUE},
        {"column 2", {1.25, 0, 0}, 0, RED},
        {"mirrored in x", {-1.25, 5, 0}, 0, RED},
        {"column 0, row 1", {0, 0, 1}, 0, GREEN},
        {"negative z is folded", {0, 0, -1}, 0, RED},
        {"x repeats every 3", {3, 0, 0}, 0, BLUE},
        {"column 1 below the diagonal", {0.75, 0, 0.2}, 0, BLUE},
        {"column 1 above the diagonal", {0.75, 0, 0.8}, 0, RED},
        {"column 4 below the diagonal", {2.25, 0, 0.2}, 0, BLUE},
        {"column 4 above the diagonal", {2.25, 0, 0.8}, 0, RED},
        {"column 1, row 1", {0.75, 0, 1.2}, 0, RED},
        {"on the column edge", {0.5, 0, 1.2}, 0, GREEN},
        // Rows further up: z = zs times sqrt(3)/2 for the hexagon coordinate zs.
        {"column 1, row 2 below", {0.75, 0, 1.9052559}, 0, GREEN},  // zs 2.2
        {"column 1, row 3 above", {0.75, 0, 3.2908965}, 0, RED},    // zs 3.8
        {"column 1, row 4 below", {0.75, 0, 3.6373067}, 0, RED},    // zs 4.2
        {"column 1, row 4 above", {0.75, 0, 4.1569219}, 0, GREEN},  // zs 4.8
        {"column 1, row 5 below", {0.75, 0, 4.5033321}, 0, GREEN},  // zs 5.2
        {"column 1, row 5 above", {0.75, 0, 5.0229473}, 0, BLUE},   // zs 5.8
        {"column 2, row 2", {1.25, 0, 2.1650635}, 0, BLUE},         // zs 2.5
        {"column 2, row 4", {1.25, 0, 3.6373067}, 0, GREEN},        // zs 4.2
        {"column 5, row 3", {2.75, 0, 3.0310889}, 0, RED},          // zs 3.5
        {"column 5, row 5", {2.75, 0, 4.5033321}, 0, BLUE},         // zs 5.2
        {"phase", {0, 0, 0}, 1, GREEN},
        {"phase truncated", {0, 0, 0}, 2.7, RED},
        {"negative phase", {0, 0, 0}, -1, BLUE},
        {"phase beyond int: 2147483647 mod 3 is 1", {0, 0, 0}, 1e300, GREEN},
    };
    for (const Case& c : cases) {
        auto pigment = pigment_of(HEXAGON_PATTERN, colours);
        pigment->phase = c.phase;
        expect_colour(colour_at(*pigment, c.point), c.expected, 0.0, c.name);
    }
}

TEST_F(PigmentTest, Painted2ReplacesTheColourByCellParityInXAndZ)
{
    // This grey is in none of the expected colours, so adding to it instead of replacing it would
    // fail each case.
    const Colour start{0.3, 0.3, 0.3, 0.3};
    const Colour light{0.1, 0.1, 0.1, 0};  // the black-white map at 0.1
    const Colour dark{0.9, 0.9, 0.9, 0};   // and at 0.9
    struct Case {
        const char* name;
        Vector point;
        bool odd;
    };
    // Odd or even is the parity of the x cell plus the z cell. A whole negative number goes one
    // cell further down, so -1 is cell -2 and even. Far coordinates are held at the int limits;
    // with both at 2147483647 the sum no longer fits an int, yet odd plus odd must still come out
    // even.
    const Case cases[] = {
        {"origin cell", {0.5, 7, 0.5}, false},
        {"next in x", {1.5, 0, 0.5}, true},
        {"next in z", {0.5, 0, -0.5}, true},
        {"-1 floors to -2", {-1.0, 0, 0.5}, false},
        {"far: the largest int", {1e300, 0, 0.5}, true},
        {"far below: the smallest int", {-1e300, 0, 0.5}, false},
        {"both far: no overflow", {1e300, 0, 1e300}, false},
    };
    for (const Case& c : cases) {
        // Post-processing gives this pattern no map, so nullptr stays and the two fixed colours,
        // white and green, are used. With a map, odd cells look up 0.1 and even cells 0.9.
        auto plain = pigment_of(PAINTED2_PATTERN, nullptr);
        expect_colour(colour_at(*plain, c.point, start), c.odd ? WHITE : GREEN, 0.0, c.name);
        auto mapped = pigment_of(PAINTED2_PATTERN);
        expect_colour(colour_at(*mapped, c.point, start), c.odd ? light : dark, 1e-12, c.name);
    }
}

TEST_F(PigmentTest, SolidNoneImageAndVectorNoiseColours)
{
    const Colour start{0.1, 0.1, 0.1, 0.1};
    auto solid = pigment_of(COLOUR_PATTERN, nullptr);
    solid->colour = Colour{0.2, 0.4, 0.6, 0.5};
    // A solid colour is the same at every point, so turbulence and a transform have no meaning for
    // it. Both are given here to show that they are gone once the pigment has been transformed and
    // read.
    solid->turbulence = {1, 1, 1};
    solid->pattern_flags |= TURBULENCE_FLAG;
    Transform doubling;
    compute_scaling_transform(doubling, {2, 2, 2});
    transform_pigment(solid.get(), doubling);
    expect_colour(colour_at(*solid, {3, 1, 2}, start), {0.3, 0.5, 0.7, 0.6}, 1e-15, "solid colour is added");
    EXPECT_EQ(solid->transform, nullptr);
    EXPECT_EQ(solid->turbulence.x, 0.0);

    auto none = pigment_of(NO_PATTERN, nullptr);
    // Without the flag, post-processing would turn this into a solid black, which is added and
    // would leave the start colour as it was. With it the missing pattern reaches pigment_colour,
    // which overwrites the start with black.
    none->pattern_flags |= POST_PROCESSED_FLAG;  // left without a type
    expect_colour(colour_at(*none, {1, 2, 3}, start), BLACK, 0.0, "no pattern: black");

    auto image = pigment_of(IMAGE_MAP_PATTERN, nullptr);
    // All pixels are alike, so it does not matter which one a point hits.
    image->picture = true_colour_picture(2, 2, [](int, int) { return Test_Rgb{10, 20, 30}; });
    // Stops the picture from repeating, so x = 1.5 lies outside it. There every component, the
    // filter included, becomes 1 whatever the start was.
    image->picture->once = 1;
    expect_colour(colour_at(*image, {1.5, 0.5, 0}, start), {1, 1, 1, 1}, 0.0, "outside the picture");
    expect_colour(colour_at(*image, {0.5, 0.5, 0}, start),
                  {0.1 + 10 / 255.0, 0.1 + 20 / 255.0, 0.1 + 30 / 255.0, 0.1}, 1e-15,
                  "the picture's colour is added");

    // dnoise at the origin: half the first, fifth and ninth values of the corner's run.
    auto painted = pigment_of(PAINTED1_PATTERN, nullptr);
    // The noise is added to red, green and blue without clamping, so red ends below 0; the filter
    // keeps its start value.
    expect_colour(colour_at(*painted, {0, 0, 0}, start),
                  {0.1 - 0.38856336308842604, 0.1 - 0.011833371480888089, 0.1 - 0.49098191805905239, 0.1},
                  1e-15, "painted1");

    // Numbers without a pattern leave the caller's colour untouched, even though a map is set.
    for (int unknown : {13, 16, 20}) {
        auto pigment = pigment_of(unknown);
        expect_colour(colour_at(*pigment, {1, 2, 3}, start), start, 0.0,
                      "unknown type " + std::to_string(unknown));
    }
}

TEST_F(PigmentTest, ThePatternTransformMovesThePoint)
{
    auto pigment = pigment_of(GRADIENT_PATTERN);
    pigment->gradient = {1, 0, 0};
    Transform t;
    compute_scaling_transform(t, {4, 1, 1});
    transform_pigment(pigment.get(), t);
    // The point goes through the inverse of the transform: scaling the pattern by 4 takes x = 1
    // back to 0.25, which is the gradient's value there.
    EXPECT_NEAR(colour_at(*pigment, {1, 0, 0}).red, 0.25, 1e-15);
}

// Every pattern, with and without turbulence and with extreme settings, at points far
// out, below the lattice shift and not numbers at all: never anything but a finite
// colour; beyond 1e17 the same colour as at 1e17, and a coordinate that is not a number
// counts as 0.
TEST_F(PigmentTest, EveryPatternStaysFiniteEverywhere)
{
    struct Settings {
        const char* name;
        double turbulence, omega, lambda, frequency, phase;
        int octaves;
    };
    // The columns are turbulence, omega, lambda, frequency, phase and octaves. A loop that really
    // ran 1000000000 octaves would stall the test, so that row also needs the octaves to be
    // limited. The -5 covers a negative count.
    const Settings settings[] = {
        {"plain", 0, 0.5, 2, 1, 0, 6},
        {"turbulent", 0.5, 0.5, 2, 1, 0, 6},
        {"wild turbulence", 1e300, 1e300, 1e300, 1e300, -1e300, 1000000000},
        {"not numbers", NaN, NaN, NaN, NaN, NaN, -5},
        {"infinite", INF, INF, INF, INF, INF, 10},
        {"zero frequency", 0, 0.5, 2, 0, 0, 6},
    };
    const Vector points[] = {{1e300, 0.3, 0.7}, {-1e300, 0.3, -1e300},   {INF, -INF, 0.5},
                             {NaN, NaN, NaN},   {-20000.3, -10000, 0.5}, {1e17, -1e17, 1e17},
                             {0.5, 0.5, 0.5}};
    const auto three = create_colour_map({{0, RED}, {1, GREEN}, {2, BLUE}});
    // Runs over the numbers without a pattern as well, such as 13, 16 and 20.
    for (int type = 0; type <= 20; type++) {
        for (const Settings& s : settings) {
            // Checker and hexagon have no built-in map, so they get one here; the other types
            // start without and take their default where there is one.
            auto pigment =
                pigment_of(type, (type == CHECKER_PATTERN || type == HEXAGON_PATTERN) ? three : nullptr);
            pigment->colour = Colour{0.2, 0.4, 0.6, 0.5};
            // The indices run from 0 to 5, one pixel for each palette entry: column 2 of row 1
            // holds 2 + 3 = 5. Bilinear interpolation then makes the lookup use neighbouring
            // pixels too, at the picture's edges as well.
            pigment->picture = palette_picture(3, 2, 6, [](int column, int row) { return column + 3 * row; });
            pigment->picture->interpolation = BILINEAR_INTERPOLATION;
            pigment->iterations = 10;
            pigment->gradient = {1, 1, 1};
            pigment->agate_turb = s.turbulence;
            pigment->turbulence = {s.turbulence, s.turbulence, s.turbulence};
            // NaN != 0.0 is true, so the row of NaN settings is turbulent too; the same comparison
            // keeps it out of the check against 1e17 below.
            if (s.turbulence != 0.0) pigment->pattern_flags |= TURBULENCE_FLAG;
            pigment->omega = s.omega;
            pigment->lambda = s.lambda;
            pigment->frequency = s.frequency;
            pigment->phase = s.phase;
            pigment->octaves = s.octaves;
            for (const Vector& p : points) {
                const Colour c = colour_at(*pigment, p);
                const std::string what =
                    std::string(s.name) + " type " + std::to_string(type) + " " + point_text(p);
                EXPECT_TRUE(std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) &&
                            std::isfinite(c.filter))
                    << what;
            }
            // Holds for the plain and the zero frequency rows. The far point should be read as
            // (1e17, -1e17, 0), so the two colours must match exactly.
            if (s.turbulence == 0.0) {
                const Colour far = colour_at(*pigment, {1e300, -INF, NaN});
                const Colour limit = colour_at(*pigment, {1e17, -1e17, 0});
                expect_colour(
                    far, limit, 0.0,
                    std::string(s.name) + " beyond 1e17 and not a number, type " + std::to_string(type));
            }
        }
    }
}

TEST_F(PigmentTest, PostProcessing)
{
    // A null pigment is reported through the error text; on success error is null.
    Post_Process_Report report = post_process_pigment(nullptr);
    EXPECT_STREQ(report.error, "Missing pigment");

    // No pattern: a black solid colour, reported once.
    auto untyped = create_pigment();
    report = post_process_pigment(untyped.get());
    EXPECT_EQ(report.error, nullptr);
    EXPECT_EQ(report.untyped_pigments, 1);
    EXPECT_EQ(untyped->pattern_type, COLOUR_PATTERN);
    // ASSERT ends the test here if no colour was set, since the next check dereferences the
    // optional.
    ASSERT_TRUE(untyped->colour.has_value());
    expect_colour(*untyped->colour, BLACK, 0.0, "made black");
    EXPECT_TRUE(untyped->pattern_flags & POST_PROCESSED_FLAG);
    // The second pass finds a solid colour already marked as processed, so the pigment is not
    // counted again.
    EXPECT_EQ(post_process_pigment(untyped.get()).untyped_pigments, 0);

    // Each patterned type without a map gets its built-in one; the others keep none.
    struct Case {
        int type;
        // A raw pointer is enough: the check is that the pigment holds the very same built-in map,
        // not one with equal entries.
        const Colour_Map* map;
    };
    const Case cases[] = {
        {BOZO_PATTERN, Default_Colour_Maps.Bozo.get()},
        {MARBLE_PATTERN, Default_Colour_Maps.Marble.get()},
        {WOOD_PATTERN, Default_Colour_Maps.Wood.get()},
        {SPOTTED_PATTERN, Default_Colour_Maps.Black_White.get()},
        {GRANITE_PATTERN, Default_Colour_Maps.Black_White.get()},
        {GRADIENT_PATTERN, Default_Colour_Maps.Black_White.get()},
        {ONION_PATTERN, Default_Colour_Maps.Black_White.get()},
        {LEOPARD_PATTERN, Default_Colour_Maps.Black_White.get()},
        {AGATE_PATTERN, Default_Colour_Maps.Agate.get()},
        {MANDEL_PATTERN, Default_Colour_Maps.Mandel.get()},
        {RADIAL_PATTERN, Default_Colour_Maps.Radial.get()},
        {COLOUR_PATTERN, nullptr},
        {CHECKER_PATTERN, nullptr},
        {IMAGE_MAP_PATTERN, nullptr},
        {PAINTED1_PATTERN, nullptr},
        {PAINTED2_PATTERN, nullptr},
        {HEXAGON_PATTERN, nullptr},
    };
    for (const Case& c : cases) {
        auto pigment = pigment_of(c.type, nullptr);
        EXPECT_EQ(post_process_pigment(pigment.get()).untyped_pigments, 0);
        EXPECT_EQ(pigment->colour_map.get(), c.map) << "type " << c.type;
    }
    const auto own = create_colour_map({{0, RED}});
    auto bozo = pigment_of(BOZO_PATTERN, own);
    post_process_pigment(bozo.get());
    // Compares the pointers, so the pigment must keep the caller's map itself and not a copy.
    EXPECT_EQ(bozo->colour_map, own);

    // Once marked, the type and map are left alone.
    auto marked = pigment_of(NO_PATTERN, nullptr);
    marked->pattern_flags |= POST_PROCESSED_FLAG;
    EXPECT_EQ(post_process_pigment(marked.get()).untyped_pigments, 0);
    EXPECT_EQ(marked->pattern_type, NO_PATTERN);

    // The checker's n: (int)(count / frequency), or 1 where that is no int of at least 1.
    struct Period_Case {
        double frequency;
        int period;
    };
    // With two colours, 2 / 0.7 is 2.86 and is cut to 2, while 2 / 3 is cut to 0 and so becomes 1.
    // 2 / 1e-9 falls just short of 2000000000 in double arithmetic and still fits an int; 2 /
    // 1e-10 does not, so it gives 1.
    const Period_Case periods[] = {{1, 2},  {0.7, 2},           {0.5, 4},   {3, 1},      {0, 1},
                                   {-1, 1}, {1e-9, 1999999999}, {1e-10, 1}, {1e-300, 1}, {NaN, 1},
                                   {INF, 1}};
    for (const Period_Case& c : periods) {
        auto pigment = pigment_of(CHECKER_PATTERN, create_colour_map({{0, BLUE}, {1, GREEN}}));
        pigment->frequency = c.frequency;
        post_process_pigment(pigment.get());
        EXPECT_EQ(pigment->checker_period, c.period) << "frequency " << c.frequency;
    }

    // The checker's period and the whole phase are worked out anew on every call.
    auto checker = pigment_of(CHECKER_PATTERN, create_colour_map({{0, BLUE}, {1, GREEN}}));
    post_process_pigment(checker.get());
    EXPECT_EQ(checker->checker_period, 2);
    EXPECT_EQ(checker->whole_phase, 0);
    // Copied after post-processing, so the numbers derived for the original, 2 and 0, must not
    // survive the changes below: 2 / 0.5 gives 4, and -2.5 is cut towards zero to -2, not floored
    // to -3.
    auto copy = copy_pigment(checker.get());
    copy->frequency = 0.5;
    copy->phase = -2.5;
    post_process_pigment(copy.get());
    EXPECT_EQ(copy->checker_period, 4);
    EXPECT_EQ(copy->whole_phase, -2);
}

TEST_F(PigmentTest, DebugLinesOfThePaintedPatterns)
{
    auto painted1 = pigment_of(PAINTED1_PATTERN, nullptr);
    auto painted2 = pigment_of(PAINTED2_PATTERN, nullptr);
    // debug_console_text runs the lambda and returns what it wrote to the debug console. Each
    // painted pattern writes one line with the point, painted2 under the name checker, while bozo
    // writes nothing.
    EXPECT_EQ(debug_console_text([&] { colour_at(*painted1, {1, 2.5, -3}); }), "painted1 1 2.5 -3\n");
    EXPECT_EQ(debug_console_text([&] { colour_at(*painted2, {1, 2.5, -3}); }), "checker 1 2.5 -3\n");
    // The temporary pigment lives until the end of the full expression, so the reference passed to
    // colour_at stays valid throughout the call.
    EXPECT_EQ(debug_console_text([&] { colour_at(*pigment_of(BOZO_PATTERN), {1, 2.5, -3}); }), "");
}

}  // namespace
}  // namespace zorvex
