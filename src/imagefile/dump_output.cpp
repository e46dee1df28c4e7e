#include "imagefile/dump_output.h"

#include "imagefile/output_streams.h"
#include "imagefile/single_file_output.h"

namespace zorvex {

namespace {

// Sizes and row numbers are unsigned 16-bit fields.
constexpr int DUMP_MAX_FIELD = 0xFFFF;

class Dump_File_Handle final : public Single_File_Handle {
   public:
    const char* default_name() const override { return "data.dis"; }
    int write_line(const Colour* row, int line_number) override;
    int read_line(Colour* row, int& line_number) override;

   private:
    std::size_t header_size() const override { return DUMP_HEADER_SIZE; }
    // The row number, then the red, green and blue planes.
    std::size_t row_size() const override { return 2 + static_cast<std::size_t>(Width) * 3; }
    bool read_header(int& width, int& height) override;
    bool write_header(int width, int height) override;
};

// A header of width or height 0 is no image: refused.
bool Dump_File_Handle::read_header(int& width, int& height)
{
    unsigned char header[DUMP_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, File) != sizeof header) return false;
    const int file_width = header[0] | (header[1] << 8);
    const int file_height = header[2] | (header[3] << 8);
    if (file_width < 1 || file_height < 1) return false;
    width = Width = file_width;
    height = Height = file_height;
    return true;
}

// Sizes the 16-bit fields cannot hold are refused, so that every row number (below the
// height) fits its field too.
bool Dump_File_Handle::write_header(int width, int height)
{
    if (width < 1 || width > DUMP_MAX_FIELD || height < 1 || height > DUMP_MAX_FIELD) return false;
    const unsigned char header[DUMP_HEADER_SIZE] = {
        static_cast<unsigned char>(width & 0xFF), static_cast<unsigned char>(width >> 8),
        static_cast<unsigned char>(height & 0xFF), static_cast<unsigned char>(height >> 8)};
    Width = width;
    Height = height;
    return std::fwrite(header, 1, sizeof header, File) == sizeof header;
}

int Dump_File_Handle::write_line(const Colour* row, int line_number)
{
    if (!File || line_number < 0 || line_number >= Height) return 0;
    unsigned char* bytes = Row_Bytes.data();
    bytes[0] = static_cast<unsigned char>(line_number & 0xFF);
    bytes[1] = static_cast<unsigned char>(line_number >> 8);
    unsigned char* red = bytes + 2;
    unsigned char* green = red + Width;
    unsigned char* blue = green + Width;
    for (int x = 0; x < Width; ++x) {
        red[x] = channel_byte(row[x].red);
        green[x] = channel_byte(row[x].green);
        blue[x] = channel_byte(row[x].blue);
    }
    return write_row_bytes();
}

// A record numbered beyond the image is damaged data, like a cut one.
int Dump_File_Handle::read_line(Colour* row, int& line_number)
{
    if (!File) return -1;
    if (const int result = read_row_bytes(); result != 1) return result;
    const unsigned char* bytes = Row_Bytes.data();
    const int number = bytes[0] | (bytes[1] << 8);
    if (number >= Height) return -1;
    const unsigned char* red = bytes + 2;
    const unsigned char* green = red + Width;
    const unsigned char* blue = green + Width;
    for (int x = 0; x < Width; ++x) {
        row[x].red = channel_value(red[x]);
        row[x].green = channel_value(green[x]);
        row[x].blue = channel_value(blue[x]);
    }
    line_number = number;
    return 1;
}

}  // namespace

std::unique_ptr<Output_File_Handle> new_dump_handle()
{
    return allocate_output_handle<Dump_File_Handle>();
}

}  // namespace zorvex
