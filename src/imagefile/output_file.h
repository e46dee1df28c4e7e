// The output file handle: one open image file and the operations of its format.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "base/colour.h"

namespace zorvex {

constexpr int OUTPUT_MODE_READ = 0;
constexpr int OUTPUT_MODE_WRITE = 1;
constexpr int OUTPUT_MODE_APPEND = 2;

class Output_File_Handle {
   public:
    virtual ~Output_File_Handle() = default;

    // The format's file name when no +O name was given.
    virtual const char* default_name() const = 0;
    // Opens the file; answers 1 on success, 0 on failure. WRITE creates the file and
    // writes the header from width, height and Y_Origin; READ opens an existing file and, when the
    // header records the size, replaces width and height by it; APPEND opens for appending.
    // A buffer size other than 0 installs a fully buffered stdio buffer of that many bytes.
    virtual int open(const std::string& name, int& width, int& height, int buffer_size, int mode) = 0;
    // Writes the row's first Width pixels (components already clipped to 0..1); answers 1,
    // or 0 when the file could not be written.
    virtual int write_line(const Colour* row, int line_number) = 0;
    // Reads the next row: 1 a whole row (its image row number stored), 0 clean end, -1 cut
    // short or unreadable.
    virtual int read_line(Colour* row, int& line_number) = 0;
    // Closes the file and frees the buffer; answers 1, or 0 when the close failed. The
    // handle may be opened again.
    virtual int close() = 0;
    // Whether a file of the handle is open.
    virtual bool is_open() const = 0;
    // Hands every row written so far to the system, so that it survives the process being
    // killed. Answers true when those rows are then in the file named File_Name (a PNG
    // being rewritten holds them in its temporary file until it is closed), false when
    // they are not or the flush failed.
    virtual bool flush() = 0;
    // Continue trace, with the file closed after reading it back: cuts it back to its
    // header and its first `rows` whole rows (at most the rows read), so that the rows
    // appended next follow them. Answers false when that failed.
    virtual bool keep_rows(int rows) = 0;

    std::string File_Name;
    int Mode = OUTPUT_MODE_WRITE;
    int Width = 0;
    int Height = 0;
    // The image rows the file holds: Y_Origin up to End_Row - 1 (-1: to the last row of
    // the image). The caller sets both before opening. Write mode records what the format
    // can hold (Targa its y origin, PNG both, so that it holds just those rows); read mode
    // replaces them by what the file records and keeps the caller's values otherwise.
    // read_line numbers rows from Y_Origin in formats that do not store row numbers.
    int Y_Origin = 0;
    int End_Row = -1;
    int Buffer_Size = 0;
    std::unique_ptr<char[]> Buffer;  // the stream's own buffer; null when there is none
    std::FILE* File = nullptr;
};

}  // namespace zorvex
