#include "imagefile/output_streams.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace zorvex {

bool open_buffered_stream(std::FILE*& file, std::unique_ptr<char[]>& buffer, const std::string& name,
                          const char* stdio_mode, int buffer_size)
{
    file = std::fopen(name.c_str(), stdio_mode);
    if (!file) return false;
    if (buffer_size == 0) return true;
    try {
        // Not zero-filled: stdio writes it before reading it, and a large +B buffer is
        // then only touched as far as rows fill it.
        buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(buffer_size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return std::setvbuf(file, buffer.get(), _IOFBF, static_cast<std::size_t>(buffer_size)) == 0;
}

bool close_buffered_stream(std::FILE*& file, std::unique_ptr<char[]>& buffer)
{
    bool closed = !file || std::fclose(file) == 0;
    file = nullptr;
    buffer.reset();
    return closed;
}

bool flush_unbuffered(std::FILE* file, int buffer_size)
{
    return buffer_size != 0 || std::fflush(file) == 0;
}

bool cut_file(const std::string& name, std::uintmax_t size)
{
    // Never longer: what is cut off was read before, so the file holds at least `size`.
    std::error_code error;
    const std::uintmax_t now = std::filesystem::file_size(name, error);
    if (error || now < size) return false;
    std::filesystem::resize_file(name, size, error);
    return !error;
}

}  // namespace zorvex
