#include "imagefile/dump_output.h"

#include <new>
#include <vector>

#include "imagefile/output_streams.h"

namespace zorvex {

namespace {

// Sizes and row numbers are unsigned 16-bit fields.
constexpr int DUMP_MAX_FIELD = 0xFFFF;

class Dump_File_Handle final : public Output_File_Handle {
   public:
    const char* default_name() const override { return "data.dis"; }
    int open(const std::string& name, int& width, int& height, int buffer_size, int mode) override;
    int write_line(const Colour* row, int line_number) override;
    int read_line(Colour* row, int& line_number) override;
    int close() override { return close_buffered_stream(File, Buffer) ? 1 : 0; }
    bool is_open() const override { return File != nullptr; }
    bool flush() override { return File && std::fflush(File) == 0; }
    bool keep_rows(int rows) override;

   private:
    bool read_header(int& width, int& height);
    bool write_header(int width, int height);
    std::size_t record_size() const { return 2 + static_cast<std::size_t>(Width) * 3; }

    std::vector<unsigned char> Record;  // one record as stored, reused for every row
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

int Dump_File_Handle::open(const std::string& name, int& width, int& height, int buffer_size, int mode)
{
    if (File) close();
    File_Name = name;
    Mode = mode;
    bool opened;
    switch (mode) {
        case OUTPUT_MODE_READ:
            opened = open_buffered_stream(File, Buffer, File_Name, "rb", buffer_size) &&
                     read_header(width, height);
            break;
        case OUTPUT_MODE_WRITE:
            opened = open_buffered_stream(File, Buffer, File_Name, "wb", buffer_size) &&
                     write_header(width, height);
            break;
        case OUTPUT_MODE_APPEND:
            // Width and Height keep the values of the read-mode open before.
            opened = open_buffered_stream(File, Buffer, File_Name, "ab", buffer_size);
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
        Record.resize(record_size());
    } catch (const std::bad_alloc&) {
        close();
        return 0;
    }
    return 1;
}

int Dump_File_Handle::write_line(const Colour* row, int line_number)
{
    if (!File || line_number < 0 || line_number >= Height) return 0;
    unsigned char* bytes = Record.data();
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
    if (std::fwrite(bytes, 1, Record.size(), File) != Record.size()) return 0;
    return flush_unbuffered(File, Buffer_Size) ? 1 : 0;
}

// A record numbered beyond the image is damaged data, like a cut one.
int Dump_File_Handle::read_line(Colour* row, int& line_number)
{
    if (!File) return -1;
    const std::size_t got = std::fread(Record.data(), 1, Record.size(), File);
    if (got == 0 && !std::ferror(File)) return 0;
    if (got != Record.size()) return -1;
    const unsigned char* bytes = Record.data();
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

bool Dump_File_Handle::keep_rows(int rows)
{
    return cut_file(File_Name, DUMP_HEADER_SIZE + static_cast<std::uintmax_t>(rows) * record_size());
}

}  // namespace

std::unique_ptr<Output_File_Handle> new_dump_handle()
{
    return allocate_output_handle<Dump_File_Handle>();
}

}  // namespace zorvex
