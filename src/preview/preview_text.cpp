/*
 * Prepares the run's printed text and pixel bytes for the page. options_in_effect cuts the options
 * out of the output, json_string makes text of mixed encodings into a JSON literal, and base64
 * packs binary data. json_string first drops overwritten progress text, then walks the bytes,
 * using utf8_sequence to recognise UTF-8 and the code page table with append_utf8 for other high
 * bytes. The functions keep no state between calls.
 */
#include "preview/preview_text.h"

#include <cstdint>
#include <cstdio>

namespace zorvex {

namespace {

// Code page 437, bytes 0x80 to 0xFF, as Unicode code points.
constexpr std::uint16_t CP437_HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
// json_string indexes the table with c - 0x80 for any high byte, so it needs all 128 entries.
static_assert(sizeof CP437_HIGH / sizeof CP437_HIGH[0] == 128);

// Writes one to three bytes, enough for codes up to 0xFFFF and so for every table entry. For
// example 0xDF becomes C3 9F, and 0x2500 becomes E2 94 80.
void append_utf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at text[i] (2 to 4 bytes), or 0.
std::size_t utf8_sequence(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // Leads 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms,
    // and 0xF5 upwards would pass the last Unicode code point; all give 0.
    const std::size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // A sequence cut off by the end of the text also gives 0, which keeps the loop below within
    // the text.
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

// Text with every line cut to what follows its last carriage return.
std::string without_overwritten_text(std::string_view text)
{
    std::string out;
    std::size_t line_start = 0;
    for (const char c : text) {
        if (c == '\r') {
            // Drops only the current line, since line_start moves past each newline: "a\n10%\r20%"
            // becomes "a\n20%".
            out.resize(line_start);
        } else {
            out += c;
            if (c == '\n') line_start = out.size();
        }
    }
    return out;
}

}  // namespace

std::string options_in_effect(std::string_view output)
{
    constexpr std::string_view MARK = "Options in effect: ";
    const std::size_t start = output.find(MARK);
    if (start == std::string_view::npos) return {};
    // Both newlines must have arrived, otherwise a viewer could be sent half a line while the run
    // is still printing.
    const std::size_t first_end = output.find('\n', start);
    if (first_end == std::string_view::npos) return {};
    const std::size_t second_end = output.find('\n', first_end + 1);
    if (second_end == std::string_view::npos) return {};
    // For "Options in effect: +W4\n+H3\n" the mark is 19 characters and the second newline is at
    // 26, so 7 characters are returned: "+W4\n+H3", without the final newline.
    return std::string(output.substr(start + MARK.size(), second_end - start - MARK.size()));
}

std::string json_string(std::string_view raw, bool code_page_437)
{
    const std::string text = without_overwritten_text(raw);
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a plain char may be negative for high bytes and would then fail the
        // range tests and the table index.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t length = code_page_437 ? 0 : utf8_sequence(text, i)) {
            out.append(text, i, length);
            // One less than the length, because the loop adds the last step itself.
            i += length - 1;
        } else {
            append_utf8(out, CP437_HIGH[c - 0x80]);
        }
    }
    out += '"';
    return out;
}

std::string base64(std::string_view bytes)
{
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for each started group of three bytes: 1 to 3 bytes give 4, and 4 bytes give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Joins three bytes into 24 bits, which are then read as four 6-bit digits from the top.
        const std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += DIGITS[v >> 18];
        out += DIGITS[(v >> 12) & 63];
        out += DIGITS[(v >> 6) & 63];
        out += DIGITS[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits and become padding: the byte 4D alone gives "TQ==", and
        // 4D 61 gives "TWE=". Whole RGB pixels are three bytes each and never get here.
        const std::uint32_t v = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
        out += DIGITS[v >> 18];
        out += DIGITS[(v >> 12) & 63];
        out += rest == 2 ? DIGITS[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace zorvex
