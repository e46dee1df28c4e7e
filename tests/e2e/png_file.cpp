/*
 * Builds and takes apart PNG bytes in memory for the render tests. Decoding combines a hand-made
 * walk over the chunks, for facts the pixel reader doesn't return, with libpng's simplified API
 * for the pixels. Whole pictures are also written by libpng, while truncated ones are assembled
 * chunk by chunk around a single zlib stream. Targa pixels can be reordered to match the decoded
 * rows.
 */
#include "e2e/png_file.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace zorvex_e2e {

namespace {

// Finds the rows chunk and the end chunk by walking the chunks.
void read_chunks(const std::string& bytes, Png_Picture& picture)
{
    // The first chunk follows the 8-byte signature. Each chunk adds 12 bytes to its data: length,
    // type and CRC, 4 each.
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        const std::size_t length = (std::size_t{byte(0)} << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "tEXt" && at + 8 + length <= bytes.size()) {
            const std::string data = bytes.substr(at + 8, length);
            const std::string key = "Zorvex image rows";
            if (data.compare(0, key.size() + 1, key + '\0') == 0)
                picture.rows_text = data.substr(key.size() + 1);
        }
        // True only if the end chunk's last byte is also the file's last, so trailing bytes leave
        // it false.
        if (type == "IEND") picture.ends_with_iend = at + 12 == bytes.size();
        at += 12 + length;
    }
}

}  // namespace

Png_Picture decode_png(const std::string& bytes)
{
    Png_Picture picture;
    // Runs before libpng so that the chunk findings are kept even when decoding fails and
    // `decoded` stays false.
    read_chunks(bytes, picture);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    picture.decoded = true;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.assign(rgb.begin(), rgb.end());
    return picture;
}

std::string png_rgba(int width, int height, const std::string& rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call only computes the size; the second writes into a buffer of that size.
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

// A chunk: length, type, data, CRC of type and data.
std::string png_chunk(const std::string& type, const std::string& data)
{
    const auto word = [](std::size_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const std::string body = type + data;
    // The length field is left out of the CRC, as PNG requires.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return word(data.size()) + body + word(crc);
}

// Deflates the rows (each with filter byte 0) and sync-flushes the stream.
std::string deflate_rows(z_stream& stream, const std::string& rows)
{
    std::string out(rows.size() * 2 + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.data()));
    stream.avail_in = static_cast<uInt>(rows.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // A sync flush ends on a byte boundary, so these rows can be inflated although the stream is
    // never finished. The window is kept, so a later call continues the same stream.
    deflate(&stream, Z_SYNC_FLUSH);
    out.resize(out.size() - stream.avail_out);
    return out;
}

std::string png_as_killed(int width, int height, int first_row, int image_height, const std::string& rgb,
                          int flushed, std::size_t cut)
{
    const auto word = [](int v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    std::string file = "\x89PNG\r\n\x1a\n";
    file += png_chunk("IHDR", word(width) + word(height) + std::string("\x08\x02\0\0\0", 5));
    file += png_chunk("tEXt", "Zorvex image rows" + std::string(1, '\0') + std::to_string(first_row) + " " +
                                  std::to_string(image_height));
    const std::size_t row_size = static_cast<std::size_t>(width) * 3;
    const auto rows = [&](int from, int count) {
        std::string bytes;
        // Each row gains a leading filter byte: at width 8 it takes 1 + 24 = 25 bytes.
        for (int r = from; r < from + count; ++r) bytes += '\0' + rgb.substr(r * row_size, row_size);
        return bytes;
    };
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    if (flushed > 0) file += png_chunk("IDAT", deflate_rows(stream, rows(0, flushed)));
    // `cut` counts from the start of the chunk, not of its data: 7 keeps the 4 length bytes and 3
    // of the type. file.size() is still the length before this chunk, as the assignment comes
    // last.
    if (cut > 0)
        file =
            (file + png_chunk("IDAT", deflate_rows(stream, rows(flushed, 1)))).substr(0, file.size() + cut);
    deflateEnd(&stream);
    return file;
}

std::string targa_rgb(const std::string& targa)
{
    std::string rgb;
    // Pixels start at byte 18, which assumes no image ID or colour map after the header; an
    // incomplete last pixel is dropped.
    for (std::size_t at = 18; at + 3 <= targa.size(); at += 3) {
        rgb += targa[at + 2];
        rgb += targa[at + 1];
        rgb += targa[at];
    }
    return rgb;
}

}  // namespace zorvex_e2e
