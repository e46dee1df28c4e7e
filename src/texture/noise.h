// Lattice noise, its vector form, turbulence, two periodic waves, the program's one
// random generator and the CRC-16 that seeds the noise values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/random.h"
#include "base/vectors.h"

namespace zorvex {

constexpr int HASH_TABLE_SIZE = 4096;
constexpr int RTABLE_SIZE = 267;
constexpr int SINE_TABLE_SIZE = 1000;
constexpr int NUMBER_OF_WAVES = 10;

// Filled once by init_noise, read only afterwards.
struct Noise_Tables_Record {
    std::array<unsigned short, HASH_TABLE_SIZE> Hash_Table{};  // a permutation of 0..4095
    std::array<double, RTABLE_SIZE> RTable{};                  // values in -1..1
    std::array<double, SINE_TABLE_SIZE> Sine_Table{};          // one period of a sine
    std::array<Vector, NUMBER_OF_WAVES> Wave_Sources{};        // unit vectors
    std::array<double, NUMBER_OF_WAVES> Wave_Frequencies{};    // 0.01..1.01
    // The generator as init_noise left it, 4106 draws after seed 0: where the
    // render-time draws (crand, area-light jitter) continue.
    Random_Generator Random_After_Init;
};

extern Noise_Tables_Record Noise;

// The CRC-16 table of the reflected polynomial 0xA001.
constexpr std::array<unsigned short, 256> make_crc16_table()
{
    std::array<unsigned short, 256> table{};
    for (unsigned i = 0; i < 256; i++) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; bit++) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        table[i] = static_cast<unsigned short>(crc);
    }
    return table;
}
constexpr std::array<unsigned short, 256> CRC16_Table = make_crc16_table();
static_assert(CRC16_Table.size() == 256);
static_assert(CRC16_Table[1] == 0xC0C1 && CRC16_Table[255] == 0x4040);

// Initial value 0, no final inversion.
unsigned short crc16(const unsigned char* bytes, std::size_t length);

// Seeds a generator with 0 and builds every table; the generator has then made 4106
// draws and is kept as Noise.Random_After_Init.
void init_noise();

// Smooth noise in 0..1.
double noise(double x, double y, double z);
inline double noise(const Vector& p)
{
    return noise(p.x, p.y, p.z);
}
// The vector form of the same lattice, components roughly in -1..1, not normalised.
Vector dnoise(double x, double y, double z);
inline Vector dnoise(const Vector& p)
{
    return dnoise(p.x, p.y, p.z);
}

// The turbulence sums stop after this many octaves. The parser keeps a pigment's octaves
// to 1..10 but leaves a normal pattern's alone, and a count in the millions would make
// every shaded point take seconds; at the default omega each octave past a few dozen
// changes nothing a double can hold.
constexpr int MAX_TURBULENCE_OCTAVES = 100;

// Sums of noise (dnoise) over octaves (at most MAX_TURBULENCE_OCTAVES; fewer than 2 give
// the first sample alone), each lambda times the frequency and omega times the amplitude
// of the one before.
double scalar_turbulence(const Vector& point, double omega, double lambda, int octaves);
Vector vector_turbulence(const Vector& point, double omega, double lambda, int octaves);

// sin(2 pi v) from the sine table; 0 for a value that is not finite.
double cycloidal(double v);
// A triangle wave of period 1 in 0..1: 0 at whole numbers, 1 at halves.
double triangle_wave(double v);

}  // namespace zorvex
