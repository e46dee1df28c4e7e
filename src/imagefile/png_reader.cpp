#include "imagefile/png_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <new>
#include <vector>

#include "imagefile/picture_byte_stream.h"
#include "imagefile/picture_reader_support.h"

namespace zorvex {

namespace {

constexpr int PNG_PALETTE_SIZE = 256;

// libpng reports a fault through this: no message of its own, a jump back to the
// reader's setjmp, which answers that the file is invalid.
void png_fault(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void png_quiet_warning(png_structp, png_const_charp) {}

// The libpng read structures of one read, released with it.
struct Png_Handles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Png_Handles() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The file's image as libpng hands out its rows after the transformations: one byte per
// palette index, one or two bytes per sample.
struct Png_Layout {
    int width = 0;
    int height = 0;
    bool palette = false;
    int channels = 0;      // 1 grey or palette, 2 grey and alpha, 3 RGB, 4 RGBA
    int sample_bytes = 1;  // 2 for 16-bit files
    int passes = 1;        // 7 for interlaced files
    std::size_t row_bytes = 0;
    int palette_size = 0;
    png_color palette_colours[PNG_PALETTE_SIZE] = {};
    int alpha_count = 0;  // palette entries given an alpha by the transparency chunk
    png_byte palette_alpha[PNG_PALETTE_SIZE] = {};
};

// Reads the header and settles the transformations. Only trivially destructible locals
// live in the functions that call setjmp, so that libpng's longjmp skips no destructor.
bool read_png_header(Png_Handles& handles, std::FILE* file, Png_Layout& layout)
{
    if (setjmp(png_jmpbuf(handles.png))) return false;
    png_init_io(handles.png, file);
    png_read_info(handles.png, handles.info);
    const int bit_depth = png_get_bit_depth(handles.png, handles.info);
    const int colour_type = png_get_color_type(handles.png, handles.info);
    layout.width = static_cast<int>(png_get_image_width(handles.png, handles.info));
    layout.height = static_cast<int>(png_get_image_height(handles.png, handles.info));
    layout.palette = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (layout.palette) {
        png_colorp colours = nullptr;
        if (!png_get_PLTE(handles.png, handles.info, &colours, &layout.palette_size)) return false;
        std::copy_n(colours, std::min(layout.palette_size, PNG_PALETTE_SIZE), layout.palette_colours);
        png_bytep alpha = nullptr;
        if (png_get_tRNS(handles.png, handles.info, &alpha, &layout.alpha_count, nullptr) && alpha) {
            layout.alpha_count = std::clamp(layout.alpha_count, 0, PNG_PALETTE_SIZE);
            std::copy_n(alpha, layout.alpha_count, layout.palette_alpha);
        } else {
            layout.alpha_count = 0;
        }
    } else if (png_get_valid(handles.png, handles.info, PNG_INFO_tRNS)) {
        // A grey or RGB file's one transparent colour becomes an alpha channel.
        png_set_tRNS_to_alpha(handles.png);
    }
    if (bit_depth < 8) {
        if (layout.palette)
            png_set_packing(handles.png);
        else
            png_set_expand_gray_1_2_4_to_8(handles.png);
    }
    layout.passes = png_set_interlace_handling(handles.png);
    png_read_update_info(handles.png, handles.info);
    layout.channels = png_get_channels(handles.png, handles.info);
    layout.sample_bytes = png_get_bit_depth(handles.png, handles.info) == 16 ? 2 : 1;
    layout.row_bytes = png_get_rowbytes(handles.png, handles.info);
    return true;
}

// Picture row `row` from one row as libpng hands it out; false for a palette index
// beyond the palette.
bool store_png_row(Picture& picture, const Png_Layout& layout, const std::uint8_t* bytes, int row)
{
    const std::size_t r = static_cast<std::size_t>(row);
    if (layout.palette) {
        std::vector<std::uint8_t>& indices = picture.rows[r];
        for (std::size_t x = 0; x < indices.size(); ++x) {
            if (bytes[x] >= layout.palette_size) return false;
            indices[x] = bytes[x];
        }
        return true;
    }
    const bool grey = layout.channels <= 2;
    const bool alpha = layout.channels % 2 == 0;
    const std::size_t pixel_bytes = static_cast<std::size_t>(layout.channels * layout.sample_bytes);
    const std::size_t step = static_cast<std::size_t>(layout.sample_bytes);
    for (std::size_t x = 0; x < picture.rows[3 * r].size(); ++x) {
        const std::uint8_t* pixel = bytes + x * pixel_bytes;  // high byte first in 16-bit files
        for (std::size_t c = 0; c < 3; ++c) picture.rows[3 * r + c][x] = pixel[grey ? 0 : c * step];
        if (alpha)
            picture.transmit_rows[r][x] =
                static_cast<std::uint8_t>(255 - pixel[(layout.channels - 1) * step]);
        if (!picture.sample_rows.empty()) {
            picture.sample_rows[r][x] =
                static_cast<std::uint16_t>(step == 2 ? (pixel[0] << 8) | pixel[1] : pixel[0] << 8);
        }
    }
    return true;
}

// Reads every row into the picture. A plain file is read row by row through one row of
// `buffer`; an interlaced one needs the whole image in it before any row is complete.
bool read_png_rows(Png_Handles& handles, const Png_Layout& layout, std::vector<std::uint8_t>& buffer,
                   Picture& picture)
{
    if (setjmp(png_jmpbuf(handles.png))) return false;
    const bool whole = layout.passes > 1;
    for (int pass = 0; pass < layout.passes; ++pass) {
        for (int row = 0; row < layout.height; ++row) {
            std::uint8_t* bytes =
                buffer.data() + (whole ? static_cast<std::size_t>(row) * layout.row_bytes : 0);
            png_read_row(handles.png, bytes, nullptr);
            if (!whole && !store_png_row(picture, layout, bytes, row)) return false;
        }
    }
    for (int row = 0; whole && row < layout.height; ++row) {
        if (!store_png_row(picture, layout, buffer.data() + static_cast<std::size_t>(row) * layout.row_bytes,
                           row))
            return false;
    }
    return true;
}

// The picture's rows for the layout, zero-filled, and the row buffer; false when memory
// runs out.
bool allocate_png_picture(Picture& picture, const Png_Layout& layout, bool for_height_field,
                          std::vector<std::uint8_t>& buffer)
{
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t height = static_cast<std::size_t>(layout.height);
    if (!allocate_picture(picture, layout.width, layout.height, layout.palette ? 1 : 3)) return false;
    try {
        if (!layout.palette && layout.channels % 2 == 0)
            picture.transmit_rows.assign(height, std::vector<std::uint8_t>(width));
        if (!layout.palette && layout.channels <= 2 && for_height_field)
            picture.sample_rows.assign(height, std::vector<std::uint16_t>(width));
        buffer.resize(layout.row_bytes * (layout.passes > 1 ? height : 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void read_png_picture(Picture& picture, const std::string& file_name, bool for_height_field)
{
    const char* name = file_name.c_str();
    Picture_Byte_Stream file;
    if (!file.open(file_name)) located_error("Cannot open PNG file %s\n", name);
    Png_Handles handles;
    handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fault, png_quiet_warning);
    if (handles.png) handles.info = png_create_info_struct(handles.png);
    if (!handles.info) located_error("Cannot allocate memory for picture: %s\n", name);

    Png_Layout layout;
    if (!read_png_header(handles, file.file(), layout) || !picture_size_allowed(layout.width, layout.height))
        located_error("Invalid PNG file %s\n", name);
    if (layout.palette) {
        // Every index is checked against the file's own entries as the rows are read.
        std::vector<std::uint8_t> rgb;
        for (int i = 0; i < layout.palette_size; ++i) {
            const png_color& colour = layout.palette_colours[i];
            rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
        }
        set_palette(picture, rgb.data(), layout.palette_size);
        for (int i = 0; i < std::min(layout.alpha_count, layout.palette_size); ++i)
            picture.palette[static_cast<std::size_t>(i)].transmit =
                static_cast<std::uint16_t>(255 - layout.palette_alpha[i]);
    }
    std::vector<std::uint8_t> buffer;
    if (!allocate_png_picture(picture, layout, for_height_field, buffer))
        located_error("Cannot allocate memory for picture: %s\n", name);
    if (!read_png_rows(handles, layout, buffer, picture)) located_error("Invalid PNG file %s\n", name);
}

}  // namespace zorvex
