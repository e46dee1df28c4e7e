#include "imagefile/raw_output.h"

#include <array>
#include <new>
#include <vector>

#include "imagefile/output_streams.h"

namespace zorvex {

namespace {

// The channels in the order their files are opened, written and closed.
constexpr int RAW_CHANNELS = 3;
constexpr std::array<const char*, RAW_CHANNELS> RAW_SUFFIXES = {".r8", ".g8", ".b8"};
constexpr std::array<double Colour::*, RAW_CHANNELS> RAW_COMPONENTS = {&Colour::red, &Colour::green,
                                                                       &Colour::blue};

// One channel file: its stream and the stream's own buffer.
struct Channel_File {
    std::FILE* file = nullptr;
    std::unique_ptr<char[]> buffer;
};

class Raw_File_Handle final : public Output_File_Handle {
   public:
    const char* default_name() const override { return "data"; }
    int open(const std::string& name, int& width, int& height, int buffer_size, int mode) override;
    int write_line(const Colour* row, int line_number) override;
    int read_line(Colour* row, int& line_number) override;
    int close() override;
    bool is_open() const override { return Channels[0].file != nullptr; }
    bool flush() override;
    bool keep_rows(int rows) override;

   private:
    bool open_channels(const char* stdio_mode, int buffer_size);
    std::string channel_name(int channel) const { return File_Name + RAW_SUFFIXES[channel]; }

    std::array<Channel_File, RAW_CHANNELS> Channels;
    int Line_Count = 0;                    // rows read since the last open
    std::vector<unsigned char> Row_Bytes;  // one channel of one row, reused for every row
};

bool Raw_File_Handle::open_channels(const char* stdio_mode, int buffer_size)
{
    for (int c = 0; c < RAW_CHANNELS; ++c)
        if (!open_buffered_stream(Channels[c].file, Channels[c].buffer, channel_name(c), stdio_mode,
                                  buffer_size))
            return false;
    return true;
}

// Nothing is read from or written to the files but rows: the size is the caller's.
int Raw_File_Handle::open(const std::string& name, int& width, int& height, int buffer_size, int mode)
{
    if (is_open()) close();
    File_Name = name;
    Mode = mode;
    Line_Count = 0;
    const char* stdio_mode;
    switch (mode) {
        case OUTPUT_MODE_READ:
            stdio_mode = "rb";
            break;
        case OUTPUT_MODE_WRITE:
            stdio_mode = "wb";
            break;
        case OUTPUT_MODE_APPEND:
            stdio_mode = "ab";
            break;
        default:
            return 1;
    }
    if (width < 1 || height < 1 || !open_channels(stdio_mode, buffer_size)) {
        close();
        return 0;
    }
    Width = width;
    Height = height;
    Buffer_Size = buffer_size;
    try {
        Row_Bytes.resize(static_cast<std::size_t>(Width));
    } catch (const std::bad_alloc&) {
        close();
        return 0;
    }
    return 1;
}

int Raw_File_Handle::write_line(const Colour* row, int)
{
    if (!is_open()) return 0;
    unsigned char* bytes = Row_Bytes.data();
    for (int c = 0; c < RAW_CHANNELS; ++c) {
        const auto component = RAW_COMPONENTS[c];
        for (int x = 0; x < Width; ++x) bytes[x] = channel_byte(row[x].*component);
        if (std::fwrite(bytes, 1, Row_Bytes.size(), Channels[c].file) != Row_Bytes.size()) return 0;
    }
    for (const Channel_File& channel : Channels)
        if (!flush_unbuffered(channel.file, Buffer_Size)) return 0;
    return 1;
}

// A row is whole when each of the three files holds it: the end of the red file before
// the row is a clean end, any other missing byte a cut row.
int Raw_File_Handle::read_line(Colour* row, int& line_number)
{
    if (!is_open()) return -1;
    unsigned char* bytes = Row_Bytes.data();
    for (int c = 0; c < RAW_CHANNELS; ++c) {
        std::FILE* file = Channels[c].file;
        const std::size_t got = std::fread(bytes, 1, Row_Bytes.size(), file);
        if (c == 0 && got == 0 && !std::ferror(file)) return 0;
        if (got != Row_Bytes.size()) return -1;
        const auto component = RAW_COMPONENTS[c];
        for (int x = 0; x < Width; ++x) row[x].*component = channel_value(bytes[x]);
    }
    // The files hold the rows from the first row of the render.
    line_number = Y_Origin + Line_Count++;
    return 1;
}

int Raw_File_Handle::close()
{
    bool closed = true;
    for (Channel_File& channel : Channels)
        closed = close_buffered_stream(channel.file, channel.buffer) && closed;
    return closed ? 1 : 0;
}

bool Raw_File_Handle::flush()
{
    if (!is_open()) return false;
    bool flushed = true;
    for (const Channel_File& channel : Channels) flushed = std::fflush(channel.file) == 0 && flushed;
    return flushed;
}

// Each file is cut to the same whole rows, whichever of them was shortest.
bool Raw_File_Handle::keep_rows(int rows)
{
    const std::uintmax_t size = static_cast<std::uintmax_t>(rows) * static_cast<std::uintmax_t>(Width);
    for (int c = 0; c < RAW_CHANNELS; ++c)
        if (!cut_file(channel_name(c), size)) return false;
    return true;
}

}  // namespace

std::unique_ptr<Output_File_Handle> new_raw_handle()
{
    return allocate_output_handle<Raw_File_Handle>();
}

}  // namespace zorvex
