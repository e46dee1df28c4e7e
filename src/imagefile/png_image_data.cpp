#include "imagefile/png_image_data.h"

#include <cstdlib>
#include <new>

namespace zorvex {

namespace {

constexpr int PNG_FILTERS = 5;  // none, sub, up, average, Paeth
constexpr std::size_t PIXEL_BYTES = 3;
// The compressed bytes that make one IDAT chunk when no flush comes first.
constexpr std::size_t IDAT_CHUNK_SIZE = 64 * 1024;

int paeth(int left, int up, int up_left)
{
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left);
    const int to_up = std::abs(estimate - up);
    const int to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) return left;
    return to_up <= to_up_left ? up : up_left;
}

}  // namespace

Png_Image_Data::~Png_Image_Data()
{
    stop();
}

bool Png_Image_Data::start(int width, const Idat_Sink& sink)
{
    stop();
    Row_Size = static_cast<std::size_t>(width) * PIXEL_BYTES;
    try {
        Prior_Row.assign(Row_Size, 0);
        Candidates.assign(PNG_FILTERS * (Row_Size + 1), 0);
        Output.resize(IDAT_CHUNK_SIZE);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Sink = sink;
    Stream = z_stream{};
    if (deflateInit(&Stream, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    Started = true;
    Stream.next_out = Output.data();
    Stream.avail_out = static_cast<uInt>(Output.size());
    return true;
}

void Png_Image_Data::stop()
{
    if (Started) deflateEnd(&Stream);
    Started = false;
}

// Each filter form of the row; the one whose bytes, read as signed, sum to the least
// absolute value is chosen (the first such in filter order).
void Png_Image_Data::filter_row(const unsigned char* rgb)
{
    const std::size_t stride = Row_Size + 1;
    long best_sum = -1;
    for (int filter = 0; filter < PNG_FILTERS; ++filter) {
        unsigned char* out = Candidates.data() + filter * stride;
        out[0] = static_cast<unsigned char>(filter);
        long sum = 0;
        for (std::size_t i = 0; i < Row_Size; ++i) {
            const int left = i >= PIXEL_BYTES ? rgb[i - PIXEL_BYTES] : 0;
            const int up = Prior_Row[i];
            const int up_left = i >= PIXEL_BYTES ? Prior_Row[i - PIXEL_BYTES] : 0;
            int predicted = 0;
            switch (filter) {
                case 1: predicted = left; break;
                case 2: predicted = up; break;
                case 3: predicted = (left + up) / 2; break;
                case 4: predicted = paeth(left, up, up_left); break;
                default: break;
            }
            const auto value = static_cast<unsigned char>(rgb[i] - predicted);
            out[i + 1] = value;
            sum += value < 128 ? value : 256 - value;
        }
        if (best_sum < 0 || sum < best_sum) {
            best_sum = sum;
            Chosen = out;
        }
    }
}

bool Png_Image_Data::add_row(const unsigned char* rgb)
{
    if (!Started) return false;
    filter_row(rgb);
    std::copy(rgb, rgb + Row_Size, Prior_Row.begin());
    return deflate_input(Chosen, Row_Size + 1, Z_NO_FLUSH);
}

bool Png_Image_Data::flush()
{
    return Started && deflate_input(nullptr, 0, Z_SYNC_FLUSH);
}

bool Png_Image_Data::finish()
{
    const bool finished = Started && deflate_input(nullptr, 0, Z_FINISH);
    stop();
    return finished;
}

// Deflates the input; a full output buffer becomes a chunk, and a flush or the finish
// hands on whatever is waiting.
bool Png_Image_Data::deflate_input(const unsigned char* data, std::size_t size, int mode)
{
    Stream.next_in = const_cast<unsigned char*>(data);
    Stream.avail_in = static_cast<uInt>(size);
    for (;;) {
        const int result = deflate(&Stream, mode);
        if (result == Z_STREAM_ERROR) return false;
        const bool full = Stream.avail_out == 0;
        const bool done = mode == Z_FINISH ? result == Z_STREAM_END : Stream.avail_in == 0 && !full;
        if (full || (done && mode != Z_NO_FLUSH)) {
            const std::size_t waiting = Output.size() - Stream.avail_out;
            if (waiting > 0 && !Sink(Output.data(), waiting)) return false;
            Stream.next_out = Output.data();
            Stream.avail_out = static_cast<uInt>(Output.size());
        }
        if (done) return true;
    }
}

}  // namespace zorvex
