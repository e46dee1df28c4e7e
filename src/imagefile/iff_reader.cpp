#include "imagefile/iff_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imagefile/picture_byte_stream.h"
#include "imagefile/picture_reader_support.h"

namespace zorvex {

namespace {

constexpr std::uint32_t HAM_MODE = 0x800;  // in the CAMG viewport mode
constexpr int HAM_COLOURS = 16;
constexpr int MAX_HAM_PLANES = 6;
constexpr int MAX_PALETTE_PLANES = 8;
constexpr int TRUE_COLOUR_PLANES = 24;
// Pixels of at most 8 planes index at most 256 entries; longer colour maps are read
// that far and the rest is passed over.
constexpr int MAX_CMAP_ENTRIES = 256;
constexpr int BMHD_SIZE = 20;

// One call of read_iff_picture: the file and what its chunks said so far.
class Iff_Reader {
   public:
    Iff_Reader(Picture& picture, const std::string& file_name) : Target(picture), File_Name(file_name) {}
    void read();

   private:
    [[noreturn]] static void invalid() { located_error("Invalid IFF file\n"); }
    int iff_read_byte();
    int iff_read_word();
    std::uint32_t iff_read_long();
    void iff_read_chunk_header(char identifier[4], std::uint32_t& size);
    void read_chunks();
    void read_bmhd();
    void read_cmap(std::uint32_t size);
    void read_body();
    void read_plane_row(std::uint8_t* row);
    void gather_planes(int first_plane, std::uint8_t* values) const;
    void fill_ham_row(int row, const std::uint8_t* values);
    void fill_index_row(int row, const std::uint8_t* values);

    Picture& Target;  // the picture being filled
    const std::string& File_Name;
    Picture_Byte_Stream File;

    bool Bmhd_Seen = false;
    int Width = 0;
    int Height = 0;
    int Planes = 0;
    int Compression = 0;
    int Row_Bytes = 0;                     // bytes of one plane row: the width in whole 16-bit words
    std::vector<std::uint8_t> Plane_Rows;  // the plane rows of the picture row being read
    bool Hold_And_Modify = false;
    std::vector<std::uint8_t> Colour_Map;                     // red, green, blue of each CMAP entry
    std::array<std::uint8_t, 3 * HAM_COLOURS> Ham_Colours{};  // the base colours, red, green, blue
    std::array<std::uint8_t, 3> Held_Colour{};                // the colour of the last hold-and-modify pixel
};

int Iff_Reader::iff_read_byte()
{
    const int value = File.byte();
    if (value < 0) invalid();
    return value;
}

int Iff_Reader::iff_read_word()
{
    const int high = iff_read_byte();
    return (high << 8) | iff_read_byte();
}

std::uint32_t Iff_Reader::iff_read_long()
{
    const std::uint32_t high = static_cast<std::uint32_t>(iff_read_word());
    return (high << 16) | static_cast<std::uint32_t>(iff_read_word());
}

void Iff_Reader::iff_read_chunk_header(char identifier[4], std::uint32_t& size)
{
    for (int i = 0; i < 4; ++i) identifier[i] = static_cast<char>(iff_read_byte());
    size = iff_read_long();
}

// Width, height, number of planes and compression; the other fields are not used.
// Plane counts other than 1 to 8 and 24 are refused.
void Iff_Reader::read_bmhd()
{
    std::uint8_t header[BMHD_SIZE];
    if (!File.read(header, sizeof header)) invalid();
    Width = (header[0] << 8) | header[1];
    Height = (header[2] << 8) | header[3];
    Planes = header[8];
    Compression = header[10];
    if ((Planes < 1 || Planes > MAX_PALETTE_PLANES) && Planes != TRUE_COLOUR_PLANES) invalid();
    Bmhd_Seen = true;
}

// The entries as red, green and blue; the held colour starts as entry 0.
void Iff_Reader::read_cmap(std::uint32_t size)
{
    const std::uint32_t entries = std::min<std::uint32_t>(size / 3, MAX_CMAP_ENTRIES);
    Colour_Map.resize(entries * 3);
    if (!File.read(Colour_Map.data(), Colour_Map.size()) || !File.skip(size - entries * 3)) invalid();
    Held_Colour = {};
    if (entries > 0) std::copy_n(Colour_Map.begin(), 3, Held_Colour.begin());
}

void Iff_Reader::read()
{
    if (!File.open(File_Name)) located_error("Cannot open IFF file %s\n", File_Name.c_str());
    read_chunks();
    read_body();
}

// Chunks in any order, up to the BODY chunk; the FORM's own size is not used.
void Iff_Reader::read_chunks()
{
    for (;;) {
        char identifier[4];
        std::uint32_t size = 0;
        iff_read_chunk_header(identifier, size);
        const auto is = [&identifier](const char* name) { return std::memcmp(identifier, name, 4) == 0; };
        if (is("FORM")) {
            char form_type[4];
            for (char& c : form_type) c = static_cast<char>(iff_read_byte());
            if (std::memcmp(form_type, "ILBM", 4) != 0) invalid();
        } else if (is("BMHD")) {
            read_bmhd();
        } else if (is("CAMG")) {
            Hold_And_Modify = (iff_read_long() & HAM_MODE) != 0;
        } else if (is("CMAP")) {
            read_cmap(size);
        } else if (is("BODY")) {
            return;
        } else if (!File.skip(size)) {
            invalid();
        }
    }
}

// One plane row, stored or ByteRun1-coded; a run or a literal that would overshoot the
// row is cut at its end.
void Iff_Reader::read_plane_row(std::uint8_t* row)
{
    if (Compression == 0) {
        if (!File.read(row, static_cast<std::size_t>(Row_Bytes))) invalid();
        return;
    }
    int filled = 0;
    while (filled < Row_Bytes) {
        const int n = iff_read_byte();
        if (n < 128) {
            for (int i = 0; i <= n; ++i) {
                const int value = iff_read_byte();
                if (filled < Row_Bytes) row[filled++] = static_cast<std::uint8_t>(value);
            }
        } else if (n > 128) {
            const int value = iff_read_byte();
            const int count = std::min(257 - n, Row_Bytes - filled);
            std::fill_n(row + filled, count, static_cast<std::uint8_t>(value));
            filled += count;
        }
    }
}

// The red, green and blue rows of picture row `row`.
std::array<std::uint8_t*, 3> colour_rows(Picture& picture, int row)
{
    const std::size_t first = 3 * static_cast<std::size_t>(row);
    return {picture.rows[first].data(), picture.rows[first + 1].data(), picture.rows[first + 2].data()};
}

// Byte k of PLANE_BITS[b] holds bit 7 - k of b: the bit of pixel k of the eight pixels
// whose bits the plane byte b holds.
constexpr std::array<std::uint64_t, 256> spread_plane_bits()
{
    std::array<std::uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k) table[b] |= static_cast<std::uint64_t>((b >> (7 - k)) & 1) << (8 * k);
    return table;
}
constexpr std::array<std::uint64_t, 256> PLANE_BITS = spread_plane_bits();

// Bits first_plane to first_plane + 7 of every pixel value of the row (plane p gives
// bit p), one byte per pixel: Row_Bytes x 8 bytes, eight pixels at a time.
void Iff_Reader::gather_planes(int first_plane, std::uint8_t* values) const
{
    const int last_plane = std::min(Planes, first_plane + 8);
    for (int i = 0; i < Row_Bytes; ++i) {
        std::uint64_t lanes = 0;
        for (int p = first_plane; p < last_plane; ++p)
            lanes |= PLANE_BITS[Plane_Rows[static_cast<std::size_t>(p) * Row_Bytes + i]] << (p - first_plane);
        for (int k = 0; k < 8; ++k) values[8 * i + k] = static_cast<std::uint8_t>(lanes >> (8 * k));
    }
}

// Hold-and-modify: mode 0 takes one of the 16 base colours, modes 1 to 3 change the
// blue, red or green of the held colour, which carries over from the pixel before (and
// from the last pixel of the row above).
void Iff_Reader::fill_ham_row(int row, const std::uint8_t* values)
{
    const std::array<std::uint8_t*, 3> rgb = colour_rows(Target, row);
    for (int x = 0; x < Width; ++x) {
        const int value = values[x];
        const std::uint8_t level = static_cast<std::uint8_t>((value & 15) * 17);
        switch (value >> 4) {
            case 0:
                std::copy_n(&Ham_Colours[static_cast<std::size_t>(3 * value)], 3, Held_Colour.begin());
                break;
            case 1:
                Held_Colour[2] = level;
                break;
            case 2:
                Held_Colour[0] = level;
                break;
            default:
                Held_Colour[1] = level;
                break;
        }
        for (int c = 0; c < 3; ++c) rgb[c][x] = Held_Colour[c];
    }
}

void Iff_Reader::fill_index_row(int row, const std::uint8_t* values)
{
    for (int x = 0; x < Width; ++x) {
        if (values[x] >= Target.colour_count) located_error("Error - IFF Image Map Colour out of range\n");
    }
    std::copy_n(values, Width, Target.rows[static_cast<std::size_t>(row)].begin());
}

// The layout is settled here: a palette picture when the body is neither
// hold-and-modify nor 24 planes (a colour map of a 24-plane file is not used); its
// colours are the colour map's entries, whether the map came before BMHD or after.
void Iff_Reader::read_body()
{
    if (!Bmhd_Seen || !picture_size_allowed(Width, Height)) invalid();
    if (Hold_And_Modify && Planes > MAX_HAM_PLANES) invalid();
    const bool palette = !Hold_And_Modify && Planes != TRUE_COLOUR_PLANES;
    Row_Bytes = (Width + 15) / 16 * 2;
    // A body too short for its rows (stored, or ByteRun1 runs of 128 bytes) would end
    // inside them: it is refused before the picture is allocated.
    const std::uint64_t row_bytes = Compression == 0
                                        ? static_cast<std::uint64_t>(Row_Bytes)
                                        : (static_cast<std::uint64_t>(Row_Bytes) + 127) / 128 * 2;
    if (File.bytes_left() <
        row_bytes * static_cast<std::uint64_t>(Planes) * static_cast<std::uint64_t>(Height))
        invalid();
    if (!allocate_picture(Target, Width, Height, palette ? 1 : 3))
        located_error("Cannot allocate memory for picture\n");
    if (palette) set_palette(Target, Colour_Map.data(), static_cast<int>(Colour_Map.size() / 3));
    // Base colours the colour map does not give are black.
    std::copy_n(Colour_Map.begin(), std::min(Colour_Map.size(), Ham_Colours.size()), Ham_Colours.begin());

    Plane_Rows.resize(static_cast<std::size_t>(Row_Bytes) * Planes);
    std::vector<std::uint8_t> values(static_cast<std::size_t>(Row_Bytes) * 8);
    for (int row = 0; row < Height; ++row) {
        for (int p = 0; p < Planes; ++p)
            read_plane_row(Plane_Rows.data() + static_cast<std::size_t>(Row_Bytes) * p);
        if (Planes == TRUE_COLOUR_PLANES) {
            // Planes 0 to 7 are blue, 8 to 15 green, 16 to 23 red.
            const std::array<std::uint8_t*, 3> rgb = colour_rows(Target, row);
            for (int c = 0; c < 3; ++c) {
                gather_planes(16 - 8 * c, values.data());
                std::copy_n(values.begin(), Width, rgb[c]);
            }
            continue;
        }
        gather_planes(0, values.data());
        if (Hold_And_Modify) {
            fill_ham_row(row, values.data());
        } else {
            fill_index_row(row, values.data());
        }
    }
}

}  // namespace

void read_iff_picture(Picture& picture, const std::string& file_name)
{
    Iff_Reader reader(picture, file_name);
    reader.read();
}

}  // namespace zorvex
