/*
 * Checks the CRC, the random numbers, the lattice tables and the functions that read them against
 * values worked out apart from the code under test. The tests of tables and noise run on a fixture
 * that rebuilds the global Noise for each test, while the CRC, generator and triangle wave tests
 * need no set-up. The checks build on one another: CRC values give RTable, random draws give the
 * hash table and wave frequencies, and both tables together give noise and dnoise, which
 * turbulence then sums. Exact comparisons are used where the expected expression repeats the same
 * floating-point steps, and tolerances elsewhere.
 */
#include "texture/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "base/statistics.h"

namespace zorvex {
namespace {

class NoiseTest : public testing::Test {
   protected:
    void SetUp() override
    {
        init_noise();
        // Cleared after init_noise so that any noise calls made while the tables are built stay
        // out of the counts a test reads.
        Statistics = Statistics_Record{};
    }
};

// CRC-16 (reflected 0xA001) computed bit by bit, without a table.
unsigned bitwise_crc16(const unsigned char* bytes, std::size_t length)
{
    // Starts from 0, which is why an empty input gives 0 and a single byte gives exactly the table
    // entry with that byte as its index.
    unsigned crc = 0;
    for (std::size_t i = 0; i < length; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

TEST(Crc16, MatchesTheBitwiseDefinition)
{
    const unsigned char check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc16(check, sizeof check), 0xBB3D);  // the usual check value of this CRC
    EXPECT_EQ(crc16(check, 0), 0);
    for (unsigned i = 0; i < 256; i++) {
        const unsigned char byte = static_cast<unsigned char>(i);
        EXPECT_EQ(CRC16_Table[i], bitwise_crc16(&byte, 1)) << "entry " << i;
    }
}

// Worked out by hand: state = state x 22695477 + 1 modulo 2^32, value = bits 16 to 30.
TEST(RandomNumbers, FollowTheRecurrenceFromTheSeed)
{
    struct Case {
        std::uint32_t seed;
        int values[3];
        std::uint32_t states[3];
    };
    // From seed 0 the second state is 22695478, and 22695478 / 65536 = 346.3 gives 346. The third
    // has bit 31 set: 2156045615 / 65536 = 32898.6, less 32768 for the dropped bit, gives 130.
    const Case cases[] = {
        {0, {0, 346, 130}, {1u, 22695478u, 2156045615u}},
        {12345, {15301, 24996, 10921}, {1002789326u, 3785644967u, 2863258516u}},
    };
    for (const Case& c : cases) {
        Random_Generator generator;
        seed_random(generator, c.seed);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(random_number(generator), c.values[i]) << "seed " << c.seed << " draw " << i + 1;
            EXPECT_EQ(generator.state, c.states[i]) << "seed " << c.seed << " draw " << i + 1;
        }
    }
}

TEST_F(NoiseTest, HashTableIsTheSeededPermutation)
{
    EXPECT_EQ(Noise.Hash_Table[0], 376);
    EXPECT_EQ(Noise.Hash_Table[4], 868);
    // A copy, so sorting does not disturb the table in Noise. Once sorted, entry i must equal i,
    // which rules out both duplicates and gaps.
    auto sorted = Noise.Hash_Table;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < HASH_TABLE_SIZE; i++) ASSERT_EQ(sorted[i], i);
    // The shuffle, the frequencies and nothing else drew numbers: the state after 4106 draws.
    EXPECT_EQ(Noise.Random_After_Init.state, 4196898094u);
}

TEST_F(NoiseTest, RTableComesFromTheCrcOfThreeEqualDoubles)
{
    EXPECT_EQ(Noise.RTable[0], -1.0);
    EXPECT_NEAR(Noise.RTable[1], -0.2084229801, 1e-10);
    EXPECT_NEAR(Noise.RTable[2], -0.33253986419470516, 1e-15);
    EXPECT_NEAR(Noise.RTable[266], -0.75707637140459294, 1e-15);
    // The 24 bytes are the double i x 0.12345 three times over, lowest byte first. The CRC range 0
    // to 65535 is stretched over -1 to 1, so entry 0, whose bytes are all zero, has CRC 0 and
    // becomes -1.
    for (int i = 0; i < RTABLE_SIZE; i++) {
        unsigned char bytes[24];
        const auto bits = std::bit_cast<std::uint64_t>(i * 0.12345);
        for (int b = 0; b < 24; b++) bytes[b] = static_cast<unsigned char>(bits >> (8 * (b % 8)));
        EXPECT_EQ(Noise.RTable[i], bitwise_crc16(bytes, 24) * 2.0 / 65535.0 - 1.0) << "entry " << i;
    }
}

TEST_F(NoiseTest, WavesAndSineTable)
{
    EXPECT_NEAR(Noise.Wave_Frequencies[0], 0.9666637165, 1e-10);
    // Draws 4097 to 4106 after the seed.
    const int draws[NUMBER_OF_WAVES] = {31347, 21459, 19628, 807, 6638, 206, 2152, 16993, 12964, 31271};
    // A draw from 0 to 32767 becomes a frequency from 0.01 to 1.01, so no wave stands still: 31347
    // / 32767 + 0.01 = 0.96666. The sources are directions of length 1.
    for (int j = 0; j < NUMBER_OF_WAVES; j++) {
        EXPECT_EQ(Noise.Wave_Frequencies[j], draws[j] * (1.0 / 32767.0) + 0.01) << j;
        EXPECT_NEAR(length(Noise.Wave_Sources[j]), 1.0, 1e-12) << j;
    }
    // dnoise(0, 0, 0) normalised.
    EXPECT_NEAR(Noise.Wave_Sources[0].x, -0.62046386367836814, 1e-15);
    EXPECT_NEAR(Noise.Wave_Sources[0].y, -0.018895706818613169, 1e-15);
    EXPECT_NEAR(Noise.Wave_Sources[0].z, -0.78400736357073608, 1e-15);
    // One full period takes 1000 entries, so 250, 500 and 750 are the quarter, half and
    // three-quarter turns.
    EXPECT_EQ(Noise.Sine_Table[0], 0.0);
    EXPECT_NEAR(Noise.Sine_Table[250], 1.0, 1e-12);
    EXPECT_NEAR(Noise.Sine_Table[500], 0.0, 1e-11);
    EXPECT_NEAR(Noise.Sine_Table[750], -1.0, 1e-12);
}

TEST_F(NoiseTest, AtLatticePointsOnlyTheLowCornerCounts)
{
    const auto& h = Noise.Hash_Table;
    const int points[][3] = {{0, 0, 0}, {3, -7, 12}, {-9999, 5000, 1}};
    for (const auto& p : points) {
        // The shift by 10000 makes these coordinates non-negative before masking: -9999 becomes 1,
        // and 0 becomes 10000, which masks to 1808. The hash is chained in the order x, y, z, and
        // another order would pick other entries.
        const int ix = p[0] + 10000, iy = p[1] + 10000, iz = p[2] + 10000;
        // The last mask keeps the offset at 255 or less, so the reads at r[4] and r[8] reach entry
        // 263 at most.
        const double* r = Noise.RTable.data() + (h[(iz & 0xFFF) ^ h[(iy & 0xFFF) ^ h[ix & 0xFFF]]] & 0xFF);
        EXPECT_EQ(noise(p[0], p[1], p[2]), 0.5 + 0.5 * r[0]);
        const Vector d = dnoise(p[0], p[1], p[2]);
        EXPECT_EQ(d.x, 0.5 * r[0]);
        EXPECT_EQ(d.y, 0.5 * r[4]);
        EXPECT_EQ(d.z, 0.5 * r[8]);
    }
    // Must come before the calls below, which would raise both counts to 4.
    EXPECT_EQ(Statistics.Calls_To_Noise, 3);
    EXPECT_EQ(Statistics.Calls_To_DNoise, 3);
    // The origin's corner, worked out from the tables by hand.
    EXPECT_NEAR(noise(0, 0, 0), 0.11143663691157396, 1e-15);
    const Vector d = dnoise(0, 0, 0);
    EXPECT_NEAR(d.x, -0.38856336308842604, 1e-15);
    EXPECT_NEAR(d.y, -0.011833371480888089, 1e-15);
    EXPECT_NEAR(d.z, -0.49098191805905239, 1e-15);
}

TEST_F(NoiseTest, StaysInRangeAndContinuousEverywhere)
{
    // A fixed seed repeats the same points on each run with the same library. The order in which
    // the three arguments are drawn does not matter, as any point will do.
    std::mt19937 generator(7);
    std::uniform_real_distribution<double> coordinate(-9000.0, 9000.0);
    for (int i = 0; i < 20000; i++) {
        const double value = noise(coordinate(generator), coordinate(generator), coordinate(generator));
        ASSERT_GE(value, 0.0);
        ASSERT_LE(value, 1.0);
    }
    // Across cell faces, edges and a corner.
    const Vector boundaries[] = {{3, 0.4, 0.7}, {0.2, -5, 0.9}, {2, 3, 0.5}, {-4, 8, 1}};
    for (const Vector& b : boundaries) {
        for (const Vector& step : {Vector{1e-9, 0, 0}, Vector{0, 1e-9, 0}, Vector{0, 0, 1e-9}}) {
            EXPECT_NEAR(noise(b - step), noise(b + step), 1e-7);
            EXPECT_NEAR(length(dnoise(b - step) - dnoise(b + step)), 0.0, 1e-7);
        }
    }
}

TEST_F(NoiseTest, LatticeBeyondTheIntRangeRepeatsEvery4096)
{
    // Far beyond 2^31 the cell index still comes out whole and exact, so the pattern
    // there repeats the one 4096-cell periods nearer the origin.
    struct Case {
        double far, near, tolerance;
    };
    // 6e12 and 4e15 are multiples of 4096 and a half is exact at that size, so a tolerance of 0
    // demands equality. Near 3e9 doubles lie about 5e-7 apart, so the fraction 0.3 is slightly
    // off.
    const Case cases[] = {
        {3e9 + 0.3, 3584.3, 1e-5},  // 3e9 - 3584 is a multiple of 4096; 0.3 is rounded apart
        {6e12 + 0.5, 0.5, 0.0},
        {4e15 + 0.5, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(noise(c.far, 1.7, -2.2), noise(c.near, 1.7, -2.2), c.tolerance) << c.far;
        EXPECT_NEAR(noise(0.25, c.far, 8.1), noise(0.25, c.near, 8.1), c.tolerance) << c.far;
        EXPECT_NEAR(length(dnoise(1.1, 2.2, c.far) - dnoise(1.1, 2.2, c.near)), 0.0, c.tolerance) << c.far;
    }
    // Values too large for 64 bits, and values that are not numbers at all, still give
    // results in range.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double extremes[] = {1e19, -1e19, 1e300, -1e300, inf, -inf, nan};
    for (double e : extremes) {
        // A result that is not a number fails both range checks, since comparisons with it are
        // false.
        const double value = noise(e, 0.5, e);
        EXPECT_GE(value, 0.0) << e;
        EXPECT_LE(value, 1.0) << e;
        EXPECT_TRUE(std::isfinite(length(dnoise(0.5, e, e)))) << e;
    }
}

TEST_F(NoiseTest, TurbulenceSumsTheOctaves)
{
    const Vector p{1.3, -2.7, 0.45};
    EXPECT_EQ(scalar_turbulence(p, 0.5, 2.0, 1), noise(p));
    // Octave n is scaled by 0.5 to the power n and sampled at the point times 2 to the power n.
    // These factors are powers of two and so exact, which lets the sums be compared for equality.
    EXPECT_EQ(scalar_turbulence(p, 0.5, 2.0, 3), noise(p) + 0.5 * noise(p * 2.0) + 0.25 * noise(p * 4.0));
    const Vector v = vector_turbulence(p, 0.3, 3.0, 2);
    const Vector expected = dnoise(p) + dnoise(p * 3.0) * 0.3;
    EXPECT_EQ(v.x, expected.x);
    EXPECT_EQ(v.y, expected.y);
    EXPECT_EQ(v.z, expected.z);
    // Octaves past the limit add nothing, and fewer than 2 leave the first sample alone.
    EXPECT_EQ(scalar_turbulence(p, 0.5, 2.0, INT_MAX),
              scalar_turbulence(p, 0.5, 2.0, MAX_TURBULENCE_OCTAVES));
    EXPECT_EQ(vector_turbulence(p, 0.5, 2.0, INT_MAX).x,
              vector_turbulence(p, 0.5, 2.0, MAX_TURBULENCE_OCTAVES).x);
    EXPECT_EQ(scalar_turbulence(p, 0.5, 2.0, -7), noise(p));
    std::mt19937 generator(11);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    for (int i = 0; i < 2000; i++) {
        const double t = scalar_turbulence(
            {coordinate(generator), coordinate(generator), coordinate(generator)}, 0.5, 2.0, 6);
        // Six octaves of noise between 0 and 1 sum to at most 1 + 1/2 + 1/4 + 1/8 + 1/16 + 1/32 =
        // 1.96875.
        ASSERT_GE(t, 0.0);
        ASSERT_LE(t, 1.97);
    }
}

TEST_F(NoiseTest, CycloidalReadsTheSineTableAsAnOddFunction)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v, expected;
    };
    // The index is the fraction of the absolute value times 1000, cut off to a whole number, and
    // the sign is put back on the result. The largest double below 1 must give 999 and not 1000;
    // 1e300 is whole, so its fraction is 0.
    const Case cases[] = {
        {0.25, Noise.Sine_Table[250]},
        {-0.25, -Noise.Sine_Table[250]},
        {1.25, Noise.Sine_Table[250]},
        {0.0, 0.0},
        {0.9999, Noise.Sine_Table[999]},
        {-0.9999, -Noise.Sine_Table[999]},
        {std::nextafter(1.0, 0.0), Noise.Sine_Table[999]},
        {1e300, Noise.Sine_Table[0]},
        {inf, 0.0},
        {-inf, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(cycloidal(c.v), c.expected) << c.v;
    EXPECT_NEAR(cycloidal(0.25), 1.0, 1e-12);
    EXPECT_NEAR(cycloidal(-0.25), -1.0, 1e-12);
}

TEST(TriangleWave, RisesToOneAtHalvesAndFallsToZeroAtWholeNumbers)
{
    struct Case {
        double v, expected;
    };
    // The sign is ignored, and the fraction f gives 2f up to a half and 2(1 - f) beyond it: -0.9
    // has f = 0.9 and gives 0.2.
    const Case cases[] = {
        {0.25, 0.5}, {0.75, 0.5}, {-0.25, 0.5}, {1.0, 0.0},  {0.0, 0.0},
        {0.5, 1.0},  {-1.0, 0.0}, {0.1, 0.2},   {-0.9, 0.2}, {3.5, 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(triangle_wave(c.v), c.expected, 1e-12) << c.v;
}

}  // namespace
}  // namespace zorvex
