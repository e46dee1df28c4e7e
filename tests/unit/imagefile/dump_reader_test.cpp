#include "imagefile/dump_reader.h"

#include <gtest/gtest.h>

#include "unit/imagefile/picture_files.h"

namespace zorvex {
namespace {

using Dump_Reader_Test = Picture_Files;

// One record of a 2-pixel-wide file: the line number, then the reds, greens and blues.
Bytes dump_record(int line, const Rgb& left, const Rgb& right)
{
    Bytes bytes;
    return bytes.le16(line)({left.red, right.red, left.green, right.green, left.blue, right.blue});
}

TEST_F(Dump_Reader_Test, RecordsInAnyOrderAndMissingLinesBlack)
{
    const Rgb a{1, 2, 3};
    const Rgb b{250, 251, 252};
    const Rgb c{10, 20, 30};
    Bytes file;
    file.le16(2).le16(4);
    // As many records as lines (the file is as long as its header promises), one of them
    // beyond the height.
    file.append(dump_record(3, a, b)).append(dump_record(0, c, c)).append(dump_record(3, b, a));
    file.append(dump_record(9, a, a));
    Picture picture;
    const Read_Outcome outcome = read(picture, DUMP_FILE, file);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(picture.pixel_width, 2);
    EXPECT_EQ(picture.pixel_height, 4);
    EXPECT_EQ(picture.colour_count, 0);
    // Lines 1 and 2 have no record; the second record of line 3 replaces the first; line 9
    // is passed over.
    const Rgb black{0, 0, 0};
    EXPECT_EQ(pixel_colours(picture), (std::vector<Rgb>{c, c, black, black, black, black, b, a}));
}

}  // namespace
}  // namespace zorvex
