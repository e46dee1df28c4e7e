#include "imagefile/targa.h"

#include "imagefile/output_streams.h"
#include "imagefile/single_file_output.h"

namespace zorvex {

namespace {

constexpr unsigned char TARGA_TRUE_COLOUR = 2;
constexpr unsigned char TARGA_BITS_PER_PIXEL = 24;
constexpr unsigned char TARGA_TOP_DOWN = 0x20;

void put_word(unsigned char* bytes, int value)
{
    bytes[0] = static_cast<unsigned char>(value & 0xFF);
    bytes[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

int get_word(const unsigned char* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

class Targa_File_Handle final : public Single_File_Handle {
   public:
    const char* default_name() const override { return "data.tga"; }
    int write_line(const Colour* row, int line_number) override;
    int read_line(Colour* row, int& line_number) override;

   private:
    std::size_t header_size() const override { return TARGA_HEADER_SIZE; }
    std::size_t row_size() const override { return static_cast<std::size_t>(Width) * 3; }
    bool read_header(int& width, int& height) override;
    bool write_header(int width, int height) override;

    int Line_Number = 0;  // rows read since the header was read
};

// Accepts only the header this writer produces: no identification field, no colour
// map, uncompressed true colour, 24 bits per pixel and a size of at least 1 x 1.
bool Targa_File_Handle::read_header(int& width, int& height)
{
    unsigned char header[TARGA_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, File) != sizeof header) return false;
    int file_width = get_word(header + 12);
    int file_height = get_word(header + 14);
    if (header[0] != 0 || header[1] != 0 || header[2] != TARGA_TRUE_COLOUR ||
        header[16] != TARGA_BITS_PER_PIXEL || file_width < 1 || file_height < 1)
        return false;
    Y_Origin = get_word(header + 10);
    Line_Number = 0;
    width = Width = file_width;
    height = Height = file_height;
    return true;
}

bool Targa_File_Handle::write_header(int width, int height)
{
    // The header holds sizes of 1 to 65535 only.
    if (width < 1 || width > 0xFFFF || height < 1 || height > 0xFFFF) return false;
    // A first row beyond 0xFFFF lies past every image the header can hold (no row is
    // ever written): record it as 0xFFFF, so that it never wraps round into the image.
    if (Y_Origin > 0xFFFF) Y_Origin = 0xFFFF;
    unsigned char header[TARGA_HEADER_SIZE] = {};
    header[2] = TARGA_TRUE_COLOUR;
    put_word(header + 10, Y_Origin);
    put_word(header + 12, width);
    put_word(header + 14, height);
    header[16] = TARGA_BITS_PER_PIXEL;
    header[17] = TARGA_TOP_DOWN;
    Width = width;
    Height = height;
    return std::fwrite(header, 1, sizeof header, File) == sizeof header;
}

int Targa_File_Handle::write_line(const Colour* row, int)
{
    if (!File) return 0;
    unsigned char* bytes = Row_Bytes.data();
    for (int x = 0; x < Width; ++x) {
        bytes[3 * x] = channel_byte(row[x].blue);
        bytes[3 * x + 1] = channel_byte(row[x].green);
        bytes[3 * x + 2] = channel_byte(row[x].red);
    }
    return write_row_bytes();
}

int Targa_File_Handle::read_line(Colour* row, int& line_number)
{
    if (!File) return -1;
    if (const int result = read_row_bytes(); result != 1) return result;
    const unsigned char* bytes = Row_Bytes.data();
    for (int x = 0; x < Width; ++x) {
        row[x].blue = channel_value(bytes[3 * x]);
        row[x].green = channel_value(bytes[3 * x + 1]);
        row[x].red = channel_value(bytes[3 * x + 2]);
    }
    // The rows follow each other from the header's y origin.
    line_number = Y_Origin + Line_Number++;
    return 1;
}

}  // namespace

std::unique_ptr<Output_File_Handle> new_targa_handle()
{
    return allocate_output_handle<Targa_File_Handle>();
}

}  // namespace zorvex
