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

// Fills out with the row less what the predictor gives each byte from the byte left of
// it, the byte above it and the byte above that one (0 outside the row or above the first
// row); answers the sum of the filtered bytes read as signed, in absolute value.
template <class Predictor>
long filter_with(const unsigned char* rgb, const unsigned char* prior, std::size_t size, unsigned char* out,
                 Predictor predict)
{
    long sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const int left = i >= PIXEL_BYTES ? rgb[i - PIXEL_BYTES] : 0;
        const int up_left = i >= PIXEL_BYTES ? prior[i - PIXEL_BYTES] : 0;
        const auto value = static_cast<unsigned char>(rgb[i] - predict(left, prior[i], up_left));
        out[i] = value;
        sum += value < 128 ? value : 256 - value;
    }
    return sum;
}

// Each filter form of the row; the one of least sum is chosen (the first such in filter
// order: none, sub, up, average, Paeth).
void Png_Image_Data::filter_row(const unsigned char* rgb)
{
    const std::size_t stride = Row_Size + 1;
    const unsigned char* prior = Prior_Row.data();
    long sums[PNG_FILTERS];
    unsigned char* out[PNG_FILTERS];
    for (int filter = 0; filter < PNG_FILTERS; ++filter) {
        out[filter] = Candidates.data() + filter * stride;
        out[filter][0] = static_cast<unsigned char>(filter);
        ++out[filter];
    }
    sums[0] = filter_with(rgb, prior, Row_Size, out[0], [](int, int, int) { return 0; });
    sums[1] = filter_with(rgb, prior, Row_Size, out[1], [](int left, int, int) { return left; });
    sums[2] = filter_with(rgb, prior, Row_Size, out[2], [](int, int up, int) { return up; });
    sums[3] =
        filter_with(rgb, prior, Row_Size, out[3], [](int left, int up, int) { return (left + up) / 2; });
    sums[4] = filter_with(rgb, prior, Row_Size, out[4], paeth);
    int best = 0;
    for (int filter = 1; filter < PNG_FILTERS; ++filter)
        if (sums[filter] < sums[best]) best = filter;
    Chosen = out[best] - 1;
}

bool Png_Image_Data::add_row(const unsigned char* rgb)
{
    if (!Started) return false;
    filter_row(rgb);
    std::copy(rgb, rgb + Row_Size, Prior_Row.begin());
    return deflate_input(Chosen, Row_Size + 1, Z_SYNC_FLUSH);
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
