#include "imagefile/gif_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/error_location.h"
#include "imagefile/picture_byte_stream.h"
#include "imagefile/picture_reader_support.h"

namespace zorvex {

namespace {

constexpr int LZW_MAX_BITS = 12;
constexpr int LZW_TABLE_SIZE = 1 << LZW_MAX_BITS;
constexpr int LZW_BAD_CODE_SIZE = -20;
// The longest string one code stands for: the table's size.
constexpr std::uint64_t GIF_MOST_CODE_PIXELS = LZW_TABLE_SIZE;

constexpr int GIF_EXTENSION = 0x21;
constexpr int GIF_IMAGE = 0x2C;
constexpr std::uint8_t GIF_COLOUR_TABLE = 0x80;  // in the screen's and the image's flags
constexpr std::uint8_t GIF_INTERLACED = 0x40;

// One call of read_gif_picture: the file, the picture being filled and the state of
// the LZW decoder, which lives for one image.
class Gif_Reader {
   public:
    Gif_Reader(Picture& picture, const std::string& file_name) : Target(picture), File_Name(file_name) {}
    void read();

   private:
    [[noreturn]] void invalid() const { located_error("Invalid GIF file format: %s\n", File_Name.c_str()); }
    [[noreturn]] static void premature_end() { located_error("Premature End Of File reading GIF image\n"); }
    int gif_read_byte();
    int read_word();
    void read_screen();
    void skip_extension();
    void read_image();
    int lzw_decode_image(int line_width);
    void lzw_reset_codes(int minimum_code_size);
    int lzw_next_code();
    int next_data_byte();
    void decode_code(int incoming);
    void put_pixel(int index);
    void gif_store_row(const std::uint8_t* indices, int count);

    Picture& Target;  // the picture being filled
    const std::string& File_Name;
    Picture_Byte_Stream File;

    int Code_Size = 0;   // bits of the next code
    int Clear_Code = 0;  // 2^minimum code size
    int End_Code = 0;
    int First_Free = 0;  // the first code that names a table entry
    int Next_Slot = 0;   // the table entry filled next
    int Slot_Limit = 0;  // 2^Code_Size
    int Bits_Left = 0;   // unread bits of Current_Byte
    int Block_Bytes_Left = 0;
    int Current_Byte = 0;
    bool Data_Ended = false;  // a zero-length sub-block came before the end code
    int Previous_Code = 0;
    int First_Index = 0;  // first pixel of the string last added to the table
    int Row_Counter = 0;  // the picture row stored next
    std::array<std::uint8_t, LZW_TABLE_SIZE> Suffix{};
    std::array<std::uint16_t, LZW_TABLE_SIZE> Prefix{};
    // A string is at most one pixel per table entry: every entry's prefix is an older
    // entry, so following the prefixes visits each entry at most once.
    std::array<std::uint8_t, LZW_TABLE_SIZE> Stack{};
    std::vector<std::uint8_t> Line;  // the pixels of the row being decoded
    int Line_Length = 0;
};

int Gif_Reader::gif_read_byte()
{
    const int value = File.byte();
    if (value < 0) premature_end();
    return value;
}

int Gif_Reader::read_word()
{
    const int low = gif_read_byte();
    return low | (gif_read_byte() << 8);
}

// The signature ("GIF", two digits and a letter-range byte) and the logical screen
// descriptor with the global colour table, which must be present.
void Gif_Reader::read_screen()
{
    std::uint8_t screen[13];
    for (std::uint8_t& b : screen) b = static_cast<std::uint8_t>(gif_read_byte());
    const auto digit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
    if (screen[0] != 'G' || screen[1] != 'I' || screen[2] != 'F' || !digit(screen[3]) || !digit(screen[4]) ||
        screen[5] < 'A' || screen[5] > 'z')
        invalid();
    const std::uint8_t flags = screen[10];
    if (!(flags & GIF_COLOUR_TABLE)) invalid();
    const int entries = 2 << (flags & 7);
    std::uint8_t table[3 * 256];
    for (int i = 0; i < 3 * entries; ++i) table[i] = static_cast<std::uint8_t>(gif_read_byte());
    set_palette(Target, table, entries);
}

// Passes over the label and the sub-blocks of an extension.
void Gif_Reader::skip_extension()
{
    gif_read_byte();
    for (int length = gif_read_byte(); length > 0; length = gif_read_byte()) {
        if (!File.skip(static_cast<std::uint64_t>(length))) premature_end();
    }
}

void Gif_Reader::read_image()
{
    read_word();  // left
    read_word();  // top
    const int width = read_word();
    const int height = read_word();
    const int flags = gif_read_byte();
    if (flags & GIF_INTERLACED) located_error("Error!  Can't deal with interlaced GIF files.");
    if ((flags & GIF_COLOUR_TABLE) || !picture_size_allowed(width, height)) invalid();
    // An LZW code is at least 3 bits and stands for at most GIF_MOST_CODE_PIXELS pixels,
    // so the bytes left bound the pixels the file can hold; a header that promises more
    // is refused before the picture is allocated.
    const std::uint64_t left = std::min<std::uint64_t>(File.bytes_left(), std::uint64_t{1} << 40);
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
        left * 8 / 3 * GIF_MOST_CODE_PIXELS)
        premature_end();
    if (!allocate_picture(Target, width, height, 1)) located_error("Cannot allocate memory for picture\n");
    Row_Counter = 0;
    // A minimum code size outside 2..9 decodes nothing: the rows stay index 0.
    lzw_decode_image(width);
}

void Gif_Reader::read()
{
    if (!File.open(File_Name)) located_error("Cannot open GIF file %s\n", File_Name.c_str());
    read_screen();
    for (;;) {
        const int block = gif_read_byte();
        if (block == GIF_EXTENSION) {
            skip_extension();
        } else if (block == GIF_IMAGE) {
            read_image();
            return;
        } else {
            break;  // the trailer, or anything else, before any image
        }
    }
    invalid();
}

void Gif_Reader::lzw_reset_codes(int minimum_code_size)
{
    Code_Size = minimum_code_size + 1;
    Slot_Limit = 1 << Code_Size;
    Clear_Code = 1 << minimum_code_size;
    End_Code = Clear_Code + 1;
    First_Free = Next_Slot = End_Code + 1;
    Bits_Left = 0;
    Block_Bytes_Left = 0;
}

// The next byte of the image data, across sub-blocks; -1 once a zero-length sub-block
// (the end of the data) has been read.
int Gif_Reader::next_data_byte()
{
    if (Block_Bytes_Left <= 0) {
        Block_Bytes_Left = gif_read_byte();
        if (Block_Bytes_Left == 0) {
            Data_Ended = true;
            return -1;
        }
    }
    --Block_Bytes_Left;
    return gif_read_byte();
}

// Codes are packed least significant bit first. Data that ends before the end code
// reads as the end code.
int Gif_Reader::lzw_next_code()
{
    if (Bits_Left == 0) {
        Current_Byte = next_data_byte();
        if (Data_Ended) return End_Code;
        Bits_Left = 8;
    }
    int result = Current_Byte >> (8 - Bits_Left);
    while (Code_Size > Bits_Left) {
        Current_Byte = next_data_byte();
        if (Data_Ended) return End_Code;
        result |= Current_Byte << Bits_Left;
        Bits_Left += 8;
    }
    Bits_Left -= Code_Size;
    return result & ((1 << Code_Size) - 1);
}

int Gif_Reader::lzw_decode_image(int line_width)
{
    const int minimum_code_size = gif_read_byte();
    if (minimum_code_size < 2 || minimum_code_size > 9) return LZW_BAD_CODE_SIZE;
    lzw_reset_codes(minimum_code_size);
    Previous_Code = First_Index = 0;
    Line.assign(static_cast<std::size_t>(line_width), 0);
    Line_Length = 0;
    // Decoding stops once every row is stored: the rest of the data would be dropped.
    while (Row_Counter < Target.pixel_height) {
        int incoming = lzw_next_code();
        if (incoming == End_Code) break;
        if (incoming != Clear_Code) {
            decode_code(incoming);
            continue;
        }
        Code_Size = minimum_code_size + 1;
        Next_Slot = First_Free;
        Slot_Limit = 1 << Code_Size;
        do incoming = lzw_next_code();
        while (incoming == Clear_Code);
        if (incoming == End_Code) break;
        if (incoming >= Next_Slot) invalid();  // no table entry yet to name
        Previous_Code = First_Index = incoming;
        put_pixel(incoming);
    }
    if (Line_Length > 0) gif_store_row(Line.data(), Line_Length);
    return 0;
}

// A code other than the clear and end codes: its string goes to the line, and the
// previous string plus this one's first pixel becomes a table entry.
void Gif_Reader::decode_code(int incoming)
{
    int code = incoming;
    int depth = 0;
    if (code >= Next_Slot) {
        if (code > Next_Slot) invalid();  // a code beyond the next free slot
        code = Previous_Code;
        Stack[depth++] = static_cast<std::uint8_t>(First_Index);
    }
    while (code >= First_Free) {
        Stack[depth++] = Suffix[code];
        code = Prefix[code];
    }
    const int first = code;  // a root code: a pixel index
    if (Next_Slot < Slot_Limit) {
        Suffix[Next_Slot] = static_cast<std::uint8_t>(first);
        First_Index = first;
        Prefix[Next_Slot] = static_cast<std::uint16_t>(Previous_Code);
        ++Next_Slot;
        Previous_Code = incoming;
    }
    if (Next_Slot >= Slot_Limit && Code_Size < LZW_MAX_BITS) {
        Slot_Limit <<= 1;
        ++Code_Size;
    }
    put_pixel(first);
    while (depth > 0) put_pixel(Stack[--depth]);
}

void Gif_Reader::put_pixel(int index)
{
    if (index >= Target.colour_count) located_error("Error - GIF Image Map Colour out of range\n");
    Line[static_cast<std::size_t>(Line_Length++)] = static_cast<std::uint8_t>(index);
    if (Line_Length == static_cast<int>(Line.size())) {
        gif_store_row(Line.data(), Line_Length);
        Line_Length = 0;
    }
}

// Stores the row as picture row Row_Counter; rows beyond the picture's height are
// dropped.
void Gif_Reader::gif_store_row(const std::uint8_t* indices, int count)
{
    if (Row_Counter < Target.pixel_height) {
        std::copy(indices, indices + count, Target.rows[static_cast<std::size_t>(Row_Counter)].begin());
    }
    ++Row_Counter;
}

}  // namespace

void read_gif_picture(Picture& picture, const std::string& file_name)
{
    Gif_Reader(picture, file_name).read();
}

}  // namespace zorvex
