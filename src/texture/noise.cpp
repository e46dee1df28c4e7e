#include "texture/noise.h"

#include <bit>
#include <cmath>
#include <utility>

#include "base/statistics.h"

namespace zorvex {

Noise_Tables_Record Noise;

unsigned short crc16(const unsigned char* bytes, std::size_t length)
{
    unsigned h = 0;
    for (std::size_t i = 0; i < length; i++) h = CRC16_Table[(h & 0xFF) ^ bytes[i]] ^ (h >> 8);
    return static_cast<unsigned short>(h);
}

namespace {

// The CRC of the three doubles (v, v, v) as little-endian IEEE 754 bytes, whatever the
// host's byte order.
unsigned short crc_of_triple(double v)
{
    unsigned char bytes[24];
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    for (int copy = 0; copy < 3; copy++)
        for (int b = 0; b < 8; b++) bytes[copy * 8 + b] = static_cast<unsigned char>(bits >> (8 * b));
    return crc16(bytes, sizeof bytes);
}

}  // namespace

void init_noise()
{
    Random_Generator generator;
    seed_random(generator, 0);
    for (int i = 0; i < HASH_TABLE_SIZE; i++) Noise.Hash_Table[i] = static_cast<unsigned short>(i);
    for (int i = HASH_TABLE_SIZE - 1; i >= 0; i--) {
        const int j = random_number(generator) % HASH_TABLE_SIZE;
        std::swap(Noise.Hash_Table[i], Noise.Hash_Table[j]);
    }

    for (int i = 0; i < RTABLE_SIZE; i++) Noise.RTable[i] = crc_of_triple(i * 0.12345) * 2.0 / 65535.0 - 1.0;

    for (int i = 0; i < SINE_TABLE_SIZE; i++) Noise.Sine_Table[i] = std::sin(i * 0.001 * 6.28318530718);

    for (int j = 0; j < NUMBER_OF_WAVES; j++) {
        Noise.Wave_Sources[j] = normalize(dnoise(j, 0.0, 0.0));
        Noise.Wave_Frequencies[j] = random_number(generator) * (1.0 / 32767.0) + 0.01;
    }
    Noise.Random_After_Init = generator;
}

namespace {

// The unit cell that holds a point and the point's position inside it.
struct Lattice {
    std::int64_t ix, iy, iz;
    double fx, fy, fz;
    double sx, sy, sz;  // smooth weights of the position
};

// The integer part (truncated towards zero) and the fraction of a lattice coordinate.
// Only the integer part modulo 4096 is ever used, so a coordinate too large for 64 bits
// (every such double is a whole number) is reduced exactly by fmod first; a value that
// is not finite is taken as 0.
void split_coordinate(double t, std::int64_t& whole, double& fraction)
{
    if (!std::isfinite(t)) {
        whole = 0;
        fraction = 0.0;
    } else if (std::fabs(t) >= 4.0e18) {
        whole = static_cast<std::int64_t>(std::fmod(t, 4096.0));
        fraction = 0.0;
    } else {
        whole = static_cast<std::int64_t>(t);
        fraction = t - static_cast<double>(whole);
    }
}

Lattice lattice_cell(double x, double y, double z)
{
    Lattice cell;
    split_coordinate(x + 10000.0, cell.ix, cell.fx);
    split_coordinate(y + 10000.0, cell.iy, cell.fy);
    split_coordinate(z + 10000.0, cell.iz, cell.fz);
    cell.sx = cell.fx * cell.fx * (3.0 - 2.0 * cell.fx);
    cell.sy = cell.fy * cell.fy * (3.0 - 2.0 * cell.fy);
    cell.sz = cell.fz * cell.fz * (3.0 - 2.0 * cell.fz);
    return cell;
}

struct Corner {
    int cx, cy, cz;
};

// The run of RTable entries that belongs to a corner of the cell.
const double* corner_values(const Lattice& cell, const Corner& c)
{
    const auto& table = Noise.Hash_Table;
    const unsigned hash = table[((cell.iz + c.cz) & 0xFFF) ^
                                table[((cell.iy + c.cy) & 0xFFF) ^ table[(cell.ix + c.cx) & 0xFFF]]];
    return Noise.RTable.data() + (hash & 0xFF);
}

double corner_weight(const Lattice& cell, const Corner& c)
{
    const double wx = c.cx ? cell.sx : 1.0 - cell.sx;
    const double wy = c.cy ? cell.sy : 1.0 - cell.sy;
    const double wz = c.cz ? cell.sz : 1.0 - cell.sz;
    return wx * wy * wz;
}

// One corner's contribution from the four values r[0..3].
double corner_term(const Lattice& cell, const Corner& c, const double* r)
{
    return corner_weight(cell, c) *
           (0.5 * r[0] + (cell.fx - c.cx) * r[1] + (cell.fy - c.cy) * r[2] + (cell.fz - c.cz) * r[3]);
}

// The corners in the order each function adds them.
constexpr Corner NOISE_CORNERS[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
constexpr Corner DNOISE_CORNERS[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}};

}  // namespace

double noise(double x, double y, double z)
{
    Statistics.Calls_To_Noise++;
    const Lattice cell = lattice_cell(x, y, z);
    double sum = 0.0;
    for (const Corner& c : NOISE_CORNERS) sum += corner_term(cell, c, corner_values(cell, c));
    sum += 0.5;
    if (sum < 0.0) return 0.0;
    if (sum > 1.0) return 1.0;
    return sum;
}

Vector dnoise(double x, double y, double z)
{
    Statistics.Calls_To_DNoise++;
    const Lattice cell = lattice_cell(x, y, z);
    Vector result;
    for (const Corner& c : DNOISE_CORNERS) {
        const double* r = corner_values(cell, c);
        result.x += corner_term(cell, c, r);
        result.y += corner_term(cell, c, r + 4);
        result.z += corner_term(cell, c, r + 8);
    }
    return result;
}

namespace {

// The first sample plus, for each further octave, the sample at lambda times the
// frequency weighted by omega times the amplitude of the octave before.
template <typename Value, typename Sample>
Value turbulence(const Vector& point, double omega, double lambda, int octaves, Sample sample)
{
    Value result = sample(point);
    double l = lambda;
    double o = omega;
    const int last = octaves < MAX_TURBULENCE_OCTAVES ? octaves : MAX_TURBULENCE_OCTAVES;
    for (int i = 2; i <= last; i++) {
        result = result + sample(point * l) * o;
        if (i < last) {
            l *= lambda;
            o *= omega;
        }
    }
    return result;
}

}  // namespace

double scalar_turbulence(const Vector& point, double omega, double lambda, int octaves)
{
    return turbulence<double>(point, omega, lambda, octaves, [](const Vector& p) { return noise(p); });
}

Vector vector_turbulence(const Vector& point, double omega, double lambda, int octaves)
{
    return turbulence<Vector>(point, omega, lambda, octaves, [](const Vector& p) { return dnoise(p); });
}

namespace {

// The sine table entry for the fraction of a non-negative value, its index kept in range
// even where the fraction times 1000 rounds up to 1000.
double sine_of_fraction(double v)
{
    int index = static_cast<int>((v - std::floor(v)) * SINE_TABLE_SIZE);
    if (index < 0) index = 0;
    if (index > SINE_TABLE_SIZE - 1) index = SINE_TABLE_SIZE - 1;
    return Noise.Sine_Table[index];
}

}  // namespace

double cycloidal(double v)
{
    if (!std::isfinite(v)) return 0.0;
    return v >= 0.0 ? sine_of_fraction(v) : -sine_of_fraction(-v);
}

double triangle_wave(double v)
{
    const double f = v >= 0.0 ? v - std::floor(v) : v + 1.0 + std::floor(-v);
    return f >= 0.5 ? 2.0 * (1.0 - f) : 2.0 * f;
}

}  // namespace zorvex
