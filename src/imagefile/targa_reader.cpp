#include "imagefile/targa_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "imagefile/picture_reading.h"
#include "imagefile/picture_stream.h"
#include "imagefile/targa.h"

namespace zorvex {

namespace {

constexpr std::uint8_t TARGA_TOP_FIRST = 0x20;  // in the image descriptor
constexpr int TARGA_PALETTE_SIZE = 256;         // what a one-byte index can reach
constexpr int MAX_TARGA_PIXEL_BYTES = 4;
constexpr std::uint8_t TARGA_RUN_PACKET = 0x80;

int get_word(const std::uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

bool run_length_coded(int image_type)
{
    return image_type == 9 || image_type == 10;
}

bool supported_type(int image_type)
{
    return (image_type >= 1 && image_type <= 3) || run_length_coded(image_type);
}

// Bytes of a value of so many bits: whole bytes, rounded up.
int bytes_for_bits(int bits)
{
    return (bits + 7) / 8;
}

// One call of read_targa_picture: the file, its header and the picture being filled.
class Targa_Reader {
   public:
    Targa_Reader(Picture& picture, const std::string& file_name)
        : Picture_(picture), File_Name(file_name), Name(file_name.c_str())
    {
    }
    void read();

   private:
    void read_header();
    void read_colour_map();
    void read_pixels();
    void store_pixel(const std::uint8_t* bytes);
    void read_pixel(std::uint8_t* bytes);

    Picture& Picture_;
    const std::string& File_Name;
    const char* Name;  // File_Name for the messages
    Picture_Stream File;

    int Image_Type = 0;
    int Map_Length = 0;
    int Entry_Bytes = 0;
    int Pixel_Bytes = 0;
    bool Top_First = false;
    long Stored = 0;  // pixels stored so far, in file order
};

void Targa_Reader::read_header()
{
    std::uint8_t header[TARGA_HEADER_SIZE];
    if (!File.read(header, sizeof header)) picture_error("Error reading header of Targa image: %s\n", Name);
    Image_Type = header[2];
    Map_Length = get_word(header + 5);
    Entry_Bytes = bytes_for_bits(header[7]);
    const int width = get_word(header + 12);
    const int height = get_word(header + 14);
    Pixel_Bytes = bytes_for_bits(header[16]);
    Top_First = (header[17] & TARGA_TOP_FIRST) != 0;
    if (!supported_type(Image_Type)) {
        picture_error("Image file %s is an unsupported Targa type: %d\n", Name, Image_Type);
    }
    if (!picture_size_allowed(width, height)) picture_error("Invalid Targa file %s\n", Name);
    if (!File.skip(header[0])) picture_error("reading identification field of %s\n", Name);
    if (Map_Length != 0 && Pixel_Bytes != 1)
        picture_error("Can't support %d bits in a color map index\n", Pixel_Bytes * 8);
    const int value_bytes = Map_Length != 0 ? Entry_Bytes : Pixel_Bytes;
    if (value_bytes < 1 || value_bytes > MAX_TARGA_PIXEL_BYTES)
        picture_error("Bad pixelsize in Targa color\n");
    if (!allocate_picture(Picture_, width, height, Map_Length != 0 ? 1 : 3))
        picture_error("Cannot allocate memory for image: %s\n", Name);
}

// The map's entries from index 0; indices beyond the map read black. The colour count
// is the map's own length (as far as the field holds), which the image map's filter
// items are checked against.
void Targa_Reader::read_colour_map()
{
    Picture_.palette.assign(static_cast<std::size_t>(std::max(Map_Length, TARGA_PALETTE_SIZE)),
                            Picture_Colour{});
    std::uint8_t bytes[MAX_TARGA_PIXEL_BYTES];
    for (int i = 0; i < Map_Length; ++i) {
        if (!File.read(bytes, static_cast<std::size_t>(Entry_Bytes)))
            picture_error("Premature EOF in image file: %s\n", Name);
        decode_targa_pixel(Picture_.palette[static_cast<std::size_t>(i)], Entry_Bytes, bytes);
    }
    Picture_.colour_count =
        static_cast<std::int16_t>(std::min<int>(Map_Length, std::numeric_limits<std::int16_t>::max()));
}

void Targa_Reader::read_pixel(std::uint8_t* bytes)
{
    if (!File.read(bytes, static_cast<std::size_t>(Pixel_Bytes)))
        picture_error("Premature EOF in image file: %s\n", Name);
}

// The next pixel in file order: rows left to right, the file's first row at the top
// or at the bottom.
void Targa_Reader::store_pixel(const std::uint8_t* bytes)
{
    const int width = Picture_.pixel_width;
    const int file_row = static_cast<int>(Stored / width);
    const std::size_t column = static_cast<std::size_t>(Stored % width);
    const int row = Top_First ? file_row : Picture_.pixel_height - 1 - file_row;
    ++Stored;
    if (Map_Length != 0) {
        Picture_.rows[static_cast<std::size_t>(row)][column] = bytes[0];
        return;
    }
    Picture_Colour colour;
    decode_targa_pixel(colour, Pixel_Bytes, bytes);
    const std::size_t first = 3 * static_cast<std::size_t>(row);
    Picture_.rows[first][column] = static_cast<std::uint8_t>(colour.red);
    Picture_.rows[first + 1][column] = static_cast<std::uint8_t>(colour.green);
    Picture_.rows[first + 2][column] = static_cast<std::uint8_t>(colour.blue);
}

// Run-length packets run across row ends; a packet never stores beyond the last pixel.
void Targa_Reader::read_pixels()
{
    const long total = static_cast<long>(Picture_.pixel_width) * Picture_.pixel_height;
    std::uint8_t bytes[MAX_TARGA_PIXEL_BYTES];
    while (Stored < total) {
        if (!run_length_coded(Image_Type)) {
            read_pixel(bytes);
            store_pixel(bytes);
            continue;
        }
        const int packet = File.byte();
        if (packet < 0) picture_error("Premature EOF in image file: %s\n", Name);
        const long count = std::min<long>((packet & 0x7F) + 1, total - Stored);
        if (packet & TARGA_RUN_PACKET) {
            read_pixel(bytes);
            for (long i = 0; i < count; ++i) store_pixel(bytes);
        } else {
            for (long i = 0; i < count; ++i) {
                read_pixel(bytes);
                store_pixel(bytes);
            }
        }
    }
}

void Targa_Reader::read()
{
    if (!File.open(File_Name)) picture_error("Cannot open Targa file %s\n", Name);
    read_header();
    if (Map_Length != 0) read_colour_map();
    read_pixels();
}

}  // namespace

void decode_targa_pixel(Picture_Colour& colour, int n, const std::uint8_t* bytes)
{
    switch (n) {
        case 1:
            colour = {bytes[0], bytes[0], bytes[0], 0};
            break;
        case 2: {
            const int v = get_word(bytes);
            colour = {static_cast<std::uint16_t>(((v >> 10) & 31) * 8),
                      static_cast<std::uint16_t>(((v >> 5) & 31) * 8),
                      static_cast<std::uint16_t>((v & 31) * 8),
                      static_cast<std::uint16_t>((v & 0x8000) ? 255 : 0)};
            break;
        }
        case 3:
            colour = {bytes[2], bytes[1], bytes[0], 0};
            break;
        default:
            colour = {bytes[2], bytes[1], bytes[0], bytes[3]};
            break;
    }
}

void read_targa_picture(Picture& picture, const std::string& file_name)
{
    Targa_Reader(picture, file_name).read();
}

}  // namespace zorvex
