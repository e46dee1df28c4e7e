#include "imagefile/targa.h"

#include <new>
#include <vector>

#include "imagefile/output_streams.h"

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

class Targa_File_Handle final : public Output_File_Handle {
   public:
    const char* default_name() const override { return "data.tga"; }
    int open(const std::string& name, int& width, int& height, int buffer_size, int mode) override;
    int write_line(const Colour* row, int line_number) override;
    int read_line(Colour* row, int& line_number) override;
    int close() override;
    bool is_open() const override { return File != nullptr; }
    bool flush() override { return File && std::fflush(File) == 0; }
    bool keep_rows(int rows) override;

   private:
    bool open_stream(const char* stdio_mode, int buffer_size)
    {
        return open_buffered_stream(File, Buffer, File_Name, stdio_mode, buffer_size);
    }
    bool read_header(int& width, int& height);
    bool write_header(int width, int height);

    int Line_Number = 0;                   // rows read since the last open
    std::vector<unsigned char> Row_Bytes;  // one row as stored, reused for every row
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

int Targa_File_Handle::open(const std::string& name, int& width, int& height, int buffer_size, int mode)
{
    if (File) close();
    File_Name = name;
    Mode = mode;
    Line_Number = 0;
    bool opened;
    switch (mode) {
        case OUTPUT_MODE_READ:
            opened = open_stream("rb", buffer_size) && read_header(width, height);
            break;
        case OUTPUT_MODE_WRITE:
            opened = open_stream("wb", buffer_size) && write_header(width, height);
            break;
        case OUTPUT_MODE_APPEND:
            // Width and Height keep the values of the read-mode open before.
            opened = open_stream("ab", buffer_size);
            break;
        default:
            return 1;
    }
    if (!opened) {
        close();
        return 0;
    }
    Buffer_Size = buffer_size;
    try {
        Row_Bytes.resize(static_cast<std::size_t>(Width) * 3);
    } catch (const std::bad_alloc&) {
        close();
        return 0;
    }
    return 1;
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
    if (std::fwrite(bytes, 1, Row_Bytes.size(), File) != Row_Bytes.size()) return 0;
    return flush_unbuffered(File, Buffer_Size) ? 1 : 0;
}

int Targa_File_Handle::read_line(Colour* row, int& line_number)
{
    if (!File) return -1;
    std::size_t got = std::fread(Row_Bytes.data(), 1, Row_Bytes.size(), File);
    if (got == 0 && !std::ferror(File)) return 0;
    if (got != Row_Bytes.size()) return -1;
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

int Targa_File_Handle::close()
{
    return close_buffered_stream(File, Buffer) ? 1 : 0;
}

bool Targa_File_Handle::keep_rows(int rows)
{
    const std::uintmax_t row_size = static_cast<std::uintmax_t>(Width) * 3;
    return cut_file(File_Name, TARGA_HEADER_SIZE + static_cast<std::uintmax_t>(rows) * row_size);
}

}  // namespace

std::unique_ptr<Output_File_Handle> new_targa_handle()
{
    return allocate_output_handle<Targa_File_Handle>();
}

}  // namespace zorvex
