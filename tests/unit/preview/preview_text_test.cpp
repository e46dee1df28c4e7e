// The page's text: the options line taken from the run's output, JSON strings of the
// messages and the report, base64 of the pixels.
#include "preview/preview_text.h"

#include <gtest/gtest.h>

namespace zorvex {
namespace {

TEST(PreviewText, OptionsLineIsTheTwoLinesAfterTheMark)
{
    const std::string echo = "\nZorvex Options in effect: +d03 +ft -w8\n-k0.000 -ia.zorv \nWarning\n";
    EXPECT_EQ(options_in_effect(echo), "+d03 +ft -w8\n-k0.000 -ia.zorv ");
    EXPECT_EQ(options_in_effect("\nZorvex Options in effect: +d03 +ft -w8\n-k0.000"), "");
    EXPECT_EQ(options_in_effect("Parsing...\n"), "");
}

TEST(PreviewText, JsonStrings)
{
    struct Case {
        std::string text;
        bool code_page_437;
        std::string json;
    };
    const Case cases[] = {
        {"a\"b\\c\n", false, "\"a\\\"b\\\\c\\n\""},
        {"tab\there\x01", false, "\"tab\\u0009here\\u0001\""},
        // A progress line overwritten by carriage returns keeps its last text.
        {"Line 1\rLine 2\rLine 3\ndone\n", false, "\"Line 3\\ndone\\n\""},
        // UTF-8 passes; a byte that is no UTF-8 is read as code page 437.
        {"caf\xc3\xa9 \xba", false, "\"caf\xc3\xa9 \xe2\x95\x91\""},
        // The report's frame is code page 437 even where its bytes look like UTF-8.
        {"\xcd\xbb", true, "\"\xe2\x95\x90\xe2\x95\x97\""},
        {"\xcd\xbb", false, "\"\xcd\xbb\""},
    };
    for (const Case& c : cases) EXPECT_EQ(json_string(c.text, c.code_page_437), c.json) << c.text;
}

TEST(PreviewText, Base64OfEveryLengthOfTail)
{
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    EXPECT_EQ(base64("foobar"), "Zm9vYmFy");
    EXPECT_EQ(base64(std::string("\xff\x00\xfe", 3)), "/wD+");
}

}  // namespace
}  // namespace zorvex
