/*
 * Serves a picture file's bytes from a 64 KiB block that refill loads with fread. Position and
 * Filled bound the unread part of that block, which read and skip use up before they load more. A
 * successful open must come first, since the other calls use the stream without checking it.
 */
#include "imagefile/picture_byte_stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/library_files.h"

namespace zorvex {

namespace {

constexpr std::size_t PICTURE_BUFFER_SIZE = 64 * 1024;

}  // namespace

bool Picture_Byte_Stream::open(const std::string& name)
{
    File.reset(open_library_file(name));
    Buffer.resize(PICTURE_BUFFER_SIZE);
    Position = Filled = 0;
    return File != nullptr;
}

std::uint64_t Picture_Byte_Stream::bytes_left() const
{
    struct stat status;
    const long position = std::ftell(File.get());
    if (fstat(fileno(File.get()), &status) != 0 || !S_ISREG(status.st_mode) || position < 0)
        return std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
    // ftell already counts the whole block read ahead, so the unread part is taken off: at 65536
    // with 20 bytes handed out, 65536 - 65516 = 20.
    const std::uint64_t read = static_cast<std::uint64_t>(position) - (Filled - Position);
    return size > read ? size - read : 0;
}

bool Picture_Byte_Stream::refill()
{
    Position = 0;
    Filled = std::fread(Buffer.data(), 1, Buffer.size(), File.get());
    return Filled > 0;
}

bool Picture_Byte_Stream::read(std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        if (Position == Filled && !refill()) return false;
        const std::size_t part = std::min(count, Filled - Position);
        std::memcpy(bytes, Buffer.data() + Position, part);
        Position += part;
        bytes += part;
        count -= part;
    }
    return true;
}

bool Picture_Byte_Stream::skip(std::uint64_t count)
{
    // Reads through the data instead of seeking, so a count that runs past the end of the file is
    // noticed.
    while (count > 0) {
        if (Position == Filled && !refill()) return false;
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(count, Filled - Position));
        Position += part;
        count -= part;
    }
    return true;
}

}  // namespace zorvex
