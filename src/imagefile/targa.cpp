#include "imagefile/targa.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/report_streams.h"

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

   private:
    // Opens File in the given stdio mode and installs the buffer when one is asked for.
    bool open_stream(const char* stdio_mode, int buffer_size);
    bool read_header(int& width, int& height);
    bool write_header(int width, int height);

    int Line_Number = 0;                   // rows read since the last open
    std::vector<unsigned char> Row_Bytes;  // one row as stored, reused for every row
};

bool Targa_File_Handle::open_stream(const char* stdio_mode, int buffer_size)
{
    File = std::fopen(File_Name.c_str(), stdio_mode);
    if (!File) return false;
    if (buffer_size == 0) return true;
    try {
        // Not zero-filled: stdio writes it before reading it, and a large +B buffer is
        // then only touched as far as rows fill it.
        Buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(buffer_size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return std::setvbuf(File, Buffer.get(), _IOFBF, static_cast<std::size_t>(buffer_size)) == 0;
}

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
        bytes[3 * x] = targa_byte(row[x].blue);
        bytes[3 * x + 1] = targa_byte(row[x].green);
        bytes[3 * x + 2] = targa_byte(row[x].red);
    }
    if (std::fwrite(bytes, 1, Row_Bytes.size(), File) != Row_Bytes.size()) return 0;
    if (Buffer_Size == 0) {
        // Without a buffer of our own every finished row goes to the file at once (the
        // flush hands it to the system, so it survives the process being killed), so
        // that a stopped render can be continued from the file.
        if (std::fflush(File) != 0) return 0;
    }
    return 1;
}

int Targa_File_Handle::read_line(Colour* row, int& line_number)
{
    if (!File) return -1;
    std::size_t got = std::fread(Row_Bytes.data(), 1, Row_Bytes.size(), File);
    if (got == 0 && !std::ferror(File)) return 0;
    if (got != Row_Bytes.size()) return -1;
    const unsigned char* bytes = Row_Bytes.data();
    for (int x = 0; x < Width; ++x) {
        row[x].blue = bytes[3 * x] / 255.0;
        row[x].green = bytes[3 * x + 1] / 255.0;
        row[x].red = bytes[3 * x + 2] / 255.0;
    }
    line_number = Line_Number++;
    return 1;
}

int Targa_File_Handle::close()
{
    int result = 1;
    if (File && std::fclose(File) != 0) result = 0;
    File = nullptr;
    Buffer.reset();
    return result;
}

}  // namespace

unsigned char targa_byte(double component)
{
    // NaN and anything below 0 store as 0; the render loop has clipped the rest to 0..1.
    if (!(component > 0.0)) return 0;
    if (component >= 1.0) return 255;
    return static_cast<unsigned char>(std::floor(component * 255.0));
}

std::unique_ptr<Output_File_Handle> new_targa_handle()
{
    try {
        return std::make_unique<Targa_File_Handle>();
    } catch (const std::bad_alloc&) {
        std::fprintf(Streams.Error, "Cannot allocate memory for output file handle\n");
        return nullptr;
    }
}

}  // namespace zorvex
