// A picture file opened for reading, read through a buffer of its own so that the
// readers can take it byte by byte at little cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zorvex {

class Picture_Byte_Stream {
   public:
    // Opens the file with mode "rb" through the library paths; answers false when it
    // cannot be opened.
    bool open(const std::string& name);

    // The next byte 0..255, or -1 at the end of the file (or when it cannot be read).
    int byte()
    {
        if (Position == Filled && !refill()) return -1;
        return Buffer[Position++];
    }
    // Reads count bytes; answers false when the file ends first.
    bool read(std::uint8_t* bytes, std::size_t count);
    // Passes over count bytes; answers false when the file ends first.
    bool skip(std::uint64_t count);

    // The bytes from here to the end of the file, when the file has a size (a regular
    // file); else the largest value. Readers compare it with what a header promises
    // before they allocate for it.
    std::uint64_t bytes_left() const;

    // The open stream, for readers that hand it to a library; nothing may have been
    // read through byte, read or skip before.
    std::FILE* file() const { return File.get(); }

   private:
    bool refill();

    struct File_Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, File_Closer> File;
    std::vector<std::uint8_t> Buffer;  // the bytes read ahead
    std::size_t Position = 0;          // the next byte of Buffer to hand out
    std::size_t Filled = 0;            // the bytes of Buffer that hold file data
};

}  // namespace zorvex
