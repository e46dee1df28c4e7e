// What the output formats share: allocating a handle, opening a stream with the handle's buffer, flushing and
// closing it, cutting a file back, and the byte of one colour component.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "base/report_streams.h"
#include "imagefile/output_file.h"

namespace zorvex {

// A new handle of the kind with no file open; null, after the message, when it cannot be
// allocated.
template <class Handle>
std::unique_ptr<Output_File_Handle> allocate_output_handle()
{
    try {
        return std::make_unique<Handle>();
    } catch (const std::bad_alloc&) {
        std::fprintf(Streams.Error, "Cannot allocate memory for output file handle\n");
        return nullptr;
    }
}

// Opens the file in the stdio mode and, when buffer_size is not 0, installs a fully
// buffered stdio buffer of that many bytes kept in buffer. False when the file cannot be
// opened or the buffer not allocated (a stream already opened stays open for the close).
bool open_buffered_stream(std::FILE*& file, std::unique_ptr<char[]>& buffer, const std::string& name,
                          const char* stdio_mode, int buffer_size);
// Closes the stream when one is open and frees its buffer; false when the close failed.
bool close_buffered_stream(std::FILE*& file, std::unique_ptr<char[]>& buffer);
// Without a buffer of the handle's own (buffer_size 0) a finished row goes to the file
// at once (the flush hands it to the system, so it survives the process being killed),
// so that a stopped render can be continued from the file. False when the flush failed.
bool flush_unbuffered(std::FILE* file, int buffer_size);
// Cuts the named file back to its first `size` bytes; false when that failed.
bool cut_file(const std::string& name, std::uintmax_t size);

// One colour component in 0..1 as a stored byte: the largest integer not above
// component x 255 (1.0 gives 255, 0.999 gives 254). Inline: the thread that writes the
// rows converts every pixel's three components.
inline unsigned char channel_byte(double component)
{
    // NaN and anything below 0 store as 0; the render loop has clipped the rest to 0..1.
    if (!(component > 0.0)) return 0;
    if (component >= 1.0) return 255;
    // component x 255 is then above 0, and the conversion's truncation is its floor.
    return static_cast<unsigned char>(component * 255.0);
}
// A stored byte read back as a component.
inline double channel_value(unsigned char byte)
{
    return byte / 255.0;
}

}  // namespace zorvex
