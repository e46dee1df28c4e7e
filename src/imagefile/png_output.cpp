#include "imagefile/png_output.h"

#include <png.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "imagefile/output_streams.h"
#include "imagefile/png_image_data.h"

namespace zorvex {

namespace {

// The chunks of the rows reach the file (fflush) at least this often while rows come in,
// so a killed render loses about the last second of rows.
constexpr std::chrono::seconds PNG_FLUSH_INTERVAL{1};
// The largest image side the program renders.
constexpr int PNG_MAX_SIDE = 0xFFFF;
constexpr int PNG_BYTES_PER_PIXEL = 3;

// libpng reports through these: an error jumps back to the setjmp of the call that met it
// (the caller answers 0 and the driver prints its message), a warning is dropped.
[[noreturn]] void png_failure(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void png_no_warning(png_structp, png_const_charp) {}

// libpng's reading side, and how the data ended when a row could not be read.
struct Png_Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    bool ended_between_reads = false;  // the file ended right where a read began
    bool no_rows = false;              // the file ended cleanly before its image data
};

struct Png_Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// The shape of a file as its header and rows chunk give it.
struct Png_Layout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    int interlace = 0;
    int first_row = 0;     // the image row of the file's first row
    int image_height = 0;  // rows of the whole image
};

void read_png_bytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* reader = static_cast<Png_Reader*>(png_get_io_ptr(png));
    const std::size_t got = std::fread(data, 1, length, reader->file);
    if (got == length) return;
    reader->ended_between_reads = got == 0 && !std::ferror(reader->file);
    png_error(png, "file ends");
}

// The rows chunk, when there is one; a file without it holds the whole image.
bool read_rows_chunk(png_structp png, png_infop info, Png_Layout& layout)
{
    layout.first_row = 0;
    layout.image_height = static_cast<int>(layout.height);
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(texts[i].key, PNG_ROWS_KEYWORD) != 0) continue;
        char end = 0;
        return std::sscanf(texts[i].text, "%d %d%c", &layout.first_row, &layout.image_height, &end) == 2;
    }
    return true;
}

// Each of the functions below makes libpng calls under one error jump and answers false
// when libpng failed; they hold nothing that a jump would have to destroy.

// The chunks before the image data. A file that ends cleanly after them (a render killed
// before its first rows were flushed) holds no rows.
bool read_png_info(Png_Reader& reader)
{
    if (setjmp(png_jmpbuf(reader.png))) {
        reader.no_rows = true;
        return reader.ended_between_reads && png_get_image_width(reader.png, reader.info) != 0;
    }
    png_set_read_fn(reader.png, &reader, read_png_bytes);
    png_read_info(reader.png, reader.info);
    return true;
}

bool read_png_layout(Png_Reader& reader, Png_Layout& layout)
{
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_get_IHDR(reader.png, reader.info, &layout.width, &layout.height, &layout.bit_depth,
                 &layout.colour_type, &layout.interlace, nullptr, nullptr);
    return read_rows_chunk(reader.png, reader.info, layout);
}

bool start_reading(Png_Reader& reader, Png_Layout& layout)
{
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failure, png_no_warning);
    if (!reader.png) return false;
    reader.info = png_create_info_struct(reader.png);
    return reader.info && read_png_info(reader) && read_png_layout(reader, layout);
}

bool read_png_row(Png_Reader& reader, unsigned char* bytes)
{
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_read_row(reader.png, bytes, nullptr);
    return true;
}

void stop_reading(Png_Reader& reader)
{
    if (reader.png) png_destroy_read_struct(&reader.png, &reader.info, nullptr);
    if (reader.file) std::fclose(reader.file);
    reader = Png_Reader{};
}

bool start_writing(Png_Writer& writer, std::FILE* file, const Png_Layout& layout)
{
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failure, png_no_warning);
    if (!writer.png) return false;
    writer.info = png_create_info_struct(writer.png);
    if (!writer.info) return false;
    char key[64];
    char rows[32];
    std::snprintf(key, sizeof key, "%s", PNG_ROWS_KEYWORD);
    std::snprintf(rows, sizeof rows, "%d %d", layout.first_row, layout.image_height);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = key;
    text.text = rows;
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_init_io(writer.png, file);
    png_set_IHDR(writer.png, writer.info, layout.width, layout.height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_text(writer.png, writer.info, &text, 1);
    png_write_info(writer.png, writer.info);
    // The header chunks reach the file at once: a render killed before its first rows
    // were flushed leaves a file that a continue reads as holding no rows.
    return std::fflush(file) == 0;
}

// One chunk of the given type, its length and CRC added by libpng.
bool write_png_chunk(Png_Writer& writer, const char* type, const unsigned char* data, std::size_t size)
{
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_write_chunk(writer.png, reinterpret_cast<png_const_bytep>(type), data, size);
    return true;
}

void stop_writing(Png_Writer& writer)
{
    if (writer.png) png_destroy_write_struct(&writer.png, &writer.info);
    writer.png = nullptr;
    writer.info = nullptr;
}

class Png_File_Handle final : public Output_File_Handle {
   public:
    // A handle dropped while open releases libpng's records and keeps the old file.
    ~Png_File_Handle() override
    {
        Failed = true;
        close();
    }
    const char* default_name() const override { return "data.png"; }
    int open(const std::string& name, int& width, int& height, int buffer_size, int mode) override;
    int write_line(const Colour* row, int line_number) override;
    int read_line(Colour* row, int& line_number) override;
    int close() override;
    bool is_open() const override { return File != nullptr || Reader.file != nullptr; }
    bool flush() override;
    bool keep_rows(int rows) override;

   private:
    bool open_for_reading(int& width, int& height);
    bool open_for_writing(int width, int height, int buffer_size);
    bool open_for_appending(int buffer_size);
    bool start_file(const std::string& name, int buffer_size);
    bool copy_kept_rows();
    bool flush_rows();
    std::string temporary_name() const { return File_Name + ".new"; }

    Png_Reader Reader;          // read mode, and the rows copied over when appending
    Png_Writer Writer;          // write and append mode, writing to File: the chunks around the image data
    Png_Image_Data Image_Data;  // the rows' filtered, compressed stream, in IDAT chunks through Writer
    std::vector<unsigned char> Row_Bytes;  // one row as stored, reused for every row
    int File_Height = 0;                   // rows the file holds when whole: End_Row - Y_Origin
    int Rows_Done = 0;                     // rows read (read mode) or in the file written (write, append)
    int Rows_Kept = 0;                     // continue trace: the rows read that the new file starts with
    int Read_End = 1;                      // 1 while rows are read; the end read_line answered
    // Append mode writes a new file beside the old one (a PNG cannot be appended to), which
    // replaces the old one when it is closed.
    bool Rewriting = false;
    bool Failed = false;  // a row could not be written: the file is not renamed over the old one
    std::chrono::steady_clock::time_point Next_Flush;
};

int Png_File_Handle::open(const std::string& name, int& width, int& height, int buffer_size, int mode)
{
    if (is_open()) close();
    File_Name = name;
    Mode = mode;
    Rows_Done = 0;
    Read_End = 1;
    Rewriting = false;
    Failed = false;
    bool opened;
    switch (mode) {
        case OUTPUT_MODE_READ:
            opened = open_for_reading(width, height);
            break;
        case OUTPUT_MODE_WRITE:
            opened = open_for_writing(width, height, buffer_size);
            break;
        case OUTPUT_MODE_APPEND:
            opened = open_for_appending(buffer_size);
            break;
        default:
            return 1;
    }
    if (!opened) {
        Failed = true;
        close();
        return 0;
    }
    Buffer_Size = buffer_size;
    Next_Flush = std::chrono::steady_clock::now() + PNG_FLUSH_INTERVAL;
    return 1;
}

// Takes only what this writer produces: 8-bit RGB, not interlaced, within the sizes the
// program renders, its rows inside the image the rows chunk names.
bool Png_File_Handle::open_for_reading(int& width, int& height)
{
    Reader.file = std::fopen(File_Name.c_str(), "rb");
    Png_Layout layout;
    if (!Reader.file || !start_reading(Reader, layout)) return false;
    if (layout.bit_depth != 8 || layout.colour_type != PNG_COLOR_TYPE_RGB ||
        layout.interlace != PNG_INTERLACE_NONE || layout.width > PNG_MAX_SIDE || layout.height > PNG_MAX_SIDE)
        return false;
    const int rows = static_cast<int>(layout.height);
    if (layout.first_row < 0 || layout.image_height > PNG_MAX_SIDE ||
        layout.first_row > layout.image_height - rows)
        return false;
    width = Width = static_cast<int>(layout.width);
    height = Height = layout.image_height;
    Y_Origin = layout.first_row;
    End_Row = layout.first_row + rows;
    File_Height = rows;
    Rows_Kept = 0;
    Row_Bytes.resize(static_cast<std::size_t>(Width) * PNG_BYTES_PER_PIXEL);
    return true;
}

// The file holds rows Y_Origin to End_Row - 1 (to the last row of the image when
// End_Row is -1): at least one, inside the image.
bool Png_File_Handle::open_for_writing(int width, int height, int buffer_size)
{
    if (width < 1 || width > PNG_MAX_SIDE || height < 1 || height > PNG_MAX_SIDE) return false;
    const int end = End_Row < 0 ? height : End_Row;
    if (Y_Origin < 0 || Y_Origin >= end || end > height) return false;
    Width = width;
    Height = height;
    End_Row = end;
    File_Height = end - Y_Origin;
    return start_file(File_Name, buffer_size);
}

// Continue trace, after the rows were read back: a new file beside the old one starts
// with the kept rows, and the rows still to come follow them.
bool Png_File_Handle::open_for_appending(int buffer_size)
{
    Rewriting = true;
    return start_file(temporary_name(), buffer_size) && copy_kept_rows();
}

bool Png_File_Handle::start_file(const std::string& name, int buffer_size)
{
    Row_Bytes.resize(static_cast<std::size_t>(Width) * PNG_BYTES_PER_PIXEL);
    Png_Layout layout;
    layout.width = static_cast<png_uint_32>(Width);
    layout.height = static_cast<png_uint_32>(File_Height);
    layout.first_row = Y_Origin;
    layout.image_height = Height;
    return open_buffered_stream(File, Buffer, name, "wb", buffer_size) &&
           start_writing(Writer, File, layout) &&
           Image_Data.start(Width, [this](const unsigned char* data, std::size_t size) {
               return write_png_chunk(Writer, "IDAT", data, size);
           });
}

bool Png_File_Handle::copy_kept_rows()
{
    if (Rows_Kept == 0) return true;
    Png_Layout layout;
    Reader.file = std::fopen(File_Name.c_str(), "rb");
    if (!Reader.file || !start_reading(Reader, layout)) return false;
    for (; Rows_Done < Rows_Kept; ++Rows_Done)
        if (!read_png_row(Reader, Row_Bytes.data()) || !Image_Data.add_row(Row_Bytes.data())) return false;
    stop_reading(Reader);
    return true;
}

int Png_File_Handle::write_line(const Colour* row, int line_number)
{
    if (!Writer.png || Failed) return 0;
    // Rows come in order, each once: anything else would put a row in the wrong place.
    if (Rows_Done >= File_Height || line_number != Y_Origin + Rows_Done) {
        Failed = true;
        return 0;
    }
    unsigned char* bytes = Row_Bytes.data();
    for (int x = 0; x < Width; ++x) {
        bytes[3 * x] = channel_byte(row[x].red);
        bytes[3 * x + 1] = channel_byte(row[x].green);
        bytes[3 * x + 2] = channel_byte(row[x].blue);
    }
    if (!Image_Data.add_row(bytes)) {
        Failed = true;
        return 0;
    }
    ++Rows_Done;
    if (std::chrono::steady_clock::now() >= Next_Flush && !flush_rows()) return 0;
    return 1;
}

bool Png_File_Handle::flush_rows()
{
    if (!Image_Data.flush() || std::fflush(File) != 0) {
        Failed = true;
        return false;
    }
    Next_Flush = std::chrono::steady_clock::now() + PNG_FLUSH_INTERVAL;
    return true;
}

bool Png_File_Handle::flush()
{
    if (!Writer.png || Failed || !flush_rows()) return false;
    return !Rewriting;
}

// A file cut short by a killed render ends inside its image data: libpng then cannot read
// the next row. Ending right where a read began (after a flush) is a clean end.
int Png_File_Handle::read_line(Colour* row, int& line_number)
{
    if (!Reader.png) return -1;
    if (Read_End != 1) return Read_End;
    if (Rows_Done == File_Height || Reader.no_rows) return Read_End = 0;
    unsigned char* bytes = Row_Bytes.data();
    if (!read_png_row(Reader, bytes)) return Read_End = Reader.ended_between_reads ? 0 : -1;
    for (int x = 0; x < Width; ++x) {
        row[x].red = channel_value(bytes[3 * x]);
        row[x].green = channel_value(bytes[3 * x + 1]);
        row[x].blue = channel_value(bytes[3 * x + 2]);
    }
    line_number = Y_Origin + Rows_Done++;
    Rows_Kept = Rows_Done;
    return 1;
}

bool Png_File_Handle::keep_rows(int rows)
{
    if (rows < 0 || rows > Rows_Kept) return false;
    Rows_Kept = rows;
    return true;
}

// A whole file gets its end; one stopped early keeps every row written, flushed, so that a
// continue can read them. A new file written for a continue then replaces the old one,
// unless a row could not be written (the old file is kept).
int Png_File_Handle::close()
{
    stop_reading(Reader);
    bool closed = true;
    if (Writer.png && !Failed)
        closed = Rows_Done == File_Height ? Image_Data.finish() && write_png_chunk(Writer, "IEND", nullptr, 0)
                                          : Image_Data.flush();
    Image_Data.stop();
    stop_writing(Writer);
    closed = close_buffered_stream(File, Buffer) && closed && !Failed;
    if (Rewriting) {
        Rewriting = false;
        if (closed) closed = std::rename(temporary_name().c_str(), File_Name.c_str()) == 0;
        if (!closed) std::remove(temporary_name().c_str());
    }
    return closed ? 1 : 0;
}

}  // namespace

std::unique_ptr<Output_File_Handle> new_png_handle()
{
    return allocate_output_handle<Png_File_Handle>();
}

}  // namespace zorvex
