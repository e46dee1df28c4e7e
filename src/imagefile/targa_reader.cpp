#include "imagefile/targa_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "imagefile/picture_byte_stream.h"
#include "imagefile/picture_reader_support.h"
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
        : Target(picture), File_Name(file_name), Name(file_name.c_str())
    {
    }
    void read();

   private:
    void read_header();
    void read_colour_map();
    std::uint64_t least_pixel_bytes() const;
    void read_pixels();
    void read_pixel(std::uint8_t* bytes);
    void read_packed_row(std::uint8_t* row);
    void store_row(int row, const std::uint8_t* pixels);

    Picture& Target;  // the picture being filled
    const std::string& File_Name;
    const char* Name;  // File_Name for the messages
    Picture_Byte_Stream File;

    int Image_Type = 0;
    int Map_Length = 0;
    int Entry_Bytes = 0;
    int Pixel_Bytes = 0;
    int Width = 0;
    int Height = 0;
    bool Top_First = false;
    // The run-length packet being read: pixels it still gives, whether it repeats one
    // value, and that value.
    int Packet_Left = 0;
    bool Packet_Repeats = false;
    std::uint8_t Packet_Value[MAX_TARGA_PIXEL_BYTES] = {};
};

void Targa_Reader::read_header()
{
    std::uint8_t header[TARGA_HEADER_SIZE];
    if (!File.read(header, sizeof header)) located_error("Error reading header of Targa image: %s\n", Name);
    Image_Type = header[2];
    Map_Length = get_word(header + 5);
    Entry_Bytes = bytes_for_bits(header[7]);
    Width = get_word(header + 12);
    Height = get_word(header + 14);
    Pixel_Bytes = bytes_for_bits(header[16]);
    Top_First = (header[17] & TARGA_TOP_FIRST) != 0;
    if (!supported_type(Image_Type)) {
        located_error("Image file %s is an unsupported Targa type: %d\n", Name, Image_Type);
    }
    if (!picture_size_allowed(Width, Height)) located_error("Invalid Targa file %s\n", Name);
    if (!File.skip(header[0])) located_error("reading identification field of %s\n", Name);
    if (Map_Length != 0 && Pixel_Bytes != 1)
        located_error("Can't support %d bits in a color map index\n", Pixel_Bytes * 8);
    const int value_bytes = Map_Length != 0 ? Entry_Bytes : Pixel_Bytes;
    if (value_bytes < 1 || value_bytes > MAX_TARGA_PIXEL_BYTES)
        located_error("Bad pixelsize in Targa color\n");
}

// The map's entries from index 0; indices beyond the map read black. The colour count
// is the map's own length (as far as the field holds), which the image map's filter
// items are checked against.
void Targa_Reader::read_colour_map()
{
    Target.palette.assign(static_cast<std::size_t>(std::max(Map_Length, TARGA_PALETTE_SIZE)),
                          Picture_Colour{});
    std::uint8_t bytes[MAX_TARGA_PIXEL_BYTES];
    for (int i = 0; i < Map_Length; ++i) {
        if (!File.read(bytes, static_cast<std::size_t>(Entry_Bytes)))
            located_error("Premature EOF in image file: %s\n", Name);
        decode_targa_pixel(Target.palette[static_cast<std::size_t>(i)], Entry_Bytes, bytes);
    }
    Target.colour_count =
        static_cast<std::int16_t>(std::min<int>(Map_Length, std::numeric_limits<std::int16_t>::max()));
}

void Targa_Reader::read_pixel(std::uint8_t* bytes)
{
    if (!File.read(bytes, static_cast<std::size_t>(Pixel_Bytes)))
        located_error("Premature EOF in image file: %s\n", Name);
}

// One file row of stored pixels from run-length packets. A packet runs on across the
// row's end into the next row; one that reaches beyond the last pixel is left there.
void Targa_Reader::read_packed_row(std::uint8_t* row)
{
    for (int x = 0; x < Target.pixel_width; ++x) {
        if (Packet_Left == 0) {
            const int header = File.byte();
            if (header < 0) located_error("Premature EOF in image file: %s\n", Name);
            Packet_Left = (header & 0x7F) + 1;
            Packet_Repeats = (header & TARGA_RUN_PACKET) != 0;
            if (Packet_Repeats) read_pixel(Packet_Value);
        }
        std::uint8_t* pixel = row + static_cast<std::size_t>(x) * Pixel_Bytes;
        if (Packet_Repeats) {
            std::copy_n(Packet_Value, Pixel_Bytes, pixel);
        } else {
            read_pixel(pixel);
        }
        --Packet_Left;
    }
}

// Picture row `row` from one file row of stored pixels: palette indices as they are
// (the palette covers every byte), colours decoded.
void Targa_Reader::store_row(int row, const std::uint8_t* pixels)
{
    const std::size_t width = static_cast<std::size_t>(Target.pixel_width);
    if (Map_Length != 0) {
        std::copy_n(pixels, width, Target.rows[static_cast<std::size_t>(row)].begin());
        return;
    }
    const std::size_t first = 3 * static_cast<std::size_t>(row);
    std::uint8_t* red = Target.rows[first].data();
    std::uint8_t* green = Target.rows[first + 1].data();
    std::uint8_t* blue = Target.rows[first + 2].data();
    for (std::size_t x = 0; x < width; ++x) {
        Picture_Colour colour;
        decode_targa_pixel(colour, Pixel_Bytes, pixels + x * static_cast<std::size_t>(Pixel_Bytes));
        red[x] = static_cast<std::uint8_t>(colour.red);
        green[x] = static_cast<std::uint8_t>(colour.green);
        blue[x] = static_cast<std::uint8_t>(colour.blue);
    }
}

// The fewest bytes the pixel data can take: every pixel stored, or for run-length data
// a packet of 128 repeats, header and value, for every 128 pixels.
std::uint64_t Targa_Reader::least_pixel_bytes() const
{
    const std::uint64_t pixels = static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height);
    if (!run_length_coded(Image_Type)) return pixels * static_cast<std::uint64_t>(Pixel_Bytes);
    return (pixels + 127) / 128 * static_cast<std::uint64_t>(1 + Pixel_Bytes);
}

// The file's rows in order, the first at the top or at the bottom of the picture.
void Targa_Reader::read_pixels()
{
    const int height = Target.pixel_height;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Target.pixel_width) * Pixel_Bytes);
    for (int file_row = 0; file_row < height; ++file_row) {
        if (run_length_coded(Image_Type)) {
            read_packed_row(pixels.data());
        } else if (!File.read(pixels.data(), pixels.size())) {
            located_error("Premature EOF in image file: %s\n", Name);
        }
        store_row(Top_First ? file_row : height - 1 - file_row, pixels.data());
    }
}

void Targa_Reader::read()
{
    if (!File.open(File_Name)) located_error("Cannot open Targa file %s\n", Name);
    read_header();
    if (Map_Length != 0) read_colour_map();
    // A file too short for its pixels would end inside them: it ends the run before
    // the picture is allocated.
    if (File.bytes_left() < least_pixel_bytes()) located_error("Premature EOF in image file: %s\n", Name);
    if (!allocate_picture(Target, Width, Height, Map_Length != 0 ? 1 : 3))
        located_error("Cannot allocate memory for image: %s\n", Name);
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
