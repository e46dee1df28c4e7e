// Picture files written byte by byte into a scratch directory and read through
// read_picture_file, keeping the error stream and how the read ended.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "imagefile/picture_file_dispatch.h"
#include "unit/control/stream_capture.h"

namespace zorvex {

// A file's bytes, built up in order.
struct Bytes {
    std::vector<std::uint8_t> data;

    Bytes& operator()(std::initializer_list<int> values)
    {
        for (int v : values) data.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Bytes& text(const char* characters)
    {
        while (*characters) data.push_back(static_cast<std::uint8_t>(*characters++));
        return *this;
    }
    Bytes& le16(int v) { return (*this)({v & 0xFF, (v >> 8) & 0xFF}); }
    Bytes& be16(int v) { return (*this)({(v >> 8) & 0xFF, v & 0xFF}); }
    Bytes& be32(std::uint32_t v)
    {
        be16(static_cast<int>(v >> 16));
        return be16(static_cast<int>(v & 0xFFFF));
    }
    Bytes& repeat(std::size_t count, int v)
    {
        data.insert(data.end(), count, static_cast<std::uint8_t>(v));
        return *this;
    }
    Bytes& append(const Bytes& more)
    {
        data.insert(data.end(), more.data.begin(), more.data.end());
        return *this;
    }
};

struct Read_Outcome {
    int status = 0;     // 0 when the reader returned, else the status it ended the run with
    std::string error;  // the error stream
};

class Picture_Files : public ::testing::Test {
   protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorvex-pictures-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }

    std::string write(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data.data()),
                  static_cast<std::streamsize>(bytes.data.size()));
        return path(name);
    }

    // Reads the file as the given kind into `picture`.
    static Read_Outcome read_file(Picture& picture, int file_type, const std::string& file_name,
                                  bool for_height_field = false)
    {
        Read_Outcome outcome;
        Stream_Capture error(Streams.Error);
        picture.file_type = file_type;
        try {
            read_picture_file(picture, file_name, for_height_field);
        } catch (const Program_Exit& stop) {
            outcome.status = stop.status;
        }
        outcome.error = error.text();
        return outcome;
    }

    Read_Outcome read(Picture& picture, int file_type, const Bytes& bytes) const
    {
        return read_file(picture, file_type, write("picture", bytes));
    }

    std::string dir;
};

// The red, green and blue of a true-colour picture's pixel.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

inline void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

inline Rgb pixel_colour(const Picture& picture, int column, int row)
{
    const auto at = [&](int plane) {
        return picture.rows[3 * static_cast<std::size_t>(row) + plane][column];
    };
    return {at(0), at(1), at(2)};
}

// Every pixel of a true-colour picture, rows from the top.
inline std::vector<Rgb> pixel_colours(const Picture& picture)
{
    std::vector<Rgb> colours;
    for (int row = 0; row < picture.pixel_height; ++row)
        for (int column = 0; column < picture.pixel_width; ++column)
            colours.push_back(pixel_colour(picture, column, row));
    return colours;
}

// Every palette index of a palette picture, rows from the top.
inline std::vector<int> pixel_indices(const Picture& picture)
{
    std::vector<int> indices;
    for (const std::vector<std::uint8_t>& row : picture.rows)
        indices.insert(indices.end(), row.begin(), row.end());
    return indices;
}

}  // namespace zorvex
