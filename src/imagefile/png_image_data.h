// The image data of an 8-bit RGB PNG: each row filtered (the filter type of least
// absolute sum, as libpng chooses it) and deflated into one zlib stream, handed on as the
// payloads of IDAT chunks. libpng's own writer keeps the compressed bytes of a flush
// until its buffer fills, so a flush would not reach the file: the stream is kept here.
// Every row ends with a sync flush and makes its own chunk, so the bytes depend only on
// the rows, never on when they were added (a continued file equals an uninterrupted one).
#pragma once

#include <zlib.h>

#include <functional>
#include <vector>

namespace zorvex {

// Receives the payload of one IDAT chunk; false when it could not be written.
using Idat_Sink = std::function<bool(const unsigned char* data, std::size_t size)>;

class Png_Image_Data {
   public:
    Png_Image_Data() = default;
    ~Png_Image_Data();
    Png_Image_Data(const Png_Image_Data&) = delete;
    Png_Image_Data& operator=(const Png_Image_Data&) = delete;

    // Starts a stream for rows of width pixels; false when zlib or the buffers could not
    // be set up.
    bool start(int width, const Idat_Sink& sink);
    // One row of width x 3 bytes, red, green, blue, handed to the sink at once.
    bool add_row(const unsigned char* rgb);
    // Hands every row added so far to the sink (a zlib sync flush).
    bool flush();
    // Ends the stream and hands on the rest.
    bool finish();
    // Drops the stream (also when it was not finished).
    void stop();

   private:
    bool deflate_input(const unsigned char* data, std::size_t size, int mode);
    void filter_row(const unsigned char* rgb);

    z_stream Stream{};
    bool Started = false;
    Idat_Sink Sink;
    std::size_t Row_Size = 0;               // bytes of one row without its filter byte
    std::vector<unsigned char> Prior_Row;   // the row before, as stored (zero before the first)
    std::vector<unsigned char> Candidates;  // the five filtered forms of the row, filter byte first
    std::vector<unsigned char> Output;      // compressed bytes waiting for their chunk
    const unsigned char* Chosen = nullptr;  // the filtered row to deflate, in Candidates
};

}  // namespace zorvex
