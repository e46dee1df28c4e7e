/*
 * Handles the stream and the whole-row transfers for formats that keep a header and rows in one
 * file. Opening lets the derived class read or write its header, then sizes the row buffer that
 * the row functions share.
 */
#include "imagefile/single_file_output.h"

#include <new>

#include "imagefile/output_streams.h"

namespace zorvex {

int Single_File_Handle::open(const std::string& name, int& width, int& height, int buffer_size, int mode)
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
            opened = open_buffered_stream(File, Buffer, File_Name, "ab", buffer_size);
            break;
        default:
            return 1;
    }
    if (!opened) {
        // The stream may already be open here, when only the header step failed.
        close();
        return 0;
    }
    Buffer_Size = buffer_size;
    try {
        // row_size depends on Width, which the header step sets, so this must come after it.
        Row_Bytes.resize(row_size());
    } catch (const std::bad_alloc&) {
        close();
        return 0;
    }
    return 1;
}

int Single_File_Handle::close()
{
    return close_buffered_stream(File, Buffer) ? 1 : 0;
}

bool Single_File_Handle::flush()
{
    return File && std::fflush(File) == 0;
}

bool Single_File_Handle::keep_rows(int rows)
{
    // With an 18-byte header and 300-byte rows, keeping 10 rows cuts at 3018 bytes.
    return cut_file(File_Name, header_size() + static_cast<std::uintmax_t>(rows) * row_size());
}

int Single_File_Handle::write_row_bytes()
{
    if (std::fwrite(Row_Bytes.data(), 1, Row_Bytes.size(), File) != Row_Bytes.size()) return 0;
    return flush_unbuffered(File, Buffer_Size) ? 1 : 0;
}

int Single_File_Handle::read_row_bytes()
{
    const std::size_t got = std::fread(Row_Bytes.data(), 1, Row_Bytes.size(), File);
    // No bytes and no error is an end between rows; a partial row or a read error gives -1.
    if (got == 0 && !std::ferror(File)) return 0;
    return got == Row_Bytes.size() ? 1 : -1;
}

}  // namespace zorvex
