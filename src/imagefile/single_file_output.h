// What the formats whose rows follow a header in one file (Targa, dump) share: opening
// the stream in each mode, whole stored rows written and read, closing, flushing and
// cutting the file back to whole rows.
#pragma once

#include <cstddef>
#include <vector>

#include "imagefile/output_file.h"

namespace zorvex {

class Single_File_Handle : public Output_File_Handle {
   public:
    // WRITE writes the header, READ reads it (replacing width and height); APPEND opens
    // for appending and keeps Width and Height of the read-mode open before.
    int open(const std::string& name, int& width, int& height, int buffer_size, int mode) final;
    int close() final;
    bool is_open() const final { return File != nullptr; }
    bool flush() final;
    bool keep_rows(int rows) final;

   protected:
    // The header's bytes, and the bytes of one stored row at Width pixels.
    virtual std::size_t header_size() const = 0;
    virtual std::size_t row_size() const = 0;
    // Reads the header and sets Width and Height (and the pointed-to size) from it; false
    // when it is not one this writer produces.
    virtual bool read_header(int& width, int& height) = 0;
    // Writes the header and sets Width and Height; false for a size it cannot hold.
    virtual bool write_header(int width, int height) = 0;

    // Writes Row_Bytes as the next row (flushed without a buffer of the handle's own).
    int write_row_bytes();
    // Reads the next stored row into Row_Bytes: 1 whole, 0 clean end, -1 cut short.
    int read_row_bytes();

    std::vector<unsigned char> Row_Bytes;  // one row as stored, sized by open
};

}  // namespace zorvex
