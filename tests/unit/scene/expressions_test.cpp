// Float, vector and colour expressions, scale vectors and colour maps read from text.
#include "scene/expressions.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/colour_maps.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_statements.h"
#include "texture/colour_map.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

// Reads the whole text with the reader; the reader must stop exactly at the end.
template <typename Reader>
Parse_Result read_all(const std::string& text, Reader reader, double version = 2.0)
{
    // The version is set in the last callback, which prepares the options for the run. Texts that
    // are meant to fail go to run_on_text directly, without the check for the end.
    return run_on_text(
        text,
        [&] {
            reader();
            // An expression ends at the first token that does not continue it. That token must
            // still be there to read, so the next one has to be the end of the file.
            next_token();
            EXPECT_EQ(Token.Kind, END_OF_FILE_TOKEN) << "reader stopped early in: " << text;
        },
        [&] { Options.Language_Version = version; });
}

// Compares to within a few units in the last place, which suits these short sums and products of
// small numbers.
void expect_vector(const Vector& v, double x, double y, double z, const std::string& what)
{
    EXPECT_DOUBLE_EQ(v.x, x) << what;
    EXPECT_DOUBLE_EQ(v.y, y) << what;
    EXPECT_DOUBLE_EQ(v.z, z) << what;
}

TEST(FloatExpressions, Values)
{
    struct Case {
        const char* text;
        double version;
        double expected;
    };
    // Equal operators group from the left: 1-2-3 is -4, where grouping from the right would give
    // 2, and 12/4/3 is 1 and not 9. The clock is 0.5, so .5*clock is 0.25. A sign or a pair of
    // parentheses is part of a single factor, which is why -3 and (4) are read whole even at
    // version 1.0.
    const Case cases[] = {
        {"1+2*3", 2.0, 7.0},   {"(1+2)*3", 2.0, 9.0}, {"1-2-3", 2.0, -4.0}, {"12/4/3", 2.0, 1.0},
        {"-(2+1)", 2.0, -3.0}, {"- -2", 2.0, 2.0},    {"+ + 3", 2.0, 3.0},  {".5*clock", 2.0, 0.25},
        {"version", 1.5, 1.5}, {"-3", 1.0, -3.0},     {"(4)", 1.0, 4.0},
    };
    for (const Case& c : cases) {
        double value = 0.0;
        Options.Clock_Value = 0.5;
        Parse_Result result = run_on_text(
            std::string(c.text) + "\n",
            [&] {
                value = read_float();
                next_token();
                EXPECT_EQ(Token.Kind, END_OF_FILE_TOKEN) << c.text;
            },
            [&] {
                Options.Language_Version = c.version;
                Options.Clock_Value = 0.5;
            });
        EXPECT_EQ(result.status, 0) << c.text << result.err;
        EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
    }
}

TEST(FloatExpressions, BeforeVersionOnePointFiveOnlyOneFactorIsRead)
{
    double value = 0.0;
    int following = -1;
    // At version 1.0 the reader stops after the 1 and leaves the plus sign as the next token, so a
    // caller can go on from there.
    run_on_text(
        "1+2\n",
        [&] {
            value = read_float();
            next_token();
            following = Token.Kind;
        },
        [] { Options.Language_Version = 1.0; });
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_EQ(following, PLUS_TOKEN);
}

TEST(FloatExpressions, Errors)
{
    struct Case {
        const char* text;
        std::string message;
    };
    const Case cases[] = {
        {"foo\n", "float factor expected but undeclared identifier 'foo' found instead.\n"},
        {"(1+2 }\n", ") expected but } found instead.\n"},
        {"*2\n", "float factor expected but * found instead.\n"},
        // Values that are not finite numbers: too large a literal, a division by zero,
        // infinity less infinity.
        {"1e400 }\n", "Float value out of range"},
        {"1/0 }\n", "Float value out of range"},
        {"(1e300*1e300)-(1e300*1e300) }\n", "Float value out of range"},
    };
    for (const Case& c : cases) {
        Parse_Result result = run_on_text(c.text, [] { read_float(); });
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.err, error_header(1) + c.message) << c.text;
    }
}

TEST(VectorExpressions, Values)
{
    struct Case {
        const char* text;
        double x, y, z;
    };
    // Operators work component by component, and a float beside a vector counts for all three:
    // <1,2,3>+1 is <2,3,4>, and <2,4,6>/<2,2,2> is <1,2,3>. The commas between components may be
    // left out. A single-letter axis is a full vector, so x+y-z is <1,1,-1>.
    const Case cases[] = {
        {"-x", -1, 0, 0},
        {"-2*x", -2, 0, 0},
        {"2*x", 2, 0, 0},
        {"<1,2,3>*2", 2, 4, 6},
        {"<2,4,6>/<2,2,2>", 1, 2, 3},
        {"<1+1, 2*3, 4>", 2, 6, 4},
        {"<1 2 3>", 1, 2, 3},
        {"x+y-z", 1, 1, -1},
        {"(x+y)*3", 3, 3, 0},
        {"<1,2,3>+1", 2, 3, 4},
        {"+y", 0, 1, 0},
    };
    for (const Case& c : cases) {
        Vector v;
        Parse_Result result = read_all(std::string(c.text) + "\n", [&] { read_vector(v); });
        EXPECT_EQ(result.status, 0) << c.text << result.err;
        expect_vector(v, c.x, c.y, c.z, c.text);
    }
}

TEST(VectorExpressions, FloatWhereAVectorIsRequired)
{
    Vector v;
    // At version 1.0 a lone float stands for a vector with that value in each component, so 5
    // gives <5,5,5>.
    Parse_Result old_version = read_all(
        "5\n", [&] { read_vector(v); }, 1.0);
    EXPECT_EQ(old_version.status, 0);
    expect_vector(v, 5, 5, 5, "version 1.0");

    Parse_Result new_version = run_on_text(
        "5\n", [&] { read_vector(v); }, [] { Options.Language_Version = 2.0; });
    EXPECT_EQ(new_version.status, 1);
    EXPECT_EQ(new_version.err, "\n" + error_header(2) + "Vector expected but float only expression found");
}

TEST(VectorExpressions, BeforeVersionOnePointFiveOnlyOneFactorIsRead)
{
    Vector v;
    int following = -1;
    // The vector is one factor, so at version 1.0 the multiplication is not carried out: the
    // result is <1,2,3>, not <2,4,6>, and the star is the next token.
    run_on_text(
        "<1,2,3>*2\n",
        [&] {
            read_vector(v);
            next_token();
            following = Token.Kind;
        },
        [] { Options.Language_Version = 1.0; });
    expect_vector(v, 1, 2, 3, "version 1.0");
    EXPECT_EQ(following, STAR_TOKEN);
}

TEST(VectorExpressions, Errors)
{
    struct Case {
        const char* text;
        int line;
        std::string message;
    };
    // One component that is not finite is enough to refuse the vector: only y is divided by zero
    // in <1,1,1>/<1,0,1>. In <1e300,0,0>*1e300 both operands are finite, but the product is too
    // large for a double.
    const Case cases[] = {
        {"<1,2 }\n", 1, "float factor expected but } found instead.\n"},
        {"<1,2,3 }\n", 1, "> expected but } found instead.\n"},
        {"(x }\n", 1, ") expected but } found instead.\n"},
        {"sphere\n", 1, "vector factor expected but sphere found instead.\n"},
        {"<1,1,1>/<1,0,1> }\n", 1, "Float value out of range"},
        {"<1e300,0,0>*1e300 }\n", 1, "Float value out of range"},
        {"<0,1e400,0> }\n", 1, "Float value out of range"},
    };
    for (const Case& c : cases) {
        Vector v;
        Parse_Result result = run_on_text(c.text, [&] { read_vector(v); });
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.err, error_header(c.line) + c.message) << c.text;
    }
}

TEST(VectorExpressions, ScaleVectorReplacesZeroFactorsWithAWarning)
{
    Vector v;
    // Only the zero is replaced: 2 and 1 pass through and y becomes 1. The warning goes to the
    // output stream and the parse succeeds.
    Parse_Result result = read_all(
        "<2, 0, 1>\n", [&] { read_scale_vector(v); }, 1.0);
    EXPECT_EQ(result.status, 0);
    expect_vector(v, 2, 1, 1, "scale");
    // Printed whatever the version, at the token after the vector (the end of file, line 2).
    EXPECT_EQ(result.out, warning_header(2) + "Illegal Value: Scale Y by 0.0. Changed to 1.0\n");

    // Runs at version 2.0, so a scale takes a lone float where read_vector refuses it. The 0 is
    // spread over the three components first, and each is then replaced with a warning of its own,
    // in the order X, Y, Z.
    result = read_all("0\n", [&] { read_scale_vector(v); });
    expect_vector(v, 1, 1, 1, "uniform zero");
    EXPECT_EQ(result.out, warning_header(2) + "Illegal Value: Scale X by 0.0. Changed to 1.0\n" +
                              warning_header(2) + "Illegal Value: Scale Y by 0.0. Changed to 1.0\n" +
                              warning_header(2) + "Illegal Value: Scale Z by 0.0. Changed to 1.0\n");
}

// Parentheses, unary signs and vectors nested far beyond any real scene are stopped with a
// message instead of running out of stack; nesting well inside the limit works.
TEST(Expressions, DeepNestingIsStopped)
{
    // Builds depth copies of open, the inner text, then depth copies of close. A unary sign has
    // nothing to close, so its close is empty.
    auto nested = [](const std::string& open, const std::string& inner, const std::string& close, int depth) {
        std::string text;
        for (int i = 0; i < depth; i++) text += open;
        text += inner;
        for (int i = 0; i < depth; i++) text += close;
        return text + "\n";
    };
    struct Case {
        std::string text;
        bool vector;
    };
    // Both readers are tried with parentheses and with signs, since each of these four forms must
    // be stopped by the depth limit. The limit lies somewhere between the 900 levels accepted
    // below and these 5000.
    const Case too_deep[] = {
        {nested("(", "1", ")", 5000), false},
        {nested("-", "1", "", 5000), false},
        {nested("(", "x", ")", 5000), true},
        {nested("-", "x", "", 5000), true},
    };
    for (const Case& c : too_deep) {
        Vector v;
        Parse_Result result = run_on_text(c.text, [&] {
            if (c.vector) {
                read_vector(v);
            } else {
                read_float();
            }
        });
        // The texts run to thousands of characters, so a failure shows only the first ten, enough
        // to tell the forms apart.
        EXPECT_EQ(result.status, 1) << c.text.substr(0, 10);
        EXPECT_EQ(result.err, error_header(1) + "Expression nested too deeply") << c.text.substr(0, 10);
        // Every level is given back, the refused one included.
        EXPECT_EQ(Expressions.Depth, 0) << c.text.substr(0, 10);
    }

    double value = 0.0;
    // Runs after the four refused texts, so it would also fail if they had left levels counted.
    Parse_Result result = read_all(nested("(", "2", ")", 900), [&] { value = read_float(); });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_DOUBLE_EQ(value, 2.0);
}

TEST(Colours, Values)
{
    struct Case {
        const char* text;
        Colour expected;
    };
    // Expected values are in the order red, green, blue, filter. Items apply from left to right
    // and each changes only what it names: in rgbf <1, 0, 0, 0.5> red 0 the red goes back to 0 and
    // the filter stays 0.5. The later of two equal items wins, and blue 3 is kept although it is
    // above 1.
    const Case cases[] = {
        {"red 1 green 0.5", {1, 0.5, 0, 0}},
        {"rgb <1,1,1> filter 0.5", {1, 1, 1, 0.5}},
        {"rgbf <1, 0, 0, 0.5> red 0", {0, 0, 0, 0.5}},
        {"rgbf <0.1 0.2 0.3 0.4>", {0.1, 0.2, 0.3, 0.4}},
        {"blue 2 blue 3", {0, 0, 3, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts from 9 in each component, so that one the text does not name must have been set
        // to 0 by the reader. With a start of 0 a missing reset would go unnoticed.
        Colour colour{9, 9, 9, 9};
        Parse_Result result = read_all(std::string(c.text) + "\n", [&] { read_colour(colour); });
        EXPECT_EQ(result.status, 0) << c.text << result.err;
        EXPECT_DOUBLE_EQ(colour.red, c.expected.red) << c.text;
        EXPECT_DOUBLE_EQ(colour.green, c.expected.green) << c.text;
        EXPECT_DOUBLE_EQ(colour.blue, c.expected.blue) << c.text;
        EXPECT_DOUBLE_EQ(colour.filter, c.expected.filter) << c.text;
    }
}

TEST(Colours, DeclaredColoursAndOldKeywordsWarnFromTheirVersions)
{
    const std::string text = "C = colour red 1\nD = colour blue 1\ncolour C alpha 0.25\nD\n";
    struct Case {
        double version;
        std::string out;
    };
    const Case cases[] = {
        {1.0, ""},
        {1.5, warning_header(4) + "Previous color overwritten."},
        {2.0, warning_header(3) + "Keyword ALPHA discontinued.  Use FILTER instead." + warning_header(4) +
                  "Previous color overwritten."},
    };
    for (const Case& c : cases) {
        Colour colour;
        Parse_Result result = read_all(
            text,
            [&] {
                read_declare_statement();
                read_declare_statement();
                // Takes the word colour in front of C, since read_colour starts at the items
                // behind it.
                next_token();
                read_colour(colour);
            },
            c.version);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out) << c.version;
        // D replaced the whole colour, filter included.
        EXPECT_DOUBLE_EQ(colour.red, 0.0);
        EXPECT_DOUBLE_EQ(colour.blue, 1.0);
        EXPECT_DOUBLE_EQ(colour.filter, 0.0);
    }
}

// One entry a line, so the line of an error tells which entry was refused. The values 0, 1, 2 and
// so on all differ, so no two entries merge.
std::string brackets(int count)
{
    std::string text;
    for (int i = 0; i < count; i++) text += "[" + std::to_string(i) + " colour red 1]\n";
    return text;
}

TEST(ColourMaps, EntriesAndMerging)
{
    struct Case {
        std::string body;
        std::vector<double> values;
    };
    // Neighbours with the same value and the same colour become one entry, as the two whites at 0
    // do. An entry with two values and two colours counts as two: the third case gives 0, 0.5,
    // 0.5, 1, and as both entries at 0.5 are blue, three remain. An empty list of values asks only
    // for the count of 39.
    const Case cases[] = {
        {"[0 colour rgb <1,1,1>] [0 colour rgb <1,1,1>] [1 colour rgb <0,0,0>]", {0, 1}},
        // Equal values with different colours are kept.
        {"[0 colour rgb <1,1,1>] [0 colour rgb <1,1,0>]", {0, 0}},
        {"[0, 0.5 colour red 1 colour blue 1] [0.5 1 colour blue 1 colour green 1]", {0, 0.5, 1}},
        {brackets(39), {}},
    };
    for (const Case& c : cases) {
        std::shared_ptr<const Colour_Map> map;
        Parse_Result result = read_all("{ " + c.body + " }\n", [&] { map = read_colour_map(); });
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_NE(map, nullptr);
        if (c.values.empty()) {
            EXPECT_EQ(map->entries.size(), 39u);
            continue;
        }
        ASSERT_EQ(map->entries.size(), c.values.size()) << c.body;
        for (std::size_t i = 0; i < c.values.size(); i++) {
            EXPECT_DOUBLE_EQ(map->entries[i].value, c.values[i]) << c.body;
        }
    }
}

TEST(ColourMaps, Errors)
{
    struct Case {
        std::string body;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {brackets(40), 40, "Colour_Map too long"},
        // 38 single entries and a double one would make 40 entries.
        {brackets(38) + "[0 1 colour red 1 colour blue 1]\n", 39, "Colour_Map too long"},
        {"", 1, "Must have at least one color in colour map"},
        {"[0 colour red 1 }", 1, "] expected but } found instead.\n"},
        {"[0 1 red 1]", 1, "color expected but red found instead.\n"},
    };
    for (const Case& c : cases) {
        Parse_Result result = run_on_text("{ " + c.body + " }\n", [&] { read_colour_map(); });
        EXPECT_EQ(result.status, 1) << c.body;
        EXPECT_EQ(result.err, error_header(c.line) + c.message) << c.body;
    }
}

TEST(ColourMaps, DeclaredMapIsShared)
{
    std::shared_ptr<const Colour_Map> first;
    std::shared_ptr<const Colour_Map> second;
    // Two maps are read, and both name M instead of listing entries.
    Parse_Result result = read_all("M = colour_map { [0 colour red 1] }\n{ M } { M }\n", [&] {
        read_declare_statement();
        first = read_colour_map();
        second = read_colour_map();
    });
    ASSERT_EQ(result.status, 0) << result.err;
    // Compares the pointers, not the contents: both readers must hand out the very map that was
    // declared, not equal copies of it.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, declared_colour_map(1));
    // The table and the two readers hold it.
    EXPECT_EQ(first.use_count(), 3);
    // Emptying the table drops one reference. The map lives on for its two holders, so an object
    // can keep its map after the declared values are gone.
    release_declared_values();
    EXPECT_EQ(first.use_count(), 2);
}

TEST(ColourLists, DefaultsFillMissingColours)
{
    // The n is the number of colours the caller needs at least; the list may be longer.
    struct Case {
        const char* text;
        int n;
        std::vector<Colour> expected;
    };
    const Colour blue{0, 0, 1, 0}, green{0, 1, 0, 0}, red{1, 0, 0, 0}, grey{0.5, 0.5, 0.5, 0};
    // A missing colour takes the default of its own position, blue, green, red. With one grey
    // given and n = 2 the second entry is therefore green, the default of position 1, and not
    // blue. In the last case three colours are given for n = 2 and all three are kept.
    const Case cases[] = {
        {"colour red 0.5 green 0.5 blue 0.5", 2, {grey, green}},
        {"", 3, {blue, green, red}},
        {"colour rgb <0.5,0.5,0.5> colour red 1 colour red 1", 2, {grey, red, red}},
    };
    for (const Case& c : cases) {
        std::shared_ptr<const Colour_Map> map;
        Parse_Result result = read_all(std::string(c.text) + "\n", [&] { map = read_colour_list(c.n); });
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->entries.size(), c.expected.size()) << c.text;
        for (std::size_t k = 0; k < c.expected.size(); k++) {
            // Each entry's value is its position in the list: 0, 1, 2.
            EXPECT_DOUBLE_EQ(map->entries[k].value, static_cast<double>(k)) << c.text;
            EXPECT_DOUBLE_EQ(map->entries[k].colour.red, c.expected[k].red) << c.text << k;
            EXPECT_DOUBLE_EQ(map->entries[k].colour.green, c.expected[k].green) << c.text << k;
            EXPECT_DOUBLE_EQ(map->entries[k].colour.blue, c.expected[k].blue) << c.text << k;
        }
    }

    // Starts as a real map, so that the null seen afterwards must have come from read_colour_list.
    // With n = 0 and no colour in the text there is nothing to fill, and the result is null
    // instead of an empty map.
    std::shared_ptr<const Colour_Map> none = std::make_shared<const Colour_Map>();
    read_all("\n", [&] { none = read_colour_list(0); });
    EXPECT_EQ(none, nullptr);

    std::string forty_one;
    for (int i = 0; i < 41; i++) forty_one += "colour red 1\n";
    Parse_Result result = run_on_text(forty_one, [] { read_colour_list(2); });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(41) + "Too many colors");
}

}  // namespace
}  // namespace zorvex
